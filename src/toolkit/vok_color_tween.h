#pragma once
// Colours its object's interface graphic, mesh renderer material and particle start colour
// between two colours.
#include "engine/math.h"
#include "engine/ref.h"
#include "toolkit/vok_tween.h"
#include "toolkit/vok_tween_base.h"

class Vok_ColorTween : public Vok_TweenBase {
 public:
  engine::Color from = engine::Color::White();
  engine::Color to = engine::Color::White();

  /// Looks up the graphic, mesh renderer and particle system on this object, then the start-value
  /// draw.
  void Init() override;

 protected:
  void Apply(float e) override;

 private:
  toolkit::ColorTargets _targets;
};
