#include "toolkit/vok_alpha_tween.h"

#include "toolkit/vok_tween.h"

void Vok_AlphaTween::Init() {
  _graphic = gameObject().GetComponent<engine::ui::Graphic>();
  _meshRenderer = gameObject().GetComponent<engine::MeshRenderer>();
  _guiAlpha = gameObject().GetComponent<GUI_Alpha>();
  Vok_TweenBase::Init();
}

void Vok_AlphaTween::Apply(float e) {
  toolkit::WriteAlpha(_graphic.get(), _meshRenderer.get(), _guiAlpha.get(), engine::math::LerpUnclamped(from, to, e));
}
