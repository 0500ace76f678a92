#pragma once
// Base of the stand-alone tween components: one curve and one from/to pair on their own object,
// with the tween runtime's timing.
#include "engine/event.h"
#include "engine/game_object.h"
#include "toolkit/vok_ease_curve.h"
#include "toolkit/vok_tween_clock.h"

class Vok_TweenBase : public Vok_TweenClock {
 public:
  /// Easing on the normalised time (clamped to at most 1 first).
  Vok_EaseCurve curve;
  /// Raised with this object when a Deful or One run ends, after m_onFinish.
  engine::Event<engine::GameObject*> onFinishing;

  /// Applies the tween at normalised time t (0..1) through curve, without changing the playing state.
  void PlayAtTime(float t);
  void StopPlay() override;

 protected:
  /// While playing: applies the value at the current normalised time.
  void Update() override;
  /// Writes the property for the eased value e.
  virtual void Apply(float e) = 0;
};
