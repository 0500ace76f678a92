#pragma once
// A button that grows slightly while pressed, driven by its own pointer-down and pointer-up.
#include "engine/component.h"
#include "engine/event.h"
#include "engine/ref.h"
#include "engine/tween.h"
#include "engine/ui/widgets.h"

namespace myTweens {

class myButtonTween : public engine::Component {
 public:
  /// The scale tween running now, or an empty handle.
  engine::Tweener _tweener;

  /// Completes the running tween (it jumps to its end), then grows to 1.1 over 0.25 s.
  void OnPointerDown();
  /// Completes the running tween, then returns to scale 1 over 0.25 s.
  void OnPointerUp();

 protected:
  /// Listens to the pointer events of the button (any Selectable) on this object, if there is one.
  void Awake() override;
  void OnDestroy() override;

 private:
  void ScaleTo(float size);
  engine::Ref<engine::ui::Selectable> _button;
  engine::ListenerId _downId = 0;
  engine::ListenerId _upId = 0;
};

}  // namespace myTweens
