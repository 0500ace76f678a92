// The tournament stream: the reference generator, the range formulas, and one stream per seed.
#include "tournament_local/pcg32.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

using tournament_local::Pcg32;

namespace {

// 1 - 2^-24: the largest unit value the stream can give.
constexpr float kLargestUnit = 0x0.ffffffp0f;

}  // namespace

// Expected numbers come from a separate reference implementation of pcg32 (seed 42, stream 54),
// not from this code.
TEST(Pcg32, MatchesTheReferenceSequenceForSeed42) {
  Pcg32 random(42);
  const std::vector<uint32_t> expected = {0xa15c02b7u, 0x7b47f409u, 0xba1d3330u, 0x83d2f293u, 0xbfa4784bu, 0xcbed606eu};
  for (uint32_t value : expected) EXPECT_EQ(random.Next32(), value);
}

TEST(Pcg32, UnitValuesAreTheTop24BitsAndRangesFollowTheFormulas) {
  // Exact comparisons: 24-bit fractions and single float operations have one right answer.
  const std::vector<float> units = {0.6303101778030396f, 0.4815666675567627f, 0.727008044719696f,
                                    0.5149375200271606f, 0.748603343963623f,  0.7965908050537109f};
  const std::vector<float> windX = {0.2606203556060791f,  -0.03686666488647461f, 0.4540160894393921f,
                                    0.02987504005432129f, 0.4972066879272461f,   0.5931816101074219f};
  const std::vector<int> index10 = {6, 4, 7, 5, 7, 7};
  const std::vector<int> distance = {78, 74, 81, 75, 82, 83};

  Pcg32 a(42), b(42), c(42), d(42);
  for (size_t i = 0; i < units.size(); ++i) {
    EXPECT_EQ(a.NextUnit(), units[i]) << i;
    EXPECT_EQ(b.Range(-1.0f, 1.0f), windX[i]) << i;
    EXPECT_EQ(c.Range(0, 10), index10[i]) << i;
    EXPECT_EQ(d.Range(60, 90), distance[i]) << i;
  }
}

TEST(Pcg32, IntegerRangeEnds) {
  struct Case {
    float v;
    int min, max, expected;
  };
  const Case cases[] = {
      {0.0f, 5, 9, 5},                               // lowest draw is min
      {kLargestUnit, 0, 3, 2},                       // (0, n) indexes an array of n
      {kLargestUnit, 0, 16777219, 16777217},         // floor of the exact product (float would give 16777218)
      {kLargestUnit, INT_MIN, INT_MAX, 2147483391},  // the span does not overflow
      {0.5f, -4, 4, 0},
      {0.7f, 7, 7, 7},  // an empty range gives min
  };
  for (const Case& c : cases)
    EXPECT_EQ(Pcg32::IntInRange(c.v, c.min, c.max), c.expected) << c.v << " in [" << c.min << ", " << c.max << ")";
}

TEST(Pcg32, FloatRangeStaysBelowMaxForTheLargestUnit) {
  EXPECT_LT(Pcg32::FloatInRange(kLargestUnit, 0.75f, 2.0f), 2.0f);
  EXPECT_EQ(Pcg32::FloatInRange(0.0f, 0.75f, 2.0f), 0.75f);
}

TEST(Pcg32, SameSeedSameNumbersOtherSeedOtherNumbers) {
  Pcg32 first(0x5eed), second(0x5eed), other(0x5eee);
  int differing = 0;
  for (int i = 0; i < 64; ++i) {
    const uint32_t value = first.Next32();
    EXPECT_EQ(second.Next32(), value);
    differing += other.Next32() != value;
  }
  EXPECT_GT(differing, 60);
}
