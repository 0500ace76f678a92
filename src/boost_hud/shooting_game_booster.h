#pragma once
// The shooting template's stock booster: a kind, an icon and a count kept in the persistent store
// under "BoosterCount" + the kind's name. It belongs to the template's in-game booster widget; the
// boost machine and the match do not use it. Written to the store directly, so it never reaches the
// tournament service.
#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/ui/graphics.h"

class ShootingGameBooster : public engine::Component {
 public:
  enum class BoosterType { ClearWind = 0, MaxZoom = 1, ScoreBouns = 2 };

  // configured (scene data)
  BoosterType type = BoosterType::ClearWind;
  std::shared_ptr<const engine::ui::Sprite> icon;

  int count() const { return m_count; }

  /// Reads the count from the store (0 when absent).
  void Load();
  /// Writes the count to the store.
  void Save();
  /// count += changeValue, never below 0, then Save().
  void ChangeCount(int changeValue);

  /// "ClearWind", "MaxZoom", "ScoreBouns".
  static const char* Name(BoosterType type);
  /// The store key of a kind's count.
  static std::string Key(BoosterType type) { return std::string("BoosterCount") + Name(type); }

 private:
  int m_count = 0;
};
