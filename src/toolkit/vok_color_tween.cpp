#include "toolkit/vok_color_tween.h"

void Vok_ColorTween::Init() {
  _targets.Find(gameObject());
  Vok_TweenBase::Init();
}

void Vok_ColorTween::Apply(float e) {
  _targets.WriteColor(toolkit::LerpColorUnclamped(from, to, e));
}
