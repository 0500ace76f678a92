/*
 * Turns a button's pointer events into scale tweens on this object's transform; both handlers
 * share one tween handle, so a press and a release never animate against each other.
 */
#include "toolkit/my_button_tween.h"

#include "engine/game_object.h"

namespace myTweens {

namespace {
constexpr float kPressedSize = 1.1f;
constexpr float kTweenTime = 0.25f;
}  // namespace

void myButtonTween::Awake() {
  engine::ui::Selectable* button = gameObject().GetComponent<engine::ui::Selectable>();
  // Without a Selectable, _button stays empty and OnDestroy has nothing to unsubscribe.
  if (!button) return;
  _button = button;
  _downId = button->onPointerDown.Subscribe([this] { OnPointerDown(); });
  _upId = button->onPointerUp.Subscribe([this] { OnPointerUp(); });
}

void myButtonTween::OnDestroy() {
  if (engine::ui::Selectable* button = _button.get()) {
    // The listeners capture this, so they must not outlive the component on a button that does.
    button->onPointerDown.Unsubscribe(_downId);
    button->onPointerUp.Unsubscribe(_upId);
  }
  _tweener.Kill();
}

void myButtonTween::OnPointerDown() { ScaleTo(kPressedSize); }

void myButtonTween::OnPointerUp() { ScaleTo(1.0f); }

void myButtonTween::ScaleTo(float size) {
  _tweener.Complete();
  _tweener = engine::ScaleTo(transform(), engine::Vec3(size), kTweenTime);
}

}  // namespace myTweens
