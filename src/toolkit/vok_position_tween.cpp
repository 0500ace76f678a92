/*
 * Writes the eased position; a curve that overshoots carries it past the end points.
 */
#include "toolkit/vok_position_tween.h"

#include "toolkit/vok_tween.h"

void Vok_PositionTween::Apply(float e) {
  toolkit::WritePosition(transform(), engine::math::LerpUnclamped(from, to, e), isLocal);
}
