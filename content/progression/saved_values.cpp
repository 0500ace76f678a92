#include "progression/saved_values.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <set>
#include <vector>

#include "app/save_manager.h"
#include "art/sights.h"
#include "boost_hud/shooting_game_booster.h"
#include "progression/progression_tables.h"
#include "scenes/match_arms.h"

namespace content {
namespace {

constexpr int32_t kMost = std::numeric_limits<int32_t>::max();

struct Range {
  int32_t low, high;
  std::string what;  // where the range comes from, for the message
};

// The achievements' flags (set to 1 once) and the counters they watch (counted up from 0, a goal
// spent when reached), as the shipped table names them.
struct Tables {
  std::set<std::string, std::less<>> flags, counters;
};

const Tables& ShippedTables() {
  static const Tables tables = [] {
    Tables t;
    for (const AchievementInfo& a : ParseAchievements(AchievementsTable())) {
      t.flags.insert(a.ID);
      t.counters.insert(a.TargetID);
    }
    // Each badge is named after an achievement's flag.
    for (const ProgressionElement& e : ParseProgressionElements(ProgressionElementsTable())) t.flags.insert(e.Name());
    return t;
  }();
  return tables;
}

// "Weapon_3_Opened" -> 3 for prefix "Weapon_"; -1 when key is not of that form.
int OpenedIndex(std::string_view key, std::string_view prefix) {
  constexpr std::string_view kSuffix = "_Opened";
  if (!key.starts_with(prefix) || !key.ends_with(kSuffix) || key.size() <= prefix.size() + kSuffix.size()) return -1;
  const std::string_view digits = key.substr(prefix.size(), key.size() - prefix.size() - kSuffix.size());
  if (digits.size() > 4 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return -1;
  return std::stoi(std::string(digits));
}

std::optional<Range> RangeOf(std::string_view key) {
  const int rifles = static_cast<int>(MatchRifles().size());
  const int sights = art::kSightStyles;
  const Range flag{0, 1, "0 or 1 (a flag)"};
  switch (ClassifySavedValue(key).kind) {
    case SavedValueKind::WeaponChoice:
      return Range{0, rifles - 1, "0 to " + std::to_string(rifles - 1) + " (one of the rifles)"};
    case SavedValueKind::RedDotChoice:
      return Range{0, sights - 1, "0 to " + std::to_string(sights - 1) + " (one of the red dots)"};
    case SavedValueKind::WeaponOpened:
    case SavedValueKind::RedDotOpened:
    case SavedValueKind::StartupFlag:
    case SavedValueKind::Flag: return flag;
    case SavedValueKind::BoosterCount: return Range{0, kMost, "0 or more (a booster count)"};
    case SavedValueKind::Counter: return Range{0, kMost, "0 or more (a counter)"};
    case SavedValueKind::Unread: break;
  }
  // An achievement's completion time ("<flag>_Time") is any second a clock can say.
  return std::nullopt;
}

}  // namespace

SavedValueClass ClassifySavedValue(std::string_view key) {
  const int rifles = static_cast<int>(MatchRifles().size());
  const int sights = art::kSightStyles;
  if (key == "Weapon") return {SavedValueKind::WeaponChoice};
  if (key == "RedDot") return {SavedValueKind::RedDotChoice};
  if (const int n = OpenedIndex(key, "Weapon_"); n >= 0 && n < rifles) return {SavedValueKind::WeaponOpened, n};
  if (const int n = OpenedIndex(key, "RedDot_"); n >= 0 && n < sights) return {SavedValueKind::RedDotOpened, n};
  if (key == "FirstPlay" || key == "TutorialCompleted") return {SavedValueKind::StartupFlag};
  if (key == "Facebook_Subscribed") return {SavedValueKind::Flag};
  for (const auto type : {ShootingGameBooster::BoosterType::ClearWind, ShootingGameBooster::BoosterType::MaxZoom,
                          ShootingGameBooster::BoosterType::ScoreBouns})
    if (key == ShootingGameBooster::Key(type)) return {SavedValueKind::BoosterCount};
  const Tables& tables = ShippedTables();
  if (tables.flags.contains(key)) return {SavedValueKind::Flag};
  // Every counter the game keeps is named "..._Target", the table's and the score bands' alike.
  if (tables.counters.contains(key) || key.ends_with("_Target")) return {SavedValueKind::Counter};
  return {SavedValueKind::Unread};
}

std::string SavedValueProblem(std::string_view key, int32_t value) {
  const std::string quoted = "\"" + std::string(key) + "\"";
  if (key.empty()) return "it holds a saved value without a name";
  if (!SaveManager::ChangesPlay(key)) return "it holds the saved " + quoted + ", which a replay leaves out";
  const std::optional<Range> range = RangeOf(key);
  if (!range || (value >= range->low && value <= range->high)) return {};
  return "the saved " + quoted + " is " + std::to_string(value) + ", where the game gives it " + range->what;
}

}  // namespace content
