// The saved values a replay can hold and the range the game gives each: the replay decoder refuses
// any other, so a file cannot arm a seventh rifle or a counter about to overflow.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "art/sights.h"
#include "progression/saved_values.h"
#include "scenes/match_arms.h"

namespace {

TEST(SavedValuesTest, EachKeyTakesTheRangeTheGameGivesIt) {
  struct Case {
    const char* key;
    int32_t value;
    const char* problem;  // a part of the answer; empty: the value is one the game gives
  };
  const Case cases[] = {
      {"Weapon", 0, ""},
      {"Weapon", 5, ""},
      {"Weapon", 6, "0 to 5 (one of the rifles)"},
      {"Weapon", -1, "\"Weapon\" is -1"},
      {"Weapon", INT_MIN, "\"Weapon\" is -2147483648"},
      {"RedDot", 2, ""},
      {"RedDot", 3, "0 to 2 (one of the red dots)"},
      {"RedDot", 99, "\"RedDot\" is 99"},
      {"Weapon_5_Opened", 1, ""},
      {"Weapon_5_Opened", 2, "0 or 1 (a flag)"},
      {"RedDot_2_Opened", -1, "0 or 1 (a flag)"},
      {"FirstPlay", 1, ""},
      {"TutorialCompleted", 7, "0 or 1 (a flag)"},
      {"Facebook_Subscribed", 0, ""},
      {"Shoot_5_Achievement", 1, ""},
      {"Score_9k_Achievement", 2, "0 or 1 (a flag)"},
      {"Shoot_5_Achievement_Time", INT_MIN, ""},  // any second a clock can say
      {"BoosterCountClearWind", INT_MAX, ""},
      {"BoosterCountMaxZoom", -1, "0 or more (a booster count)"},
      {"BoosterCountScoreBouns", 3, ""},
      {"Shoot_Target", INT_MAX, ""},
      {"Cash_Target", -1, "0 or more (a counter)"},
      {"Score_5k_Target", -3, "0 or more (a counter)"},
      {"Difficulty", INT_MIN, ""},  // nothing reads it
      {"Music", 1, "which a replay leaves out"},
      {"Language", 0, "which a replay leaves out"},
      {"DemoRuns", 3, "which a replay leaves out"},
      {"", 0, "without a name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + std::to_string(c.value));
    const std::string problem = content::SavedValueProblem(c.key, c.value);
    if (*c.problem == '\0')
      EXPECT_EQ(problem, "");
    else
      EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
  }
}

// The ranges follow the rifles and red dots the match offers.
TEST(SavedValuesTest, TheWeaponAndRedDotRangesAreTheMatchsChoices) {
  const int rifles = static_cast<int>(content::MatchRifles().size());
  EXPECT_EQ(content::SavedValueProblem("Weapon", rifles - 1), "");
  EXPECT_NE(content::SavedValueProblem("Weapon", rifles), "");
  EXPECT_EQ(content::SavedValueProblem("Weapon_" + std::to_string(rifles - 1) + "_Opened", 1), "");
  EXPECT_EQ(content::SavedValueProblem("RedDot", content::art::kSightStyles - 1), "");
  EXPECT_NE(content::SavedValueProblem("RedDot", content::art::kSightStyles), "");
}

}  // namespace
