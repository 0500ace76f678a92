// Progression element: collected state, fill, title and target text.
#include "progression/progression_element.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Titles and CustomTarget keep their defaults here, so a test that reads Title() sets them itself.
ProgressionElement Element(int32_t current, int32_t target) {
  ProgressionElement e;
  e._name = "Shoot_Target";
  e._targetValue = target;
  e.CurrentValue = current;
  return e;
}

}  // namespace

TEST(ProgressionElement, StateFillAndTarget) {
  struct Case {
    int32_t current, target;
    bool collected;
    float fill;
    const char* targetText;
  };
  const Case cases[] = {
      {7, 5, true, 1.4f, "5/5"},
      {4, 5, false, 0.8f, "4/5"},
      {5, 5, true, 1.0f, "5/5"},
      {0, 5, false, 0.0f, "0/5"},
      {12, 0, false, 0.0f, "0/0"},  // no target: never collected, empty bar
      {0, 0, false, 0.0f, "0/0"},
      {-3, 5, false, -0.6f, "-3/5"},
      {INT32_MIN, -1, true, 2147483648.0f, "-2147483648/-1"},  // the quotient would not fit in 32 bits
  };
  for (const Case& c : cases) {
    const ProgressionElement e = Element(c.current, c.target);
    SCOPED_TRACE(testing::Message() << c.current << " of " << c.target);
    EXPECT_EQ(e.State(), c.collected);
    // The tolerance grows with the expected fill. Up to 1 it stays at 1e-6, while for 2147483648
    // it is about 2147, because a float that large cannot be held to a millionth.
    EXPECT_NEAR(e.FillAmount(), c.fill, 1e-6f * std::max(1.0f, std::abs(c.fill)));
    EXPECT_EQ(e.Target(), c.targetText);
  }
}

TEST(ProgressionElement, TitlePutsTheTargetRightAfterTheFirstHalf) {
  ProgressionElement e = Element(0, 10);
  e._firstTitle = "Hit ";
  e._secondTitle = "targets";
  // Title() puts a space only after the number, so the first half must bring its own: "Hit " +
  // "10" + " " + "targets".
  EXPECT_EQ(e.Title(), "Hit 10 targets");
  e._firstTitle = "A";
  e._secondTitle = "B";
  EXPECT_EQ(e.Title(), "A10 B");
  e.CustomTarget = true;
  // CustomTarget drops the number but keeps that space.
  EXPECT_EQ(e.Title(), "A B");
}
