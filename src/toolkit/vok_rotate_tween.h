#pragma once
// Turns its object between two sets of Euler angles (degrees), interpolated angle by angle.
#include "engine/math.h"
#include "toolkit/vok_tween_base.h"

class Vok_RotateTween : public Vok_TweenBase {
 public:
  engine::Vec3 from{0, 0, 0};
  engine::Vec3 to{0, 0, 0};
  /// Local or world angles.
  bool isLocal = true;

 protected:
  void Apply(float e) override;
};
