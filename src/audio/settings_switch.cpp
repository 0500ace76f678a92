/*
 * Keeps a slider, a stored integer and the sound manager in step. OnEnable reads the stored value
 * into Activated; Switch goes the other way and writes Activated out.
 */
#include "audio/settings_switch.h"

#include "app/save_manager.h"
#include "audio/sound_manager.h"

std::string SettingsSwitch::KeyOf(Action type) {
  switch (type) {
    case Action::Music: return "Music";
    case Action::Sound: return "Sound";
    case Action::Haptic: return "Haptic";
    case Action::None: break;
  }
  return "Default";
}

void SettingsSwitch::OnEnable() {
  // A key never written loads as 0 and shows as off, whatever Activated was configured to.
  Activated = SaveManager::Load(KeyOf(SwitchType)) == 1;
  UpdateSlider();
}

void SettingsSwitch::Switch() {
  Activated = !Activated;
  // Saved before Initialization, which reads the switches back from the store; the other order
  // would apply the old state.
  SaveManager::Save(KeyOf(SwitchType), Activated ? 1 : 0);
  SoundManager::Initialization();
  UpdateSlider();
}

void SettingsSwitch::UpdateSlider() {
  engine::ui::Slider* slider = ControllingSlider.get();
  if (!slider) return;
  slider->SetValue(Activated ? 1.0f : 0.0f);
  if (!selectedSprite && !pressedSprite) return;  // no state pictures: keep the graphic's own
  if (auto* image = dynamic_cast<engine::ui::Image*>(slider->targetGraphic.get()))
    image->sprite = Activated ? selectedSprite : pressedSprite;
}
