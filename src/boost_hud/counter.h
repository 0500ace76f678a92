#pragma once
// The counting score text of the finish window: counts from 0 up to a score in about
// 40 x CountingTime ticks of 0.025 s game time each, with the sound manager's tick sound per
// tick, and restarts the object's pop animation when it arrives.
#include <string>

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/sequence.h"
#include "engine/ui/graphics.h"

class Counter : public engine::Component {
 public:
  /// Game seconds between ticks.
  static constexpr double kTickSeconds = 0.025;
  /// Ticks a count takes when CountingTime is 1 (before the last, partial one).
  static constexpr float kTicks = 40.0f;

  // configured (scene data)
  /// Where the number is written.
  engine::Ref<engine::ui::Text> TargetText;
  /// Scales the step: a count takes about 40 x CountingTime ticks.
  float CountingTime = 1;
  /// Clip of the ClipPlayer on this object restarted when the count arrives (the default clip when
  /// the player has no clip of this name).
  std::string animationClip = "Pop";

  // state
  int TargetScore = 0;
  /// The value shown.
  int Score = 0;
  /// The step per tick.
  int Value = 0;

  /// Cancels a running count and starts one from 0 to targetScore; targetScore <= 0 shows "0" at
  /// once, with no tick.
  void Count(int targetScore);
  /// A count is running.
  bool counting() const { return static_cast<bool>(count_); }

 private:
  engine::Sequence Ticks();
  void SetText(int value);

  engine::SequenceHandle count_;
};
