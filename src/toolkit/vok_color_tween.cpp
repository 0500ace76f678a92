/*
 * Looks up the colour targets once in Init, then writes each eased blend to them.
 */
#include "toolkit/vok_color_tween.h"

void Vok_ColorTween::Init() {
  _targets.Find(gameObject());
  Vok_TweenBase::Init();
}

void Vok_ColorTween::Apply(float e) {
  const engine::Color color = toolkit::LerpColorUnclamped(from, to, e);
  _targets.WriteColor(color);
}
