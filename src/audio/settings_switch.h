#pragma once
// An on/off switch of a settings window, shown as a slider at 0 or 1. Pressing it flips the stored
// setting and has the sound manager re-read every setting.
#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/ui/graphics.h"
#include "engine/ui/widgets.h"

class SettingsSwitch : public engine::Component {
 public:
  enum class Action { None = 0, Music = 1, Sound = 2, Haptic = 3 };

  // configured (scene data)
  /// The slider that shows the state; its value is driven from here, not by the pointer.
  engine::Ref<engine::ui::Slider> ControllingSlider;
  Action SwitchType = Action::None;
  bool Activated = true;
  /// The slider's state pictures, put on its target graphic (an Image): "selected" while on,
  /// "pressed" while off. With neither set the graphic keeps its own picture.
  std::shared_ptr<const engine::ui::Sprite> selectedSprite;
  std::shared_ptr<const engine::ui::Sprite> pressedSprite;

  /// "Music", "Sound", "Haptic", or "Default" for None.
  static std::string KeyOf(Action type);

  /// Flips Activated, saves it (1 or 0), re-applies the sound manager's settings, shows it.
  void Switch();
  /// Slider value 1 and the "selected" picture when Activated; 0 and "pressed" otherwise.
  void UpdateSlider();

 protected:
  /// Reads the stored setting (on when it is 1) and shows it.
  void OnEnable() override;
};
