#pragma once
// The referee of one match: starts it when the boost machine closes, runs the match clock, keeps
// the display (clock, score, shots left, wind, status line) in step with the game controller's
// record, pauses for the settings and customisation windows, runs the timed end sequence, fills the
// finish window and hands the final score to the tournament service. It also offers the tournament
// generator to the other match classes as ZobrixRandom: every draw that shapes a match goes
// through it (environment, level, winds, recoil, boost reels), in a fixed order.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/sequence.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphics.h"

class Counter;
class Vok_TweenRuntime;

/// One scenery set and the fog colour that goes with it.
struct EnvironmentInfo {
  engine::Ref<engine::GameObject> Environment;
  engine::Color FogColor = engine::Color::White();
};

class Magistrate : public engine::Component {
 public:
  /// Colour of a finish line that reads "MISS".
  static constexpr engine::Color kMissColor{0.725f, 0, 0, 1};
  /// Colour the clock turns for the last ten seconds.
  static constexpr engine::Color kWarningColor{1, 0, 0, 1};

  /// The referee of the current scene (last created wins). Not cleared on destruction: test it.
  static inline engine::Ref<Magistrate> Instance;

  // properties
  /// The match clock runs and the display is updated.
  bool GameStarted() const { return gameStarted_; }
  /// The match is over; the windows can no longer be opened.
  bool GameEnded() const { return gameEnded_; }

  // configured (scene data), in declaration order
  std::shared_ptr<engine::AudioClip> Hit12Sound, Hit10Sound, Hit9Sound, Hit8Sound, Hit7Sound;
  /// Match music.
  std::shared_ptr<engine::AudioClip> mainCLIPP;
  /// One is played on a miss (picked by the game controller's own sound generator).
  std::vector<std::shared_ptr<engine::AudioClip>> MissSounds;
  std::shared_ptr<engine::AudioClip> EndGameSound, TimeOutSound, TimeSound;
  /// Match ambience, played once on the ambience channel at start.
  std::shared_ptr<engine::AudioClip> GameMusic;
  /// The red-dot aiming overlay's object, shown at match start.
  engine::Ref<engine::GameObject> RedDotCanvas;
  engine::Ref<engine::GameObject> SettingsWindow, ExitWindow, FinishWindow;
  /// The customisation window (its CustomizeController, active or not, gets the novelty check at
  /// match start) and the camera object of its room; both optional.
  engine::Ref<engine::GameObject> CustomizeWindow;
  engine::Ref<engine::GameObject> CustomizeRoom;
  /// Its parent object carries the wind pulse (a ClipPlayer), restarted when the wind changes.
  engine::Ref<engine::ui::Image> WindArrow;
  engine::Ref<engine::ui::Text> WindText;
  /// One icon per shot left (at least as many as shots).
  std::vector<engine::Ref<engine::ui::Image>> Bullets;
  /// One finish-window line per shot (5).
  std::vector<engine::Ref<engine::ui::Text>> ShootsInfo;
  engine::Ref<Counter> TotalScoreCounter;
  /// Each carries a ClipPlayer (the pulse) on its own object.
  engine::Ref<engine::ui::Text> TimerText, ScoreText;
  /// Its parent object carries the status pop (a ClipPlayer).
  engine::Ref<engine::ui::Text> StatusText;
  /// The match display's input raycaster (the shooter also enables and disables it).
  engine::Ref<engine::ui::GraphicRaycaster> UIRaycaster;
  std::vector<EnvironmentInfo> Environments;
  /// Length of the match clock, s.
  int StartTime = 120;

  /// Clip names restarted on the ClipPlayers above (a player without the name plays its default).
  std::string pulseClip = "Pulse";
  std::string popClip = "Pop";

  // state
  /// The score shown; follows the record's gameScore at each display refresh.
  int Score() const { return score_; }
  /// Points of each shot by shot number (5 entries from match start; empty before).
  std::vector<int> FireInfo;
  /// Time left, s.
  float GameTimer = 0;
  /// Whole seconds shown at the previous refresh.
  int LastGameTimer = 0;
  /// The final score was handed over.
  bool Submitted = false;
  /// The end sequence; empty until one starts, never cleared (a match ends once).
  engine::SequenceHandle _gameEnder;
  /// Cover shown while leaving the match; optional.
  engine::Ref<engine::ui::Image> _hideImage;
  /// Music while leaving the match.
  std::shared_ptr<engine::AudioClip> LoadTheme;

  // operations
  /// Called once by the boost machine when it closes: scenery (one draw), level and shooter, icons,
  /// clock, status, music, ambience; then the clock runs.
  void StartGame();
  /// Starts the end sequence (1 s, status, 1 s, LevelComplete) unless one already ran or runs.
  void EndGame(const std::string& statusText);
  /// The status line's text, and a restart of its pop animation.
  void SetStatus(const std::string& status);
  /// Refreshes clock, warnings, score, shot icons and wind.
  void UpdateUI();
  /// The last step of the end sequence; nothing once GameEnded.
  void LevelComplete();
  /// The finish window's control: reports the score once, lobby music, "EmptyRoom" 5 s later.
  void Submit();
  /// Submits the score at once; after a failure, again on the next frame, until one succeeds (the
  /// retries go on when the referee is gone; success then sets Submitted only on a live referee).
  void SubmitScore(const std::string& nul = "");
  /// Open (true) or close (false) a window; ignored once GameEnded.
  void OpenSettings(bool verity);
  void OpenCustomize(bool verity);
  void StartTutorial();
  /// Loads "EmptyRoom" synchronously.
  void BLYAT();

  /// The tournament generator: integers in [min, max), floats in [min, max). Without a current
  /// tournament client: min, and one logged error per match.
  static int ZobrixRandom(int min, int max);
  static float ZobrixRandom(float min, float max);

  /// "mm:ss" of whole seconds (each part zero-padded to two digits).
  static std::string ClockText(int seconds);

 protected:
  /// Registers as Instance and starts a progression read.
  void Awake() override;
  /// First time: hides every environment and sets the music volume to 35.
  void OnEnable() override;
  /// The clock step.
  void Update() override;
  /// Losing focus while running opens the settings window.
  void OnApplicationFocus(bool focused) override;
  /// Submits the current score, whatever the state.
  void OnApplicationQuit() override;

 private:
  engine::Sequence GameEnder(std::string statusText);
  engine::Sequence LeaveMatch();
  /// Window pause of the rig's tween runtimes: stop (open) or resume where stopped (close).
  void PauseRig(bool pause);
  void SetGunAnimatorBool(const char* name, bool value);
  static void RestartClip(engine::GameObject* object, const std::string& clip);
  static void SetShown(const engine::Ref<engine::GameObject>& object, bool shown);
  static void SetShown(engine::GameObject* object, bool shown);

  bool gameStarted_ = false;
  bool gameEnded_ = false;
  int score_ = 0;
  bool firstEnable_ = true;
  struct PausedRuntime {
    engine::Ref<Vok_TweenRuntime> runtime;
    double stoppedAt = 0;  // the runtime's own clock when the window opened
  };
  std::vector<PausedRuntime> pausedRuntimes_;
};
