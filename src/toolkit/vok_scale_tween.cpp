/*
 * Writes the eased local scale, which an overshooting curve carries past from or to.
 */
#include "toolkit/vok_scale_tween.h"

void Vok_ScaleTween::Apply(float e) { transform().SetLocalScale(engine::math::LerpUnclamped(from, to, e)); }
