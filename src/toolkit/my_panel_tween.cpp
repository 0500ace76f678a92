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
  _openFade.Kill();
  for (engine::Tweener& fade : _closeFades) fade.Kill();
  _closeFades.clear();
}

void myPanelTween::Open() {
  KillTweens();
  _scaleTween = engine::ScaleTo(transform(), {_endSize.x, _endSize.y, 0}, _openTime);
  if (engine::ui::CanvasGroup* group = _canvasGroup.get()) _openFade = engine::FadeTo(*group, 1, _openTime * 0.5f);
}

void myPanelTween::Close() {
  // The shrink and the opening fade give way; an earlier close's fade runs on, so a second press
  // within the fade cannot keep the panel up past the first one's end.
  _scaleTween.Kill();
  _openFade.Kill();
  std::erase_if(_closeFades, [](const engine::Tweener& fade) { return !fade.IsActive(); });
  _scaleTween = engine::ScaleTo(transform(), {_startSize.x, _startSize.y, 0}, _closeTime);
  const float fadeTime = _closeTime * 0.5f;
  engine::Tweener fade;
  if (engine::ui::CanvasGroup* group = _canvasGroup.get())
    fade = engine::FadeTo(*group, 0, fadeTime);
  else  // nothing to fade: hide on the same beat all the same
    fade = engine::FloatTo(
        *this, nullptr, [](float) {}, 0, fadeTime);
  engine::Ref<myPanelTween> self = this;
  fade.OnComplete([self] {
    if (myPanelTween* live = self.get()) live->Hide();
  });
  _closeFades.push_back(fade);
}

void myPanelTween::Hide() {
  // The later fades have nothing left to do; stopped here they leave the group at 0, not mid-fade.
  for (engine::Tweener& fade : _closeFades) fade.Kill();
  _closeFades.clear();
  gameObject().SetActive(false);
}
