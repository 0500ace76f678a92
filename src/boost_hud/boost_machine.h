#pragma once
// The slot machine that opens every match: one reel per booster button. Each reel's stop symbol is
// drawn from the tournament's generator when the spin starts (the match's first draws, one per
// reel in reel order), so every entrant of a tournament wins the same boosters. The reels start by
// themselves shortly after the machine first becomes active, spin, decelerate, creep until the
// drawn symbol sits under the pay line, and after a short pause the machine closes: every booster
// button receives its reel's action and the referee starts the match.
//
// Positions: a reel moves its symbols by their anchored positions (interface units), on a strip
// 650 units long that wraps at -325. The settle test compares anchored positions of the pay line
// (in the frame of the machine's object, under which the scene places it) and of the symbol (in
// its strip), so the scene lays the machine's object out centred on the reels' row.
#include <memory>
#include <optional>
#include <vector>

#include "boost_hud/booster.h"
#include "engine/audio.h"
#include "engine/component.h"
#include "engine/ref.h"
#include "engine/sequence.h"
#include "engine/ui/graphics.h"
#include "engine/ui/rect_transform.h"

class BoostMachine;

/// Marks the scene object whose rectangle is the machine's pay line. No behaviour of its own.
class Line : public engine::Component {};

/// One symbol of a reel.
struct BoostInfo {
  /// The symbol's image on the strip; its rectangle is what moves.
  engine::Ref<engine::ui::Image> BoostImage;
  /// The glyph in the middle of the symbol (scene data; not moved on its own).
  engine::Ref<engine::ui::Image> CenterImage;
  /// The action the symbol awards.
  Booster::Action BoostType = Booster::Action::None;
};

/// One reel: its symbols and its motion.
struct SpinInfo {
  /// Length of the strip, interface units; a symbol at or below -kStrip / 2 wraps to the top.
  static constexpr float kStrip = 650;
  /// Top speed of a started spin, units per second.
  static constexpr int kMaxSpeed = 3250;
  /// Speed at which a stopped reel creeps its drawn symbol under the pay line, units per second.
  static constexpr float kCreepSpeed = 525;

  /// The reel's symbols in strip order (the draw picks index 0, 1 or 2).
  std::vector<BoostInfo> Boosters;
  /// The symbol the reel settles on; none until the reel has stopped.
  std::optional<BoostInfo> TargetBoost;
  /// Units per second.
  float Speed = 0;
  /// Start delay, seconds of scaled time, counted down before the reel does anything else.
  float Timer = 0;
  int MaxSpeed = 0;
  /// Settled with its symbol under the pay line.
  bool SpinEnd = false;
  /// The symbol drawn when the spin started.
  std::optional<BoostInfo> SelectedBoost;

  /// The reel's step for one frame of dt seconds (scaled time) while the machine runs.
  void Spin(BoostMachine& machine, float dt);
  /// Whether the pay line (rectTrans1) lies over the symbol (rectTrans2): a rectangle at the pay
  /// line's anchored position with its size, against a 25-unit square 75 units above (symbol above
  /// the centre) or below (at or below it) the symbol's anchored position; strict overlap.
  static bool rectOverlaps(const engine::ui::RectTransform& rectTrans1, const engine::ui::RectTransform& rectTrans2);
  /// MaxSpeed := 3250, Timer := value.
  void SetTimer(float value);
  /// The action of TargetBoost, None when there is none.
  Booster::Action GetBoost() const;
  /// True while the machine has been started and this reel has not settled.
  bool GetSpinStatus(const BoostMachine& machine) const;
  /// A symbol's y brought onto the strip (-kStrip / 2, kStrip / 2] from below, for any float.
  static float WrapOnStrip(float y);

 private:
  void MoveSymbols(float distance);
};

class BoostMachine : public engine::Component {
 public:
  /// Game seconds from the machine first becoming active to the automatic start.
  static constexpr double kStartDelay = 0.525;
  /// Real seconds from the start step to the automatic stop.
  static constexpr double kStopDelay = 3.25;
  /// Reel sound: after this many game seconds from the start, and again kSoundGap later.
  static constexpr double kSoundDelay = 0.7, kSoundGap = 1.85;
  /// Fill bar advance per frame.
  static constexpr float kFillPerFrame = 0.005f;

  /// The machine of the current scene (last created wins).
  static inline engine::Ref<BoostMachine> Instance;

  // configured (scene data)
  /// Button k receives reel k's result.
  std::vector<engine::Ref<Booster>> Boosters;
  std::vector<SpinInfo> Spinners;
  /// Played twice during a spin, on the player channel.
  std::shared_ptr<engine::AudioClip> sound;
  /// The pay line; taken at creation from the scene object carrying the Line marker.
  engine::Ref<engine::ui::RectTransform> Line;
  /// Pause, scaled seconds, between the last reel settling and the machine closing.
  float Timer = 1;
  /// Advanced while the machine runs.
  engine::Ref<engine::ui::Image> fillImage;

  // state
  /// Started; until then the per-frame step does nothing.
  bool Clicked = false;
  /// No start has happened yet.
  bool FirstClick = true;
  /// Reels accelerate while set; decelerate and settle once cleared.
  bool Spinning = false;

  /// The machine's button: the first press starts the spin, later ones stop it.
  void Spin();
  /// Draws every reel's symbol (one tournament draw per reel, in order) and sets the reels going.
  void StartSpin();
  /// Clears Spinning.
  void StopSpin();
  /// Loads every booster button with its reel's action, starts the match and hides the machine.
  void ExitBoostMachine();

  /// The machine has closed (ExitBoostMachine has run).
  bool closed() const { return closed_; }

 protected:
  void Awake() override;
  /// The first time the machine becomes active: the start sequence.
  void OnEnable() override;
  void Update() override;

 private:
  engine::Sequence SpinSequence();
  engine::Sequence SoundSequence();

  bool started_ = false;
  bool closed_ = false;
};
