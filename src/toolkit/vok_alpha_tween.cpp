#include "toolkit/vok_alpha_tween.h"

void Vok_AlphaTween::Init() {
  _targets.Find(gameObject());
  Vok_TweenBase::Init();
}

void Vok_AlphaTween::Apply(float e) {
  _targets.WriteAlpha(engine::math::LerpUnclamped(from, to, e));
}
