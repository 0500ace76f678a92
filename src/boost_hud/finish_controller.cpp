/*
 * Reads each achievement's completed flag, runs AchievementsManager::UpdateInfo, then reads the
 * flags again and places an icon for each one that went from false to true. The first reading has
 * to come before the update, or nothing would count as new.
 */
#include "boost_hud/finish_controller.h"

#include <vector>

#include "engine/ui/graphics.h"
#include "progression/achievements_manager.h"

void FinishController::OnEnable() {
  if (_done) return;
  // Set before the work, so a later enable returns at once even when this one placed no icon.
  _done = true;

  // By position, not ID: a list naming one flag twice shows both entries, as it lists both.
  const std::vector<AchievementInfo> achievements = AchievementsManager::GetAllAchievementsInfo();
  std::vector<bool> before;
  before.reserve(achievements.size());
  for (const AchievementInfo& achievement : achievements)
    before.push_back(AchievementsManager::IsCompleted(achievement));

  AchievementsManager::UpdateInfo();

  int placed = 0;
  for (size_t i = 0; i < achievements.size() && placed < kMaxIcons; ++i) {
    if (before[i] || !AchievementsManager::IsCompleted(achievements[i])) continue;
    if (!NewAchievementPref) return;
    engine::GameObject* icon =
        NewAchievementPref->Instantiate(world(), AchievementPlace ? &AchievementPlace->transform() : nullptr);
    if (auto* image = icon->GetComponent<engine::ui::Image>()) image->sprite = achievements[i].Image;
    ++placed;
  }
}
