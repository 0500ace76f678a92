#include "toolkit/vok_rotate_tween.h"

void Vok_RotateTween::Apply(float e) {
  const engine::Vec3 angles = engine::math::LerpUnclamped(from, to, e);
  if (isLocal)
    transform().SetLocalEulerAngles(angles);
  else
    transform().SetEulerAngles(angles);
}
