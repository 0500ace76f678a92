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
  /// seeds kept in the store for the current rotation period (drawn and kept when there are none, the period
  /// has turned, or options.rotate asks); a given list keeps its seeds. options.seed, when set, replaces
  /// every seed for this run and nothing rotates.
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
  /// nothing asked, when the result has none that reads.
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
  /// kReplaysKeptInMemory), else a file in the folder "<store name>-replays" beside the store's
  /// file. None when the match was not recorded or its file does not read.
  std::optional<engine::Replay> ReplayOf(const MatchResult& result) const;
  /// Raised by WatchReplay: the application plays the replay (it takes a world of its own).
  engine::Event<const engine::Replay&> watchRequested;
  /// The namespace of the service's own records in its store (the lobby's seeds and their period).
  /// The game's reads and writes of it are refused: no client chooses its own tournament.
  static constexpr const char* kOwnNamespace = "TournamentService";
  /// When the lobby's tournaments next get new seeds (Unix seconds); none when they do not rotate
  /// (a fixed seed, or a line-up given with its seeds).
  std::optional<int64_t> nextRotation() const;
  /// The best score recorded for the tournament played with that seed.
  std::optional<int32_t> BestScore(const std::string& tournament, uint64_t seed) const;
  /// There is a replay kept with the result (it may still fail to read: WatchReplay says).
  bool HasReplay(const MatchResult& result) const;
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
  /// The next n requests fail (added to any still pending).
  void FailNextRequests(int n) { options_.failNext += n; }
  /// 0..1.
  void SetFailureRate(double rate) { options_.failRate = rate; }
  void SetLatency(double seconds) { options_.latencySeconds = seconds; }
  /// Requests carried out so far (reads, writes, submissions), failed ones included.
  uint64_t requestCount() const { return requestCount_; }

  /// Delivers the notifications that are due; the pump calls it once per frame.
  void DeliverDue();
  /// Rotates the seeds when their period has turned (never during a match) and refreshes the
  /// lobby's countdown once a minute while it shows; the pump calls it once per frame.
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
  void KeepReplay(int64_t resultId, const engine::Replay& replay);
  std::filesystem::path ReplayFile(int64_t resultId) const;
  int64_t Now() const;
  int64_t PeriodSeconds() const;
  int64_t PeriodStart(int64_t unixSeconds) const;
  /// The lobby's seeds from the store, or fresh ones kept there.
  void LoadOrDrawSeeds();
  void DrawSeeds(int64_t periodStart, const char* why);

  engine::World& world_;
  ServiceOptions options_;
  std::vector<TournamentDef> tournaments_;
  std::unique_ptr<ServiceStore> store_;
  engine::Ref<engine::GameObject> object_;
  engine::Ref<LocalServicePump> pump_;
  engine::Ref<LobbyView> lobby_;
  std::unique_ptr<MatchRecorder> recorder_;
  std::map<int64_t, std::vector<uint8_t>> keptReplays_;  // by result, with a store in memory
  bool rotates_ = false;
  int64_t periodStart_ = 0;  // Unix seconds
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

}  // namespace tournament_local
