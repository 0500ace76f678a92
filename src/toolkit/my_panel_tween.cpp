#include "toolkit/my_panel_tween.h"

#include "engine/game_object.h"

void myPanelTween::Awake() {
  if (_fadeOut) {
    _startSize = {2, 2};
    _endSize = {1, 1};
  }
}

void myPanelTween::OnEnable() {
  OnClose.Subscribe([this] { Close(); });
  transform().SetLocalScale(_fadeOut ? engine::Vec3(2, 2, 0) : engine::Vec3(0, 0, 0));
  if (engine::ui::CanvasGroup* group = _canvasGroup.get()) group->SetAlpha(0);
  Open();
}

void myPanelTween::OnDisable() { OnClose.Clear(); }

void myPanelTween::KillTweens() {
  _scaleTween.Kill();
  _fadeTween.Kill();
}

void myPanelTween::Open() {
  KillTweens();
  _scaleTween = engine::ScaleTo(transform(), {_endSize.x, _endSize.y, 0}, _openTime);
  if (engine::ui::CanvasGroup* group = _canvasGroup.get()) _fadeTween = engine::FadeTo(*group, 1, _openTime * 0.5f);
}

void myPanelTween::Close() {
  KillTweens();
  _scaleTween = engine::ScaleTo(transform(), {_startSize.x, _startSize.y, 0}, _closeTime);
  const float fadeTime = _closeTime * 0.5f;
  if (engine::ui::CanvasGroup* group = _canvasGroup.get())
    _fadeTween = engine::FadeTo(*group, 0, fadeTime);
  else  // nothing to fade: hide on the same beat all the same
    _fadeTween = engine::FloatTo(*this, nullptr, [](float) {}, 0, fadeTime);
  engine::Ref<myPanelTween> self = this;
  _fadeTween.OnComplete([self] {
    if (self) self->gameObject().SetActive(false);
  });
}
