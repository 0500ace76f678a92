#pragma once
// Scales its object (local scale) between two values.
#include "engine/math.h"
#include "toolkit/vok_tween_base.h"

class Vok_ScaleTween : public Vok_TweenBase {
 public:
  engine::Vec3 from{1, 1, 1};
  engine::Vec3 to{1, 1, 1};

 protected:
  void Apply(float e) override;
};
