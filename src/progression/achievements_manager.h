#pragma once
// The scene's list of achievements, and completion: an achievement whose counter has reached its
// goal gets its flag set, the goal's part taken off the counter, and the moment of completion
// recorded under ID + "_Time". Achievements sharing a counter therefore form a ladder in list order.
// Gameplay code only increments counters (SaveManager); every write here goes through
// SaveManager::Save too, so the progression record sees it.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/ref.h"
#include "progression/achievement_info.h"
#include "tournament/tournament_client.h"

class AchievementsManager : public engine::Component {
 public:
  /// Scene data, in the order completion walks them (the order matters for shared counters).
  std::vector<AchievementInfo> Achievements;

  /// The last manager created (test it before use; not cleared when it is destroyed).
  static inline engine::Ref<AchievementsManager> Instance;

  /// Completes, in list order, every achievement not yet completed whose counter is at least its
  /// goal: flag := 1, counter := counter - goal, ID + "_Time" := whole seconds since 1970 (UTC).
  /// Nothing without a live manager.
  static void UpdateInfo();
  /// A copy of the live manager's list; an empty list without one.
  static std::vector<AchievementInfo> GetAllAchievementsInfo();
  /// Whether the flag under the achievement's ID holds 1.
  static bool IsCompleted(const AchievementInfo& achievement);

  /// TargetID -> TargetValue, one entry per counter in list order; a counter watched by several
  /// achievements gives the first one's goal (the one UpdateFromZobrix writes).
  std::vector<std::pair<std::string, int32_t>> GetZobrixParameters() const;
  /// Every TargetID in list order (a shared counter appears once per achievement).
  std::vector<std::string> GetKeys() const;
  /// For each key, the first achievement watching that counter takes the value as its goal. Keys
  /// nobody watches, and values that are not decimal 32-bit integers (logged), are skipped.
  void UpdateFromZobrix(const tournament::ProgressionData& values);

 protected:
  /// Registers as Instance (last created wins).
  void Awake() override;
  /// Completes what the counters allow, once.
  void Start() override;
};
