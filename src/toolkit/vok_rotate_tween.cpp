/*
 * Angles are blended without wrapping: 350 to 10 passes through 180.
 */
#include "toolkit/vok_rotate_tween.h"

#include "toolkit/vok_tween.h"

void Vok_RotateTween::Apply(float e) {
  toolkit::WriteEulerAngles(transform(), engine::math::LerpUnclamped(from, to, e), isLocal);
}
