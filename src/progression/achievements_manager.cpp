/*
 * Turns saved counters into completed achievements. UpdateInfo walks the registered manager's
 * list, compares the counter saved under TargetID with the goal and, once it is reached, writes
 * the flag, the reduced counter and the completion time through SaveManager. Awake has to register
 * the instance before UpdateInfo can do anything; Start then runs one pass. The goals themselves
 * can be replaced by key through UpdateFromZobrix, which changes only the list in memory, so a new
 * goal counts from the next UpdateInfo on.
 */
#include "progression/achievements_manager.h"

#include <algorithm>
#include <limits>

#include "app/save_manager.h"
#include "engine/log.h"
#include "engine/wall_clock.h"
#include "engine/world.h"
#include "toolkit/component_singleton.h"

namespace {

// The stored value is 32 bits; past 2038 it saturates instead of wrapping to a date before 1970.
int32_t UnixSeconds(engine::World& world) {
  const int64_t seconds = world.service<engine::WallClock>().UnixSeconds();
  return static_cast<int32_t>(
      std::clamp<int64_t>(seconds, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Guards the subtraction in UpdateInfo, which is done in 64 bits: a negative goal can push the
// rest past the 32-bit range, as 2147483647 - (-1) does, and 2147483647 is then stored.
int32_t Saturate(int64_t value) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

void AchievementsManager::Awake() { toolkit::RegisterLastCreated(Instance, this); }

void AchievementsManager::Start() { UpdateInfo(); }

bool AchievementsManager::IsCompleted(const AchievementInfo& achievement) {
  return SaveManager::Load(achievement.ID) == 1;
}

void AchievementsManager::UpdateInfo() {
  AchievementsManager* manager = Instance.get();
  if (!manager) return;
  for (const AchievementInfo& achievement : manager->Achievements) {
    // A completed achievement must not be charged again: without this skip each pass would take
    // its goal off the counter once more.
    if (IsCompleted(achievement)) continue;
    // The counter is read afresh for each achievement, so an earlier completion in the same pass
    // lowers what later ones see. With goals 10 and 25 on one counter at 40, the first leaves 30
    // and the second leaves 5; at 30 the first leaves 20 and the second has to wait.
    if (SaveManager::Load(achievement.TargetID) < achievement.TargetValue) continue;
    const int32_t completedAt = UnixSeconds(manager->world());
    SaveManager::Save(achievement.ID, 1);
    // Loaded again: the flag's save may share the counter's key in a badly made list.
    const int64_t rest = static_cast<int64_t>(SaveManager::Load(achievement.TargetID)) - achievement.TargetValue;
    SaveManager::Save(achievement.TargetID, Saturate(rest));
    SaveManager::Save(achievement.ID + "_Time", completedAt);
  }
}

std::vector<AchievementInfo> AchievementsManager::GetAllAchievementsInfo() {
  if (AchievementsManager* manager = Instance.get()) return manager->Achievements;
  return {};
}

std::vector<std::pair<std::string, int32_t>> AchievementsManager::GetZobrixParameters() const {
  std::vector<std::pair<std::string, int32_t>> parameters;
  for (const AchievementInfo& achievement : Achievements) {
    const bool seen = std::any_of(parameters.begin(), parameters.end(),
                                  [&](const auto& entry) { return entry.first == achievement.TargetID; });
    // Keeping the first goal per counter matches the find_if in UpdateFromZobrix, so a value sent
    // out and read back lands on the same achievement.
    if (!seen) parameters.emplace_back(achievement.TargetID, achievement.TargetValue);
  }
  return parameters;
}

std::vector<std::string> AchievementsManager::GetKeys() const {
  std::vector<std::string> keys;
  keys.reserve(Achievements.size());
  for (const AchievementInfo& achievement : Achievements) keys.push_back(achievement.TargetID);
  return keys;
}

void AchievementsManager::UpdateFromZobrix(const tournament::ProgressionData& values) {
  for (const auto& [key, record] : values) {
    auto it = std::find_if(Achievements.begin(), Achievements.end(),
                           [&id = key](const AchievementInfo& achievement) { return achievement.TargetID == id; });
    if (it == Achievements.end()) continue;
    const std::optional<int32_t> goal = tournament::ParseDecimalInt32(record.value);
    if (!goal) {
      engine::Log::Warning("Achievement goal for \"" + key + "\" is not a decimal 32-bit integer (\"" + record.value +
                           "\"); keeping " + std::to_string(it->TargetValue));
      continue;
    }
    it->TargetValue = *goal;
  }
}
