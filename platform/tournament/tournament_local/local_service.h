#pragma once
// The local tournament service: a stand-in for the outside one that a player can really use.
//
// It takes the screen with its lobby (a few tournaments, a progression-room entry, recent results
// and best scores), seeds every match of a tournament with that tournament's seed, keeps the
// "PlayerData" progression store and the results in its own SQLite file, and delivers every
// notification from a per-frame pump on the main loop: at least one frame after the request (and
// after the configured latency), never inside the call. Failures can be injected by rate or count.
//
// Main loop only. Requests are carried out when they are made, in order; only their notifications
// wait.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/event.h"
#include "engine/game_object.h"
#include "engine/ref.h"
#include "tournament/tournament_client.h"
#include "tournament_local/match_recorder.h"
#include "tournament_local/pcg32.h"
#include "tournament_local/service_options.h"
#include "tournament_local/service_store.h"
#include "tournament_local/tournament_rules.h"

namespace engine {
class World;
}

namespace tournament_local {

class LocalTournamentService;
class LobbyView;

/// One tournament of the lobby.
struct TournamentDef {
  std::string name;
  /// The "level" game parameter (10, 11, 12 select the difficulty).
  int level = 10;
  /// Cash tournaments send the cash flag (present, true); others send none.
  bool cash = false;
  /// Every entrant's match draws from Pcg32 seeded with it.
  uint64_t seed = 0;
};

/// The service's lobby line-up; seeds are filled in by the service.
std::vector<TournamentDef> DefaultTournaments();

/// Where the service keeps the replays of a store file's results: the folder "<store name>-replays"
/// beside it (none for a store in memory).
std::filesystem::path ReplayFolderFor(const std::filesystem::path& store);

/// Runs the service's deliveries once per frame. Lives on the service's object, which survives
/// scene loads.
class LocalServicePump : public engine::Component {
 public:
  /// Set by the service; cleared when the service goes away first.
  LocalTournamentService* service = nullptr;

 protected:
  void Update() override;
};

class LocalTournamentService final : public tournament::TournamentClient {
 public:
  /// Builds its object ("TournamentService", survives scene loads) with the pump and the lobby in
  /// the world. Opens options.storePath (in memory when empty): a damaged file is moved aside and a
  /// fresh one started; a named location that must not be used throws engine::StoreRefused; any
  /// other failure is logged and memory serves for this run. An empty list gets DefaultTournaments() with the
  /// seeds of the current rotation period (rules::PeriodSeed from a secret made once and kept in the store;
  /// options.rotate draws the period's next seeds and keeps that too); a given list keeps its seeds.
  /// options.seed, when set, replaces every seed for this run and nothing rotates. Replay files left
  /// half-written by an earlier run are removed.
  explicit LocalTournamentService(engine::World& world, ServiceOptions options = {},
                                  std::vector<TournamentDef> tournaments = {});
  /// Removes its object from the world (when the world still lives) and stops being current.
  ~LocalTournamentService() override;
  LocalTournamentService(const LocalTournamentService&) = delete;
  LocalTournamentService& operator=(const LocalTournamentService&) = delete;

  // TournamentClient
  void Launch(std::shared_ptr<tournament::MatchEventReceiver> receiver) override;
  void SetLobbyMusic(const std::string& fileName) override;
  void SetLobbyMusicVolume(float volume) override;
  void ReturnToLobby() override;
  std::optional<tournament::MatchInfo> GetMatchInfo() const override;
  float RandomFloat(float min, float max) override;
  int RandomInt(int min, int max) override;
  /// Records the result of the running match (once), ends it and takes the screen; outside a
  /// match the score is logged and dropped.
  void ReportFinalScore(int score) override;
  /// As ReportFinalScore, with notifications; a score for a match already reported succeeds
  /// without a second result.
  void SubmitScore(int score, tournament::SuccessCallback onSuccess, tournament::FailureCallback onFailure) override;
  /// Returns the stored records of the keys that exist.
  void ReadProgression(const std::string& nameSpace, const std::vector<std::string>& keys,
                       tournament::ReadCallback onSuccess, tournament::FailureCallback onFailure) override;
  /// Stores each value as decimal text.
  void WriteProgression(const std::string& nameSpace, const tournament::ProgressionUpdates& updates,
                        tournament::SuccessCallback onSuccess, tournament::FailureCallback onFailure) override;

  // lobby actions (the lobby's buttons call these)
  /// Starts a match of tournament index (seeds its stream, hands the screen back) and announces
  /// it to the receiver. Ignored (logged) before Launch or for an unknown index.
  void EnterTournament(size_t index);
  /// Asks the application to play the replay kept with the result (watchRequested); false, and
  /// nothing asked, when the result has none that reads and belongs to it (the lobby then shows
  /// the result as having none).
  bool WatchReplay(const MatchResult& result);
  /// Hands the screen back and tells the receiver the progression room is entered.
  void EnterProgressionRoom();
  /// Tells the receiver the service will exit, then asks the application to quit.
  void Leave();

  // what the lobby shows
  const std::vector<TournamentDef>& tournaments() const { return tournaments_; }
  /// The lobby is over the screen.
  bool screenTaken() const { return screenTaken_; }
  /// The tournament of the running match, if any.
  std::optional<size_t> currentTournament() const {
    return match_ ? std::optional<size_t>(match_->tournament) : std::nullopt;
  }
  bool launched() const { return receiver_ != nullptr; }
  const std::string& lobbyMusic() const { return lobbyMusic_; }
  float lobbyMusicVolume() const { return lobbyMusicVolume_; }
  /// Newest first.
  std::vector<MatchResult> RecentResults(size_t limit = 5) const;
  std::optional<int32_t> BestScore(const std::string& tournament) const;
  /// A store in memory keeps the replays of the newest results the lobby lists, no more: a long
  /// headless run must not grow by a replay a match.
  static constexpr size_t kReplaysKeptInMemory = 5;
  /// The replay kept with a result of RecentResults: in memory with a store in memory (the newest
  /// kReplaysKeptInMemory), else the file ReplayFile(result.id). None when the match was not
  /// recorded, its file does not read, or it tells of another match (rules::ReplayBelongsTo).
  std::optional<engine::Replay> ReplayOf(const MatchResult& result) const;
  /// Raised by WatchReplay: the application plays the replay (it takes a world of its own).
  engine::Event<const engine::Replay&> watchRequested;
  /// The namespace of the service's own records in its store (the lobby's seeds and their period).
  /// The game's reads and writes of it are refused: no client chooses its own tournament.
  static constexpr const char* kOwnNamespace = rules::kReservedNamespace;
  /// When the period the clock shows ends and the lobby's tournaments get its successor's seeds
  /// (Unix seconds); none when they do not rotate (a fixed seed, or a line-up given with its seeds).
  std::optional<int64_t> nextRotation() const;
  /// The best score recorded for the tournament played with that seed.
  std::optional<int32_t> BestScore(const std::string& tournament, uint64_t seed) const;
  /// There is a replay kept with the result that reads and belongs to it (checked once per result,
  /// then remembered; WatchReplay forgets it when it has gone since).
  bool HasReplay(const MatchResult& result) const;
  /// The file a result's replay is kept in with a store file: "<store id>-<result number>.tsreplay"
  /// in ReplayFolderFor(the store), the store id made once at random and kept in the store, so the
  /// result numbers of another store (one moved aside as damaged) never name this one's replays.
  /// Empty in memory, or when no id could be kept.
  std::filesystem::path ReplayFile(int64_t resultId) const;
  /// The store's id ("" when none could be kept).
  const std::string& storeId() const { return storeId_; }
  /// Raised whenever something the lobby shows changes.
  engine::Event<> changed;
  /// Raised when a match's result is taken (once per match), before the lobby takes the screen.
  engine::Event<const MatchResult&> resultTaken;

  // for tests and tools
  ServiceStore& store() { return *store_; }
  /// Records every match entered here (see MatchRecorder).
  MatchRecorder& recorder() { return *recorder_; }
  /// The lobby's widgets; null once the world has destroyed them.
  LobbyView* lobby() const { return lobby_.get(); }
  const ServiceOptions& options() const { return options_; }
  /// How a kept replay's saved values are checked before it is offered (the game's rules; the
  /// service knows no key itself). Unset: only the file's own checks apply. Replays already looked
  /// at are looked at again.
  void SetReplaySavedValueCheck(engine::SavedValueCheck check);
  /// The next n requests fail (added to any still pending).
  void FailNextRequests(int n) { options_.failNext += n; }
  /// 0..1.
  void SetFailureRate(double rate) { options_.failRate = rate; }
  void SetLatency(double seconds) { options_.latencySeconds = seconds; }
  /// Requests carried out so far (reads, writes, submissions), failed ones included.
  uint64_t requestCount() const { return requestCount_; }

  /// Delivers the notifications that are due; the pump calls it once per frame.
  void DeliverDue();
  /// Takes the seeds of the period the clock shows when it is another one than the seeds' (the
  /// clock moves on, or back; never during a match) and refreshes the lobby's countdown once a
  /// minute while it shows; the pump calls it once per frame.
  void KeepSchedule();

 private:
  struct Match {
    size_t tournament = 0;
    tournament::MatchInfo info;
    bool reported = false;
  };
  struct Pending {
    uint64_t requestFrame = 0;
    double due = 0;  // real clock, s
    std::function<void()> deliver;
  };

  void Post(std::function<void()> deliver);
  void PostSuccess(tournament::SuccessCallback onSuccess);
  /// reason: a literal, kept until the notification runs.
  void PostFailure(tournament::FailureCallback onFailure, const char* reason);
  /// Counts the request and decides whether it fails.
  bool NextRequestFails();
  /// Takes the score of the running match as its result; false when no match waits for one.
  bool RecordResult(int score);
  void TakeScreen(bool taken);
  void KeepReplay(const MatchResult& result, const engine::Replay& replay);
  /// Removes the temporary files of replay writes that were cut short.
  void RemoveTornReplays();
  int64_t Now() const;
  int64_t PeriodSeconds() const;
  uint64_t KeptOrNewSecret();
  std::string KeptOrNewStoreId();
  /// The lobby's seeds for the period; newDraw moves the period on to its next draw, kept in the store.
  void UsePeriod(int64_t period, bool newDraw);

  engine::World& world_;
  ServiceOptions options_;
  engine::SavedValueCheck replaySavedValues_;
  std::vector<TournamentDef> tournaments_;
  std::unique_ptr<ServiceStore> store_;
  engine::Ref<engine::GameObject> object_;
  engine::Ref<LocalServicePump> pump_;
  engine::Ref<LobbyView> lobby_;
  std::unique_ptr<MatchRecorder> recorder_;
  std::map<int64_t, std::vector<uint8_t>> keptReplays_;  // by result, with a store in memory
  mutable std::map<int64_t, bool> replayVerdicts_;       // by result: its replay reads and belongs to it
  std::string storeId_;
  bool rotates_ = false;
  uint64_t secret_ = 0;
  int64_t period_ = 0;
  int64_t shownMinute_ = -1;

  std::shared_ptr<tournament::MatchEventReceiver> receiver_;
  std::optional<Match> match_;
  Pcg32 matchRandom_;
  Pcg32 localRandom_;
  Pcg32 failureRandom_;
  bool screenTaken_ = false;
  std::string lobbyMusic_;
  float lobbyMusicVolume_ = 1;

  std::deque<Pending> queue_;
  uint64_t requestCount_ = 0;
};

/// For the application: a service set up from the command line and environment
/// (ServiceOptions::FromCommandLine), made the current client, its seeds and store logged.
/// Keep it alive while the world runs; its destructor stops it being current.
std::unique_ptr<LocalTournamentService> StartLocalService(engine::World& world, int argc, const char* const* argv);
/// The same with options already read (and their paths checked by the caller).
std::unique_ptr<LocalTournamentService> StartLocalService(engine::World& world, ServiceOptions options);

}  // namespace tournament_local
