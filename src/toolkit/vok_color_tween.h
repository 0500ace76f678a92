#pragma once
// Colours its object's interface graphic and mesh renderer material between two colours.
#include "engine/math.h"
#include "toolkit/vok_tween.h"
#include "toolkit/vok_tween_base.h"

class Vok_ColorTween : public Vok_TweenBase {
 public:
  engine::Color from = engine::Color::White();
  engine::Color to = engine::Color::White();

  /// Looks up the graphic and mesh renderer on this object, then the start-value draw.
  void Init() override;

 protected:
  void Apply(float e) override;

 private:
  toolkit::ColorTargets _targets;
};
