#pragma once
// The progression data the game ships: the achievement list and the progression elements (badges),
// compiled into the game as JSON and registered as the text resources "Achievements" and
// "ProgressionElements"; their parsers; and the scene objects built from them (the achievements
// manager of a scene, the run's progression record).
//
// "Achievements": {"achievements": [entry, ...]}, in completion order (a counter watched by several
// achievements is a ladder in that order). An entry:
//   "id"           the completion flag's key (unique)
//   "counter"      the counter key it watches
//   "goal"         whole number, at least 1
//   "description"  the English text shown in the lists (translated on screen)
//   "icon"         a glyph of art/badge_art.h
//   "tier"         1, 2 or 3 (bronze, silver, gold); 1 when absent
//
// "ProgressionElements": {"elements": [entry, ...]}, in list order. An entry:
//   "name"          the key at the tournament service and in the saved values
//   "target"        whole number, at least 1
//   "title"         [first half, second half] (English; the whole title is translated on screen)
//   "customTarget"  true: the title carries no number; false when absent
//   "icon", "tier"  the badge picture, as for achievements
// Each badge is named after an achievement's completion flag, target 1: flags are saved through
// SaveManager::Save like every counter, so the progression hook reaches them, and unlike a counter
// a flag is never spent again by a later goal, so a badge once collected stays collected.
//
// A malformed table logs one error and yields no entries; a bad entry logs an error naming it and
// is skipped.
#include <string>
#include <string_view>
#include <vector>

#include "engine/world.h"
#include "progression/achievement_info.h"
#include "progression/progression_element.h"

class AchievementsManager;
class CustomData;

namespace content {

/// The tables as the game ships them.
std::string_view AchievementsTable();
std::string_view ProgressionElementsTable();
/// Registers both tables as TextAssets ("Achievements", "ProgressionElements").
void RegisterProgressionTables(engine::World& world);

/// Parses an achievements table; every problem is appended to *errors (when given) and logged.
std::vector<AchievementInfo> ParseAchievements(std::string_view json, std::vector<std::string>* errors = nullptr);
/// Parses a progression-elements table (CurrentValue 0); problems as above.
std::vector<ProgressionElement> ParseProgressionElements(std::string_view json,
                                                         std::vector<std::string>* errors = nullptr);
/// The world's "Achievements" resource parsed (the shipped table when the world has none).
std::vector<AchievementInfo> LoadAchievements(engine::World& world);
/// The world's "ProgressionElements" resource parsed (the shipped table when the world has none).
std::vector<ProgressionElement> LoadProgressionElements(engine::World& world);

/// A new object "AchievementsManager" whose manager holds the world's achievement list.
AchievementsManager* AddAchievementsManager(engine::World& world);
/// Creates the run's progression record (CustomData, object "CustomData") holding the world's
/// progression elements, each starting from the saved value of its name (the service's values
/// replace them when a read arrives). For the boot scene: elements must exist before the first
/// match's saves and its write to the service. A second call makes a duplicate that removes itself.
CustomData* AddProgressionRecord(engine::World& world);

}  // namespace content
