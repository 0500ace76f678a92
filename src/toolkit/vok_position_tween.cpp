#include "toolkit/vok_position_tween.h"

void Vok_PositionTween::Apply(float e) {
  const engine::Vec3 p = engine::math::LerpUnclamped(from, to, e);
  if (isLocal)
    transform().SetLocalPosition(p);
  else
    transform().SetPosition(p);
}
