#pragma once
// One achievement: a completion flag in the saved values that is set, once and for ever, when the
// counter it watches reaches its goal. Plain record; the list is scene data (AchievementsManager).
#include <cstdint>
#include <memory>
#include <string>

#include "engine/ui/graphics.h"

struct AchievementInfo {
  /// Key of the completion flag in the saved values (1 = completed).
  std::string ID = "DefaultAchievement";
  /// Key of the counter it watches.
  std::string TargetID = "DefaultAchievementTarget";
  /// Its icon (shared; may be null).
  std::shared_ptr<const engine::ui::Sprite> Image;
  /// The text shown in the lists.
  std::string Description = "Opened on Start.";
  /// The goal: the counter value that completes it, and the part of the counter it consumes.
  int32_t TargetValue = 100;
};
