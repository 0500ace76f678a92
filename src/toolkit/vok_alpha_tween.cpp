/*
 * Looks up the fade targets once in Init, then writes each eased alpha to them.
 */
#include "toolkit/vok_alpha_tween.h"

void Vok_AlphaTween::Init() {
  _targets.Find(gameObject());
  Vok_TweenBase::Init();
}

void Vok_AlphaTween::Apply(float e) {
  const float alpha = engine::math::LerpUnclamped(from, to, e);
  _targets.WriteAlpha(alpha);
}
