// The shipped achievement and badge tables, their parsers' handling of bad entries, and the run's
// progression record made from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/save_manager.h"
#include "engine/log.h"
#include "engine/store.h"
#include "engine/world.h"
#include "progression/progression_tables.h"
#include "tournament/custom_data.h"

namespace {

// Guards the names that tie the tables to other code: an achievement's ID is a stored flag, its
// TargetID a counter, and a badge's name must repeat one of those IDs. Renaming any of them in the
// table alone fails here.
TEST(RoomTablesTest, TheShippedTablesParseCleanlyAndCoverEveryFlagAndCounter) {
  std::vector<std::string> errors;
  const std::vector<AchievementInfo> achievements = content::ParseAchievements(content::AchievementsTable(), &errors);
  const std::vector<ProgressionElement> elements =
      content::ParseProgressionElements(content::ProgressionElementsTable(), &errors);
  // The streamed message is evaluated only when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(errors.empty()) << errors.front();

  // Sets are enough because several achievements may share a counter; the checks below ask only
  // that each name occurs at least once.
  std::set<std::string> ids, counters;
  for (const AchievementInfo& a : achievements) {
    ids.insert(a.ID);
    counters.insert(a.TargetID);
    EXPECT_NE(a.Image, nullptr) << a.ID;
  }
  for (const char* flag : {"Shoot_5_Achievement", "Score_4_Achievement", "Wind_5_Achievement", "Cash_5_Achievement",
                           "Miss_1_Achievement", "Max_5_Achievement"})
    EXPECT_TRUE(ids.count(flag)) << flag << " is read by the customisation";
  for (const char* counter : {"Shoot_Target", "Miss_Target", "Headshot_Target", "Point_Target", "BonusHit_Target",
                              "Wind_Target", "Cash_Target", "Max_Target", "Score_5k_Target", "Score_6k_Target",
                              "Score_7k_Target", "Score_8k_Target", "Score_9k_Target"})
    EXPECT_TRUE(counters.count(counter)) << counter << " completes no achievement";
  // The unlock goals the customisation window names in words.
  auto goal = [&](const std::string& id) {
    // Joins counter and goal into one string, such as "Shoot_Target 5", so a single comparison
    // checks both. An absent id gives "missing", which matches no expected goal.
    for (const AchievementInfo& a : achievements)
      if (a.ID == id) return a.TargetID + " " + std::to_string(a.TargetValue);
    return std::string("missing");
  };
  EXPECT_EQ(goal("Shoot_5_Achievement"), "Shoot_Target 5");
  EXPECT_EQ(goal("Score_4_Achievement"), "Point_Target 4");
  EXPECT_EQ(goal("Wind_5_Achievement"), "Wind_Target 5");
  EXPECT_EQ(goal("Cash_5_Achievement"), "Cash_Target 5");
  EXPECT_EQ(goal("Miss_1_Achievement"), "Miss_Target 1");
  EXPECT_EQ(goal("Max_5_Achievement"), "Max_Target 5");

  // Every badge follows a completion flag, so a counter spent by a later goal never takes it back.
  ASSERT_FALSE(elements.empty());
  for (const ProgressionElement& e : elements) {
    EXPECT_TRUE(ids.count(e.Name())) << e.Name() << " names no achievement's flag";
    // A target of 1 lets the flag alone complete the badge: a stored 1 reaches it, with no further
    // counting.
    EXPECT_EQ(e._targetValue, 1) << e.Name();
    EXPECT_NE(e.Badge(), nullptr) << e.Name();
  }
}

// One malformed entry: what labels the failure trace, and entry is raw JSON spliced into an array
// after a valid entry.
struct BadEntry {
  const char* what;
  const char* entry;
};

TEST(RoomTablesTest, ABadAchievementEntryIsSkippedWithAnErrorNamingIt) {
  engine::Log::SetEcho(false);
  // This entry has to stay valid, and the "repeated id" case below reuses its id, so change both
  // together. It also shows that "tier" may be left out.
  const std::string good =
      R"({"id": "Good_Achievement", "counter": "Shoot_Target", "goal": 3, "icon": "shot", "description": "Three"})";
  // Each case breaks a single rule and is otherwise valid, because the loop expects exactly one
  // error. The goal 4294967296 is 2^32, whose low 32 bits are all zero, so it checks the range
  // before any narrowing.
  const BadEntry cases[] = {
      {"no id", R"({"counter": "Shoot_Target", "goal": 3, "icon": "shot", "description": "x"})"},
      {"repeated id",
       R"({"id": "Good_Achievement", "counter": "Miss_Target", "goal": 1, "icon": "miss", "description": "x"})"},
      {"goal 0", R"({"id": "Bad", "counter": "Shoot_Target", "goal": 0, "icon": "shot", "description": "x"})"},
      {"goal in text", R"({"id": "Bad", "counter": "Shoot_Target", "goal": "5", "icon": "shot", "description": "x"})"},
      {"goal beyond 32 bits",
       R"({"id": "Bad", "counter": "Shoot_Target", "goal": 4294967296, "icon": "shot", "description": "x"})"},
      {"unknown glyph", R"({"id": "Bad", "counter": "Shoot_Target", "goal": 5, "icon": "rocket", "description": "x"})"},
      {"tier 4",
       R"({"id": "Bad", "counter": "Shoot_Target", "goal": 5, "icon": "shot", "tier": 4, "description": "x"})"},
      {"no description", R"({"id": "Bad", "counter": "Shoot_Target", "goal": 5, "icon": "shot"})"},
      {"not an object", R"(7)"},
  };
  for (const BadEntry& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> errors;
    // Builds {"achievements": [good, bad]}. Entries are counted from 1, so the error has to say
    // "entry 2" while the good entry survives as list[0].
    const auto list = content::ParseAchievements(R"({"achievements": [)" + good + ", " + c.entry + "]}", &errors);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].ID, "Good_Achievement");
    EXPECT_EQ(list[0].TargetValue, 3);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("entry 2"), std::string::npos) << errors[0];
  }
  std::vector<std::string> errors;
  // Text cut off mid-array, and then an object without the "achievements" key, each yield an empty
  // list and one error for the whole table. The list of errors is cleared in between so the second
  // count stands alone.
  EXPECT_TRUE(content::ParseAchievements("{\"achievements\": [", &errors).empty());
  EXPECT_EQ(errors.size(), 1u);
  errors.clear();
  EXPECT_TRUE(content::ParseAchievements(R"({"list": []})", &errors).empty());
  EXPECT_EQ(errors.size(), 1u);
}

// Same scheme as the achievement test, with the badge's own required fields; "customTarget" is
// optional, as the good entry omits it.
TEST(RoomTablesTest, ABadBadgeEntryIsSkippedWithAnErrorNamingIt) {
  engine::Log::SetEcho(false);
  const std::string good = R"({"name": "Good", "target": 2, "title": ["Sharp", "Eye"], "icon": "zoom"})";
  const BadEntry cases[] = {
      {"no name", R"({"target": 1, "title": ["A", "B"], "icon": "zoom"})"},
      {"target 0 is never collected", R"({"name": "Bad", "target": 0, "title": ["A", "B"], "icon": "zoom"})"},
      {"one title half", R"({"name": "Bad", "target": 1, "title": ["A"], "icon": "zoom"})"},
      {"customTarget in text",
       R"({"name": "Bad", "target": 1, "title": ["A", "B"], "customTarget": "yes", "icon": "zoom"})"},
      {"no icon", R"({"name": "Bad", "target": 1, "title": ["A", "B"]})"},
  };
  for (const BadEntry& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> errors;
    const auto list = content::ParseProgressionElements(R"({"elements": [)" + good + ", " + c.entry + "]}", &errors);
    ASSERT_EQ(list.size(), 1u);
    // The title puts the target between its halves: "Sharp", 2 and "Eye" give "Sharp2 Eye".
    EXPECT_EQ(list[0].Title(), "Sharp2 Eye");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("entry 2"), std::string::npos) << errors[0];
  }
}

TEST(RoomTablesTest, TheProgressionRecordStartsFromTheSavedValues) {
  engine::Log::SetEcho(false);
  engine::World world;
  content::RegisterProgressionTables(world);
  // Stored before the record is added, so that the record can pick it up as a starting value.
  world.store().SetInt("Shoot_5_Achievement", 1);
  CustomData* record = content::AddProgressionRecord(world);
  world.Step(1.0 / 60);
  ASSERT_EQ(CustomData::Instance().get(), record);
  const auto& elements = record->ProgressionElements();
  ASSERT_EQ(elements.size(), content::LoadProgressionElements(world).size());
  // An element's name is also its store key: the one saved above starts at 1, and those never
  // saved start at 0.
  for (const ProgressionElement& e : elements)
    EXPECT_EQ(e.CurrentValue, e.Name() == "Shoot_5_Achievement" ? 1 : 0) << e.Name();
  // The hook is static and would outlast this test's world, so it is cleared before the record
  // behind it is destroyed.
  SaveManager::SetProgressionHook(nullptr);
}

}  // namespace
