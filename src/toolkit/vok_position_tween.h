#pragma once
// Moves its object from one position to another.
#include "engine/math.h"
#include "toolkit/vok_tween_base.h"

class Vok_PositionTween : public Vok_TweenBase {
 public:
  engine::Vec3 from{0, 0, 0};
  engine::Vec3 to{0, 0, 0};
  /// Local (parent space) or world positions.
  bool isLocal = true;

 protected:
  void Apply(float e) override;
};
