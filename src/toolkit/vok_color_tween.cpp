#include "toolkit/vok_color_tween.h"

#include "toolkit/vok_tween.h"

void Vok_ColorTween::Init() {
  _graphic = gameObject().GetComponent<engine::ui::Graphic>();
  _meshRenderer = gameObject().GetComponent<engine::MeshRenderer>();
  Vok_TweenBase::Init();
}

void Vok_ColorTween::Apply(float e) {
  toolkit::WriteColor(_graphic.get(), _meshRenderer.get(), toolkit::LerpColorUnclamped(from, to, e));
}
