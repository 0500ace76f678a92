#pragma once
// The common base of the weapon, sight and projectile components, and the small displayed-property
// record they carry. The unlock fields serve the arsenal window of the shooting template; the
// match's own weapon and sight choices are stored by the customisation window under its own keys.
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/template.h"
#include "engine/ui/graphics.h"

/// A localised text of the toolkit: one entry per interface language, in LanguageInfo order.
/// Empty when created; the match shows none of them.
struct Vok_MultiLanguage {
  std::vector<std::string> texts;
};

/// A displayed property of an item (power, zoom, wind resistance).
struct ShootingPropertyValue {
  std::shared_ptr<const engine::ui::Sprite> icon;
  std::shared_ptr<const engine::ui::Sprite> valueIcon;
  /// The property's amount. The match reads only a projectile's windResistance value (0 takes the
  /// wind in full, 100 cancels it).
  float value = 0;
  Vok_MultiLanguage name;
  Vok_MultiLanguage description;
};

class ShootingItem : public engine::Component {
 public:
  ~ShootingItem() override = default;

  // configured (scene data)
  /// The item's model for menus; optional.
  engine::TemplateRef uiModel;
  std::shared_ptr<const engine::ui::Sprite> icon;
  int price = 0;
  /// Prefix of the saved key; the key is saveKey + the item's object name.
  std::string saveKey = "Unlock";

  /// Scene data: unlocked from the start.
  void SetUnlockedFromStart(bool value) { unlock = value; }

  // operations (overridable, in this order)
  /// playerUnlock := true, then Save().
  virtual void Unlock();
  /// playerUnlock := the stored integer under saveKey + object name is not 0.
  virtual void Load();
  /// Stores 1 or 0 for playerUnlock under saveKey + object name (SaveManager).
  virtual void Save();

  /// Unlocked from the start or by the player.
  bool isUnlock() const { return unlock || playerUnlock; }
  bool playerUnlocked() const { return playerUnlock; }

 private:
  bool unlock = false;
  bool playerUnlock = false;
};
