#pragma once
// The press-animated interface button: shrinks a little while held and, on release, plays the
// sound manager's btnClick on the player channel. Goes on an object with a Button (or any other
// Selectable). The size change is immediate, so it also works while the game is paused.
#include "engine/component.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/ui/widgets.h"

class UIButton : public engine::Component {
 public:
  /// Off: no shrinking and no click sound.
  bool pressAnimation = true;
  /// Local scale factor while held.
  float pressedScale = 0.94f;

 protected:
  /// Hooks the press events of the Selectable on this object (nothing without one).
  void Start() override;
  void OnDestroy() override;

 private:
  void Down();
  void Up();

  engine::Ref<engine::ui::Selectable> selectable_;
  engine::ListenerId down_ = 0;
  engine::ListenerId up_ = 0;
  engine::Vec3 restScale_{1};
  bool held_ = false;
};
