#pragma once
// The match simulator: one world with the real scenes (boot, menu, tutorial, the "Game" scene) and
// the local tournament service behind a recording client, played by a bot through the pointer
// only. Each PlayMatch goes from wherever the screen is (boot, menu, lobby) into the tournament's
// match by tapping, gets through the boost machine that opens it (waiting for the reels, or tapping
// the machine's button), presses the booster buttons the options ask for, plays the match shot by
// shot, waits for the finish window's count, taps its control and comes back to the lobby. What it reports is read off the screen and off the match's records
// after the fact; the bot itself sees only the screen.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/input.h"
#include "engine/random.h"
#include "engine/ref.h"
#include "engine/ui/widgets.h"
#include "engine/world.h"
#include "sim/bots.h"
#include "sim/eye.h"
#include "sim/options.h"
#include "tournament_local/recording_client.h"

class Booster;
class Magistrate;

namespace headless {
class Runner;
}
namespace tournament_local {
class LocalTournamentService;
}

namespace sim {

struct WindReport {
  float x = 0, y = 0, intensity = 0;
};

struct ShotReport {
  /// The shot solution's ring value at release.
  int ring = 0;
  /// The aim bar when the finger let go (the bot's reading).
  float aim = 0;
  /// Points booked for the shot (the referee's per-shot record at the finish).
  int points = 0;
  /// The status line the shot produced ("MISS", "HEADSHOT", "1400").
  std::string status;
  /// The score-bonus booster was on for the shot.
  bool scoreBonus = false;
  /// The boosters on for the shot, as the shooter's flags stood when it fired ("ClearWind",
  /// "MaxZoom", "ScoreBonus", in that order).
  std::vector<std::string> boosters;
  /// The wind the shot was fired in; none when there was none (a cleared wind).
  std::optional<WindReport> wind;
};

struct MatchReport {
  uint64_t seed = 0;
  uint64_t engineSeed = 0;
  int level = 0;
  bool cash = false;
  /// Every tournament draw from the card's tap to the finish window, in order.
  std::vector<tournament_local::RecordedDraw> draws;
  /// What the booster buttons show once the boost machine has closed, one per reel in reel order:
  /// "None", "ClearWind", "MaxZoom" or "ScoreBonus".
  std::vector<std::string> boosters;
  /// Index of the scenery set shown; -1 when none.
  int environment = -1;
  /// Index of the rig template among the level's, and its name; -1 / "" without a rig.
  int rig = -1;
  std::string rigName;
  /// The level's target distance, scene units.
  int distance = 0;
  /// Each wind the match drew, in order.
  std::vector<WindReport> winds;
  std::vector<ShotReport> shots;
  int score = 0;
  /// The status line when the finish window opened ("Nice Game!", "Time is up!").
  std::string endStatus;
  /// The finish window was reached (false: the match got stuck and was abandoned).
  bool finished = false;
  /// Frames from the card's tap to the finish window.
  uint64_t frames = 0;
};

/// {"seed":...,"engineSeed":...,...} on one line, no newline.
std::string ToJson(const MatchReport& report);
/// A line per shot and one with the final score, each ending in a newline.
std::string ToText(const MatchReport& report, int matchNumber);

/// The game's scenes as the simulator has them (no sound made ahead of time); a replay recorded
/// here is played back in a world set up by this.
void RegisterSimScenes(engine::World& world);

/// Steps one frame of 1/60 s and owns the pointer the bot presses.
class FrameDriver {
 public:
  virtual ~FrameDriver() = default;
  virtual void Step() = 0;
  virtual engine::PrimaryPointer& pointer() = 0;
};

class Simulator {
 public:
  /// Builds the world, registers the scenes, starts the local service (store in memory) with one
  /// tournament made from the options, and loads the boot scene. Frames run through the headless
  /// platform unless a driver is given (not owned; it must drive this simulator's world()).
  explicit Simulator(const SimOptions& options);
  ~Simulator();
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;

  engine::World& world() { return *world_; }
  /// Use another frame driver from now on (nullptr: the headless one).
  void SetDriver(FrameDriver* driver) { driver_ = driver; }
  /// Called once per match when the finish window has counted up, before its control is tapped.
  std::function<void()> onFinishWindow;

  /// Plays the next match; finished is false when it could not be completed.
  MatchReport PlayMatch();

  // for benchmarks
  /// Into the next match's scene (finishing the one running, if any) and no further: the boost
  /// machine shows. False when it could not get there.
  bool EnterBoostMachine();
  /// The boost machine is on the screen.
  bool BoostMachineShown() const;
  /// Into a match (through the lobby when not in one) and the finger down in the middle of the
  /// screen, held until aiming has begun. False when no shot can be aimed now.
  bool BeginAim();
  /// One frame, the finger left where it is.
  void StepFrame() { Step(); }

  /// Frames stepped since construction.
  uint64_t frames() const { return frames_; }
  tournament_local::RecordingTournamentClient& recorder() { return *recorder_; }
  tournament_local::LocalTournamentService& service() { return *service_; }

 private:
  struct Watch;
  void Step();
  bool StepUntil(const std::function<bool()>& condition, uint64_t maxFrames);
  void Tap(engine::Vec2 at);
  void TapButton(engine::ui::Button& button);
  /// Through the menus and the lobby into a match; with machineOnly, only until its scene is up.
  bool EnterMatch(MatchReport& report, bool machineOnly = false);
  bool LobbyShown() const;
  bool TapTournamentCard(MatchReport& report);
  bool GameSceneUp() const;
  bool MatchStarted() const;
  engine::ui::Button* SpinButton() const;
  void PassBoostMachine(MatchReport& report);
  Booster* BoosterButton(size_t index) const;
  void PlanBoosters(const std::vector<std::string>& won);
  void PressBoosters(int shot);
  bool FinishShown() const;
  void PlayShots();
  bool WaitReady();
  bool ShotIconsLeft() const;
  bool PressAndRaise(engine::Vec2 press);
  engine::Vec2 OffInterface(engine::Vec2 press) const;
  bool PlayShot();
  Sight Look(double aimSeconds) const;
  void Observe();
  void Collect(MatchReport& report);
  void CollectSetting(MatchReport& report);
  bool LeaveMatch();

  SimOptions options_;
  std::unique_ptr<engine::World> world_;
  std::unique_ptr<tournament_local::LocalTournamentService> service_;
  std::unique_ptr<tournament_local::RecordingTournamentClient> recorder_;
  std::unique_ptr<headless::Runner> runner_;
  FrameDriver* driver_ = nullptr;
  std::unique_ptr<FrameDriver> headlessDriver_;
  std::unique_ptr<Bot> bot_;
  /// The bot's choices of boosters; never the engine's or the tournament's stream.
  engine::Random boosterRandom_;
  /// Per booster button: the shot (1-based) before which to press it, 0 for never; and the last
  /// shot before which it was tried.
  std::vector<int> boosterPlan_;
  std::vector<int> boosterTried_;
  Eye eye_;
  std::unique_ptr<Watch> watch_;
  engine::Ref<Magistrate> lastReferee_;
  /// The boost machine's object last seen on the screen.
  mutable engine::Ref<engine::GameObject> machine_;
  mutable engine::Ref<engine::GameObject> machineWindow_;
  uint64_t frames_ = 0;
};

}  // namespace sim
