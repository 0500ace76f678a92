#pragma once
// Keeps the match screen's wind arrow wobbling: one 1-second scale shake after another, holding
// still (checking again every second of game time) while the clear-wind booster is in use.
#include "engine/component.h"
#include "engine/sequence.h"
#include "engine/tween.h"

class ShakeArrow : public engine::Component {
 public:
  /// Shake length (s), strength (scale units), vibrations and randomness (degrees) of one wobble.
  static constexpr float kShakeDuration = 1.0f;
  static constexpr float kShakeStrength = 0.1f;
  static constexpr int kShakeVibrato = 1;
  static constexpr float kShakeRandomness = 1.0f;

 protected:
  /// The first enable starts the checks; a later one restarts them only if a deactivation cut the
  /// one-second wait (a shake under way carries on by itself).
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Check();
  engine::Sequence WaitThenCheck();

  bool started_ = false;
  bool waiting_ = false;
  engine::Tweener shake_;
};
