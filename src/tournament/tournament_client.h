#pragma once
// The tournament service as the game sees it: the operations the game uses on the service's
// client, and the match-event receiver the client notifies. The service behind it (a real one, the
// local one, or a scripted one in tests) is chosen by the application through SetCurrent.
//
// Notifications (the receiver's, and every success/failure callback) are delivered on the main
// loop, later than the request that caused them and never inside that request's call. Game code
// may therefore re-issue a request straight from its failure notification without the stack
// growing. The progression retries (ZobrixController) and the score submission retries (Magistrate)
// wait for the next frame all the same, so a client that does notify inside the call cannot nest them.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tournament {

/// The progression namespace the game reads and writes.
inline constexpr std::string_view kPlayerData = "PlayerData";
/// The lobby track the game asks the service's screens to play.
inline constexpr std::string_view kLobbyTheme = "LoadTheme";

/// The current match as the service describes it.
struct MatchInfo {
  /// Text-to-text game parameters; "level" holds the difficulty as a decimal integer (10, 11, 12).
  std::map<std::string, std::string> gameParameters;
  /// The cash flag: absent for ordinary tournaments, present with its value otherwise.
  std::optional<bool> cashFlag;
};

/// One value read from the progression store; the service encodes integers as text.
struct ProgressionRecord {
  std::string value;
};

/// A read result: key -> record, in the service's order; may hold any subset of the keys asked for
/// (and, from a misbehaving service, keys nobody asked for).
using ProgressionData = std::vector<std::pair<std::string, ProgressionRecord>>;
/// A write: key -> integer, in the caller's order.
using ProgressionUpdates = std::vector<std::pair<std::string, int32_t>>;

using SuccessCallback = std::function<void()>;
/// The service's reason text.
using FailureCallback = std::function<void(const std::string& reason)>;
using ReadCallback = std::function<void(const ProgressionData& data)>;

/// What the client tells the game once it has been launched.
class MatchEventReceiver {
 public:
  virtual ~MatchEventReceiver() = default;
  /// The player entered a match; the client's MatchInfo() describes it from now on.
  virtual void OnMatchWillBegin(const MatchInfo& info) = 0;
  /// The player opened the progression room from the lobby.
  virtual void OnProgressionRoomEntered() = 0;
  /// The service is closing (the player left it).
  virtual void OnServiceWillExit() = 0;
};

class TournamentClient {
 public:
  virtual ~TournamentClient() = default;

  /// The client the game talks to; nullptr while none is present (a build or test without one).
  static TournamentClient* Current() { return current_; }
  /// Not owned; the application (or a test) keeps it alive while it is current, and clears it
  /// (SetCurrent(nullptr)) before destroying it.
  static void SetCurrent(TournamentClient* client) { current_ = client; }

  // screens
  /// Hands the screen to the service's lobby. The client keeps the receiver until it is launched
  /// again, and notifies it of matches, the progression room and its exit.
  virtual void Launch(std::shared_ptr<MatchEventReceiver> receiver) = 0;
  /// File name of the track the service's screens play ("LoadTheme").
  virtual void SetLobbyMusic(const std::string& fileName) = 0;
  /// 0..1.
  virtual void SetLobbyMusicVolume(float volume) = 0;
  /// The service takes the screen back (from a progression room).
  virtual void ReturnToLobby() = 0;

  // the match
  /// The current match; nullopt outside a match.
  virtual std::optional<MatchInfo> GetMatchInfo() const = 0;
  /// min + v * (max - min) in 32-bit floats, v uniform in [0, 1): from the tournament's stream
  /// during a match, from a local source otherwise.
  virtual float RandomFloat(float min, float max) = 0;
  /// min + floor(v * (max - min)), so (0, n) indexes an array of n; same sources as RandomFloat.
  virtual int RandomInt(int min, int max) = 0;
  /// The service takes the score as the match's result; no notification follows.
  virtual void ReportFinalScore(int score) = 0;
  /// Exactly one of the two notifications follows.
  virtual void SubmitScore(int score, SuccessCallback onSuccess, FailureCallback onFailure) = 0;

  // progression
  /// Reads the keys of the namespace; exactly one of the two notifications follows.
  virtual void ReadProgression(const std::string& nameSpace, const std::vector<std::string>& keys,
                               ReadCallback onSuccess, FailureCallback onFailure) = 0;
  /// Writes the values under the namespace; exactly one of the two notifications follows.
  virtual void WriteProgression(const std::string& nameSpace, const ProgressionUpdates& updates,
                                SuccessCallback onSuccess, FailureCallback onFailure) = 0;

 private:
  static inline TournamentClient* current_ = nullptr;
};

/// Makes a client current for a scope and restores the previous one (tests, tools).
class ScopedCurrentClient {
 public:
  explicit ScopedCurrentClient(TournamentClient* client) : previous_(TournamentClient::Current()) {
    TournamentClient::SetCurrent(client);
  }
  ~ScopedCurrentClient() { TournamentClient::SetCurrent(previous_); }
  ScopedCurrentClient(const ScopedCurrentClient&) = delete;
  ScopedCurrentClient& operator=(const ScopedCurrentClient&) = delete;

 private:
  TournamentClient* previous_;
};

/// A decimal 32-bit integer: an optional sign and at least one digit, nothing else (no spaces);
/// nullopt when the text is anything else or out of range.
std::optional<int32_t> ParseDecimalInt32(std::string_view text);

/// The "level" game parameter as an integer; nullopt when it is missing or not a decimal integer.
std::optional<int32_t> LevelOf(const MatchInfo& info);

}  // namespace tournament
