/*
 * Checks the engine's vector, rotation, number and rectangle helpers against worked values, mostly
 * from tables of cases run in a loop. Rounded results are compared within a tolerance; exact
 * equality is kept for results that must land on a value, such as a reached target or the zero
 * vector. Rotations are judged by the angle between them or by where they send an axis, because a
 * quaternion and its negative are the same turn. Many cases sit on a threshold or at a degenerate
 * input, where a small change in a helper would show first.
 */
#include "engine/math.h"

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "expect_near.h"

namespace engine::math {
namespace {

// The axes of the left-handed system used here: +x right, +y up, +z forward.
const Vec3 kRight(1, 0, 0);
const Vec3 kUp(0, 1, 0);
const Vec3 kForward(0, 0, 1);

// Difference of two angles in degrees, across the 0/360 seam.
float AngleGap(float a, float b) {
  // 359.999 and 0.001 differ by 359.998 as numbers but by 0.002 as angles. The remainder drops
  // whole turns, and the shorter way round is then taken.
  const float d = std::fmod(std::abs(a - b), 360.0f);
  return std::min(d, 360.0f - d);
}

// --- vectors ---

TEST(MathVectors, ApproximatelyComparesTheSquaredDistanceWithOneTenBillionth) {
  // The limit of 1e-10 on the squared distance means a gap of about 1e-5 between the points. The
  // cases lie on both sides of it.
  EXPECT_TRUE(Approximately(Vec3(1, 2, 3), Vec3(1, 2, 3)));
  EXPECT_TRUE(Approximately(Vec3(1, 2, 3), Vec3(1, 2, 3.000005f)));  // squared gap 2.5e-11
  EXPECT_FALSE(Approximately(Vec3(1, 2, 3), Vec3(1, 2, 3.00002f)));  // squared gap 4e-10
  EXPECT_TRUE(Approximately(Vec2(0, 0), Vec2(5e-6f, 0)));
  EXPECT_FALSE(Approximately(Vec2(0, 0), Vec2(1e-5f, 1e-5f)));  // squared gap 2e-10
}

// Very short vectors have no dependable direction, so they become zero instead of being divided by
// a tiny length. A length of 1e-5 still counts as too short; 2e-5 gives a full unit vector.
TEST(MathVectors, NormalizeGivesZeroAtOrBelowOneHundredThousandth) {
  ExpectNear(Normalize(Vec3(3, 4, 0)), Vec3(0.6f, 0.8f, 0), 1e-6f);
  ExpectNear(Normalize(Vec3(0, 0, 2e-5f)), kForward, 1e-6f);
  EXPECT_EQ(Normalize(Vec3(0, 0, 1e-5f)), Vec3(0));
  EXPECT_EQ(Normalize(Vec3(0)), Vec3(0));
  EXPECT_NEAR(Normalize(Vec2(-5, 12)).y, 12.0f / 13.0f, 1e-6f);
  EXPECT_EQ(Normalize(Vec2(1e-6f, 0)), Vec2(0));
}

// Without special care a zero vector would lead to 0/0, and rounding could push a cosine past 1,
// where acos gives NaN. The cases place the cut-off for the product of the two lengths between
// 1e-16 and 1e-14.
TEST(MathVectors, AngleInDegreesIsZeroForDegenerateVectorsAndNeverNan) {
  struct Case {
    Vec3 from, to;
    float degrees;
  };
  const std::vector<Case> cases = {
      {kRight, kUp, 90},
      {kRight, -kRight, 180},
      {kRight, Vec3(1, 1, 0), 45},
      {Vec3(0, 0, 5), Vec3(0, 3, 3), 45},
      {Vec3(0.1f, 0.2f, 0.3f), Vec3(0.3f, 0.6f, 0.9f), 0},  // parallel: the dot must be clamped
      {Vec3(0), kUp, 0},
      {Vec3(1e-8f, 0, 0), Vec3(0, 1e-8f, 0), 0},   // product of lengths 1e-16: degenerate
      {Vec3(1e-7f, 0, 0), Vec3(0, 1e-7f, 0), 90},  // product 1e-14: still a real angle
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from.x << "," << c.from.y << "," << c.from.z << " -> " << c.to.x << ","
                                    << c.to.y << "," << c.to.z);
    const float angle = Angle(c.from, c.to);
    EXPECT_FALSE(std::isnan(angle));
    EXPECT_NEAR(angle, c.degrees, 1e-3f);
  }
}

TEST(MathVectors, MoveTowardsStepsByMaxDeltaAndLandsExactlyOnTheTarget) {
  ExpectNear(MoveTowards(Vec3(0), Vec3(10, 0, 0), 3), Vec3(3, 0, 0), 1e-6f);
  // The gap of 0.5 is smaller than the step of 3, so the result is the target and does not
  // overshoot.
  EXPECT_EQ(MoveTowards(Vec3(1, 1, 1), Vec3(1.5f, 1, 1), 3), Vec3(1.5f, 1, 1));
  EXPECT_FLOAT_EQ(MoveTowards(0.0f, 1.0f, 0.3f), 0.3f);
  EXPECT_FLOAT_EQ(MoveTowards(1.0f, -1.0f, 0.5f), 0.5f);
  EXPECT_EQ(MoveTowards(1.0f, 0.0f, 5.0f), 0.0f);

  // Step by step the distance only shrinks, and the last step lands on the target exactly.
  const Vec3 target(0.3f, -7, 2.9f);
  Vec3 v(5, 5, 5);
  float distance = glm::length(target - v);
  // The start is about 13.06 away, so 19 steps of 0.7 are enough. The limit of 100 keeps a step
  // that never arrives from looping for ever.
  for (int i = 0; i < 100 && v != target; ++i) {
    v = MoveTowards(v, target, 0.7f);
    const float next = glm::length(target - v);
    EXPECT_LE(next, distance);
    distance = next;
  }
  // Exact on purpose: callers can wait for arrival with ==, which works only if the last step
  // returns the target itself.
  EXPECT_EQ(v, target);

  float f = -3;
  for (int i = 0; i < 100 && f != 2.2f; ++i) {
    f = MoveTowards(f, 2.2f, 0.45f);
    // The value rises from below, so anything above 2.2 would be an overshoot. The distance of 5.2
    // takes 12 steps of 0.45.
    EXPECT_LE(f, 2.2f);
  }
  EXPECT_EQ(f, 2.2f);
}

TEST(MathVectors, LerpClampsTAndLerpUnclampedExtrapolates) {
  struct Case {
    float t, clamped, unclamped;
  };
  // At t = -1 the free form gives 10 + 10 * -1 = 0 and at t = 2 it gives 30, while the clamped
  // form stops at the ends, 10 and 20.
  const std::vector<Case> cases = {{0.25f, 12.5f, 12.5f}, {-1, 10, 0}, {2, 20, 30}, {1, 20, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    EXPECT_FLOAT_EQ(Lerp(10.0f, 20.0f, c.t), c.clamped);
    EXPECT_FLOAT_EQ(LerpUnclamped(10.0f, 20.0f, c.t), c.unclamped);
    ExpectNear(Lerp(Vec3(10, 0, 0), Vec3(20, 0, 0), c.t), Vec3(c.clamped, 0, 0), 1e-5f);
    ExpectNear(LerpUnclamped(Vec3(10, 0, 0), Vec3(20, 0, 0), c.t), Vec3(c.unclamped, 0, 0), 1e-5f);
  }
  const Color mid = Lerp(Color(0, 0, 0, 0), Color(1, 0.5f, 0.25f, 1), 0.5f);
  EXPECT_FLOAT_EQ(mid.r, 0.5f);
  EXPECT_FLOAT_EQ(mid.g, 0.25f);
  EXPECT_FLOAT_EQ(mid.b, 0.125f);
  EXPECT_FLOAT_EQ(mid.a, 0.5f);
  // Clamping holds for colours too: t = 3 gives the end colour, not channels above 1.
  EXPECT_EQ(Lerp(Color::Black(), Color::White(), 3), Color::White());
}

TEST(MathVectors, InverseLerpAndClamp) {
  EXPECT_FLOAT_EQ(InverseLerp(10, 20, 15), 0.5f);
  // The range may run downwards: (12.5 - 20) / (10 - 20) = 0.75.
  EXPECT_FLOAT_EQ(InverseLerp(20, 10, 12.5f), 0.75f);
  EXPECT_FLOAT_EQ(InverseLerp(10, 20, 25), 1);
  EXPECT_FLOAT_EQ(InverseLerp(10, 20, 5), 0);
  // An empty range would divide by zero; the answer is fixed at 0, even for a value outside it.
  EXPECT_FLOAT_EQ(InverseLerp(3, 3, 7), 0);
  EXPECT_FLOAT_EQ(Clamp(5.0f, 0.0f, 2.0f), 2);
  EXPECT_FLOAT_EQ(Clamp(-5.0f, 0.0f, 2.0f), 0);
  EXPECT_FLOAT_EQ(Clamp01(0.3f), 0.3f);
  EXPECT_EQ(Clamp(7, 1, 6), 6);
  EXPECT_EQ(Clamp(-7, 1, 6), 1);
}

// The vectors are a quarter turn apart with lengths 2 and 4. Direction and length are blended
// separately, so t = 0.5 gives 45 degrees at length 3, where a straight blend would cut the corner
// and come out shorter.
TEST(MathVectors, SlerpTurnsTheDirectionEvenlyAndBlendsTheLength) {
  const Vec3 a(2, 0, 0);
  const Vec3 b(0, 4, 0);
  for (float t : {0.0f, 0.2f, 0.5f, 0.9f, 1.0f}) {
    SCOPED_TRACE(t);
    const Vec3 v = Slerp(a, b, t);
    EXPECT_NEAR(Angle(a, v), 90 * t, 1e-3f);
    EXPECT_NEAR(Angle(v, b), 90 * (1 - t), 1e-3f);
    EXPECT_NEAR(glm::length(v), 2 + 2 * t, 1e-5f);
    // Both ends lie in the plane z = 0, and the turn must not leave it.
    EXPECT_NEAR(v.z, 0, 1e-6f);
  }
  ExpectNear(Slerp(a, b, 1.5f), b, 1e-5f);
  ExpectNear(Slerp(a, b, -1), a, 1e-5f);
  // Unclamped keeps turning: half past the end of a quarter turn, at length 5.
  ExpectNear(SlerpUnclamped(a, b, 1.5f), 5.0f * glm::normalize(Vec3(-1, 1, 0)), 1e-4f);
}

TEST(MathVectors, SlerpOfOppositeOrDegenerateVectorsStaysFinite) {
  // Opposite vectors don't say which way to turn, so a side has to be chosen: for these two pairs
  // the halfway point is up.
  ExpectNear(Slerp(kRight, -kRight, 0.5f), kUp, 1e-5f);
  ExpectNear(Slerp(kForward, -kForward, 0.5f), kUp, 1e-5f);
  // Up can't be that side for a turn that starts along it. Any direction square to y will do, so
  // only the length and the y part are checked.
  const Vec3 alongY = Slerp(kUp, -kUp, 0.5f);
  EXPECT_NEAR(glm::length(alongY), 1, 1e-5f);
  EXPECT_NEAR(alongY.y, 0, 1e-5f);
  // Parallel vectors have no angle between them, and the sine a slerp divides by is zero. What
  // remains is the blend of lengths, 1 and 3 giving 2.
  ExpectNear(Slerp(kRight, kRight * 3.0f, 0.5f), Vec3(2, 0, 0), 1e-5f);
  // A zero vector has no direction of its own, so the result takes the other one's, at length 0.25
  // * 4 = 1.
  ExpectNear(Slerp(Vec3(0), Vec3(0, 0, 4), 0.25f), Vec3(0, 0, 1), 1e-5f);
}

// --- rotations ---

TEST(MathRotations, EulerAxesFollowTheLeftHandedConventions) {
  struct Case {
    Vec3 euler, input, output;
  };
  const std::vector<Case> cases = {
      {{0, 90, 0}, kForward, kRight},  // yaw turns forward towards +x
      {{90, 0, 0}, kForward, -kUp},    // pitch looks down
      {{0, 0, 90}, kRight, kUp},       // roll turns +x towards +y
      {{-30, 0, 0}, kForward, Vec3(0, 0.5f, std::sqrt(0.75f))},
      // Order: roll first, then pitch, then yaw.
      {{90, 0, 90}, kRight, kForward},  // roll: x -> y, pitch: y -> z
      {{0, 90, 90}, kRight, kUp},       // roll: x -> y, yaw keeps y
      {{90, 90, 0}, kUp, kRight},       // pitch: y -> z, yaw: z -> x
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.euler.x << "," << c.euler.y << "," << c.euler.z);
    // The euler angles are in degrees, in the order pitch, yaw, roll about x, y, z.
    ExpectNear(FromEuler(c.euler) * c.input, c.output, 1e-6f);
  }
}

TEST(MathRotations, ToEulerReadsBackAnglesInZeroTo360) {
  struct Case {
    Vec3 euler, expected;
  };
  const std::vector<Case> cases = {
      {{0, 0, 0}, {0, 0, 0}},
      {{10, 20, 30}, {10, 20, 30}},
      {{-10, 0, 0}, {350, 0, 0}},
      {{0, -10, 0}, {0, 350, 0}},
      {{0, 0, -10}, {0, 0, 350}},
      {{0, 359.5f, 0}, {0, 359.5f, 0}},
      {{359.5f, 359.5f, 359.5f}, {359.5f, 359.5f, 359.5f}},
      {{30, -45, 370}, {30, 315, 10}},
      {{-89.5f, 120, -170}, {270.5f, 120, 190}},
      {{100, 0, 0}, {80, 180, 180}},  // past straight down, read back the other way round
      {{90, 30, 0}, {90, 30, 0}},     // straight down: yaw and roll share an axis, all in yaw
      {{90, 30, 20}, {90, 10, 0}},
      {{-90, 30, 20}, {270, 50, 0}},
      {{270, 0, 45}, {270, 45, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.euler.x << "," << c.euler.y << "," << c.euler.z);
    // The angles read back may differ from those put in, since several triples name one rotation.
    // At pitch 90 only yaw minus roll matters, so 30 and 20 become 10 and 0; at -90 it is their
    // sum, 50.
    const Vec3 back = ToEuler(FromEuler(c.euler));
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(back[i], 0);
      EXPECT_LT(back[i], 360);
      // Compared across the seam: a 0 read back as 359.9999 is right, though far off as a plain
      // number.
      EXPECT_LT(AngleGap(back[i], c.expected[i]), 2e-3f) << "axis " << i << " read " << back[i];
    }
  }
}

TEST(MathRotations, FromEulerOfToEulerReproducesTheRotation) {
  // Crowded around -90 and 90, where yaw and roll merge and the formula for the general case loses
  // precision. Values past 90 come back as another triple.
  std::vector<float> pitches = {-90, -89.9999f, -89.99f, -60, -1e-4f, 0, 0.5f, 45, 89.99f, 89.9999f, 90, 135, 180};
  int checked = 0;
  for (float x : pitches) {
    for (float y = -180; y <= 360; y += 37.5f) {
      for (float z = -170; z <= 359.5f; z += 41.25f) {
        const Quat q = FromEuler({x, y, z});
        const Vec3 e = ToEuler(q);
        const Quat back = FromEuler(e);
        // Compares the rotations and not the angles, so a different triple for the same turn
        // passes.
        ASSERT_LT(Angle(q, back), 1e-3f) << x << "," << y << "," << z << " read " << e.x << "," << e.y << "," << e.z;
        ++checked;
      }
    }
  }
  // The loops cover 13 pitches, 15 yaws and 13 rolls, 2535 in all. This fails if a changed range
  // leaves them nearly empty.
  EXPECT_GT(checked, 1000);
}

TEST(MathRotations, Repeat360WrapsIntoZeroTo360) {
  struct Case {
    float in, out;
  };
  const std::vector<Case> cases = {{0, 0},    {-10, 350},  {360, 0},       {720.5f, 0.5f}, {359.5f, 359.5f},
                                   {-360, 0}, {-370, 350}, {1e-3f, 1e-3f}, {-1e-6f, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    const float r = Repeat360(c.in);
    EXPECT_GE(r, 0);
    // 360 itself is excluded, which -1e-6 puts to the test: floats near 360 are about 3e-5 apart,
    // so adding 360 rounds to exactly 360 and has to become 0.
    EXPECT_LT(r, 360);
    EXPECT_NEAR(r, c.out, 1e-4f);
  }
}

TEST(MathRotations, LookRotationTurnsPlusZToForwardWithUpOnTop) {
  // With no second argument, up is +y.
  EXPECT_LT(Angle(LookRotation(kRight), FromEuler({0, 90, 0})), 1e-3f);
  EXPECT_LT(Angle(LookRotation(-kUp), FromEuler({90, 0, 0})), 1e-3f);  // up along forward: shortest turn
  EXPECT_LT(Angle(LookRotation(kUp), FromEuler({-90, 0, 0})), 1e-3f);

  const Quat q = FromEuler({30, 40, 50});
  // Neither vector has unit length here; only their directions may count.
  EXPECT_LT(Angle(LookRotation(q * kForward * 3.0f, q * kUp * 0.5f), q), 1e-3f);

  // Up not square to forward: +y ends up as the part of up square to forward.
  const Quat tilted = LookRotation(kForward, Vec3(1, 1, 0));
  ExpectNear(tilted * kForward, kForward, 1e-6f);
  ExpectNear(tilted * kUp, glm::normalize(Vec3(1, 1, 0)), 1e-6f);

  const Quat identity(1, 0, 0, 0);
  // No direction to look in gives the rotation that turns nothing, exactly. Quat takes w first, so
  // (1, 0, 0, 0) is that identity.
  EXPECT_EQ(LookRotation(Vec3(0)), identity);
}

TEST(MathRotations, AngleAxisAndAngleBetweenRotations) {
  // The axis is normalized first: a length of 5 must not distort the turn. A zero axis, in the
  // next check, gives the identity.
  ExpectNear(AngleAxis(90, Vec3(0, 5, 0)) * kForward, kRight, 1e-6f);
  EXPECT_EQ(AngleAxis(45, Vec3(0)), Quat(1, 0, 0, 0));
  EXPECT_NEAR(Angle(Quat(1, 0, 0, 0), AngleAxis(30, kUp)), 30, 1e-4f);
  EXPECT_NEAR(Angle(AngleAxis(10, kRight), -AngleAxis(70, kRight)), 60, 1e-4f);  // sign of q is no turn
  // The cosine of half this angle differs from 1 by about 4e-9, which a float can't hold. Taking
  // acos of a float dot product would give 0 here and fail.
  EXPECT_NEAR(Angle(Quat(1, 0, 0, 0), AngleAxis(0.01f, kForward)), 0.01f, 1e-5f);
  EXPECT_NEAR(Angle(Quat(1, 0, 0, 0), AngleAxis(180, kForward)), 180, 1e-4f);
}

TEST(MathRotations, QuaternionSlerpTakesTheShortPath) {
  const Quat from(1, 0, 0, 0);
  // Blending straight towards the negated quaternion would go the long way, 270 degrees, and put
  // the middle 135 degrees off instead of 45. Its sign has to be flipped first.
  const Quat to = -AngleAxis(90, kUp);  // same turn as +90 about y, far hemisphere
  const Quat mid = Slerp(from, to, 0.5f);
  EXPECT_NEAR(Angle(from, mid), 45, 1e-3f);
  ExpectNear(mid * kForward, glm::normalize(Vec3(1, 0, 1)), 1e-5f);
  EXPECT_NEAR(glm::length(mid), 1, 1e-6f);
  EXPECT_LT(Angle(Slerp(from, to, 2), to), 1e-3f);
  EXPECT_NEAR(Angle(from, SlerpUnclamped(from, AngleAxis(40, kUp), 1.5f)), 60, 1e-3f);
  // Equal ends make the angle zero, so the usual division by its sine has to be avoided.
  EXPECT_LT(Angle(Slerp(to, to, 0.3f), to), 1e-3f);
}

// --- numbers ---

TEST(MathNumbers, CeilFloorAndRoundToInt) {
  // Halves round to the even neighbour, so 2.5 gives 2 but 3.5 gives 4, and the same holds below
  // zero. Floor and ceil go by direction, not towards zero: -1.5 gives -2 and -1.
  struct Case {
    float v;
    int ceil, floor, round;
  };
  const std::vector<Case> cases = {
      {0.5f, 1, 0, 0},    {1.5f, 2, 1, 2},     {2.5f, 3, 2, 2},     {3.5f, 4, 3, 4},
      {-0.5f, 0, -1, 0},  {-1.5f, -1, -2, -2}, {-2.5f, -2, -3, -2}, {2.4999f, 3, 2, 2},
      {2.5001f, 3, 2, 3}, {1.0f, 1, 1, 1},     {1.0001f, 2, 1, 1},  {-0.0001f, 0, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v);
    EXPECT_EQ(CeilToInt(c.v), c.ceil);
    EXPECT_EQ(FloorToInt(c.v), c.floor);
    EXPECT_EQ(RoundToInt(c.v), c.round);
    EXPECT_EQ(Round(c.v), static_cast<float>(c.round));
  }
  // Casting a float that doesn't fit into int is undefined in C++, so values out of range stop at
  // the nearest limit and NaN becomes 0.
  EXPECT_EQ(CeilToInt(1e20f), INT_MAX);
  EXPECT_EQ(FloorToInt(-1e20f), INT_MIN);
  EXPECT_EQ(RoundToInt(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST(MathNumbers, ScoreProductsFormedInFloat) {
  struct Case {
    int base;
    float factor;
    int expected;
  };
  // 1.2f is slightly more than 1.2. For 1400 the product rounds up to the next float above 1680,
  // so the ceiling is 1681; for 900 it rounds to exactly 1080. These results depend on float
  // precision.
  const std::vector<Case> cases = {{1400, 1.2f, 1681}, {100, 1.2f, 121}, {900, 1.2f, 1080}, {1000, 1.4f, 1400}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.base << " x " << c.factor);
    // volatile: the product is formed at run time, as in the game, not folded by the compiler.
    volatile float factor = c.factor;
    // Both operands are float, so the product is rounded to float. In double, 900 would keep its
    // small excess and give 1081.
    const float product = static_cast<float>(c.base) * factor;
    EXPECT_EQ(CeilToInt(product), c.expected);
  }
  // The same literals as the game writes them.
  EXPECT_EQ(CeilToInt(1400 * 1.2f), 1681);
  EXPECT_EQ(CeilToInt(100 * 1.2f), 121);
  EXPECT_EQ(CeilToInt(900 * 1.2f), 1080);
  EXPECT_EQ(CeilToInt(1000 * 1.4f), 1400);
}

TEST(MathNumbers, Format2GivesTwoDecimals) {
  struct Case {
    float v;
    const char* text;
  };
  const std::vector<Case> cases = {
      {1.5f, "1.50"},    {0, "0.00"},      {2.345f, "2.35"},  // 2.345f is a hair above 2.345
      {-1.25f, "-1.25"}, {0.125f, "0.12"},                    // exactly half: even
      {0.005f, "0.00"},  {0.999f, "1.00"}, {1234.567f, "1234.57"},
      {-0.001f, "0.00"}, {-0.0f, "0.00"},  {-0.006f, "-0.01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v);
    // The text is rounded from the exact value of the float, so 0.005f, slightly below 0.005,
    // gives 0.00. A negative value that rounds to zero loses its minus sign, while -0.006 keeps
    // it.
    EXPECT_EQ(Format2(c.v), c.text);
  }
}

// --- rectangles ---

TEST(MathRects, OverlapsIsStrictOnBothAxesAndSymmetric) {
  // Position, then size: this one spans x from 0 to 100 and y from 0 to 50. A neighbour starting
  // at x = 100 only touches it, since 100 < 100 is false.
  const Rect a{0, 0, 100, 50};
  struct Case {
    const char* name;
    Rect b;
    bool overlaps;
  };
  const std::vector<Case> cases = {
      {"overlapping corner", {90, 40, 100, 100}, true},
      {"touching on x", {100, 0, 20, 50}, false},
      {"touching on y", {0, 50, 100, 20}, false},
      {"touching at a corner", {100, 50, 10, 10}, false},
      {"a hair across the x edge", {99.99f, 0, 20, 50}, true},
      {"contained", {10, 10, 20, 20}, true},
      {"containing", {-10, -10, 200, 200}, true},
      {"equal", a, true},
      {"disjoint", {300, 300, 10, 10}, false},
      {"apart on y only", {10, -30, 20, 20}, false},
      {"zero size strictly inside", {50, 25, 0, 0}, true},
      {"zero size on the edge", {100, 25, 0, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(a.Overlaps(c.b), c.overlaps);
    // Asked the other way round as well, so that neither rectangle's edges are treated differently
    // from the other's.
    EXPECT_EQ(c.b.Overlaps(a), c.overlaps);
  }
}

}  // namespace
}  // namespace engine::math
