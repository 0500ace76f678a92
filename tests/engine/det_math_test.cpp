#include "engine/det_math.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/math.h"

namespace engine::dmath {
namespace {

constexpr double kPi = 3.14159265358979323846;
const double kInf = std::numeric_limits<double>::infinity();
const float kInfF = std::numeric_limits<float>::infinity();

// A fixed stream of uniform doubles in [0, 1), the same on every run.
struct Stream {
  uint64_t state = 0x9e3779b97f4a7c15ull;
  double Next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<double>(state >> 11) * 0x1p-53;
  }
};

// |got - reference| in units of the last place of the reference rounded to T.
template <typename T>
double UlpError(T got, long double reference) {
  const T nearest = static_cast<T>(reference);
  if (got == nearest) return 0;  // also when both overflowed to the same infinity
  T ulp = std::nextafter(std::fabs(nearest), std::numeric_limits<T>::infinity()) - std::fabs(nearest);
  if (nearest == 0) ulp = std::numeric_limits<T>::denorm_min();
  return static_cast<double>(std::fabs(static_cast<long double>(got) - reference) / ulp);
}

std::string Short(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// --- accuracy over the ranges the game uses and beyond, against the long double library ---

struct Accuracy {
  std::string name;
  double lo, hi;                                   // arguments drawn uniformly from [lo, hi] (x; y for atan2/pow)
  double lo2, hi2;                                 // the second argument's range, for two-argument functions
  std::function<double(double, double)> asDouble;  // empty when there is no double version
  std::function<float(float, float)> asFloat;
  std::function<long double(long double, long double)> reference;
  double maxDoubleUlp;
};

std::vector<Accuracy> AccuracyTable() {
  auto d1 = [](double (*f)(double)) { return [f](double x, double) { return f(x); }; };
  auto f1 = [](float (*f)(float)) { return [f](float x, float) { return f(x); }; };
  auto l1 = [](long double (*f)(long double)) { return [f](long double x, long double) { return f(x); }; };
  std::vector<Accuracy> rows;
  for (double range : {kPi / 4, 2 * kPi, 720 * kPi / 180, 1e4, 1e6, 1e9, 1e22, 1e300}) {
    rows.push_back({"sin", -range, range, 0, 0, d1(Sin), f1(Sin), l1(sinl), 1});
    rows.push_back({"cos", -range, range, 0, 0, d1(Cos), f1(Cos), l1(cosl), 1});
    rows.push_back({"tan", -range, range, 0, 0, d1(Tan), f1(Tan), l1(tanl), 3});
  }
  rows.push_back({"asin", -1, 1, 0, 0, d1(Asin), f1(Asin), l1(asinl), 3});
  rows.push_back({"asin", 0.99, 1, 0, 0, d1(Asin), f1(Asin), l1(asinl), 3});
  rows.push_back({"acos", -1, 1, 0, 0, d1(Acos), f1(Acos), l1(acosl), 3});
  rows.push_back({"acos", 0.999, 1, 0, 0, d1(Acos), f1(Acos), l1(acosl), 3});
  rows.push_back({"atan", -1, 1, 0, 0, d1(Atan), f1(Atan), l1(atanl), 3});
  rows.push_back({"atan", -1e4, 1e4, 0, 0, d1(Atan), f1(Atan), l1(atanl), 3});
  const auto atan2d = [](double y, double x) { return Atan2(y, x); };
  const auto atan2f = [](float y, float x) { return Atan2(y, x); };
  const auto atan2r = [](long double y, long double x) { return atan2l(y, x); };
  rows.push_back({"atan2", -1, 1, -1, 1, atan2d, atan2f, atan2r, 3});
  rows.push_back({"atan2", -1e3, 1e3, -1e-3, 1e-3, atan2d, atan2f, atan2r, 3});
  rows.push_back({"exp", -20, 20, 0, 0, d1(Exp), f1(Exp), l1(expl), 1});
  rows.push_back({"exp", -745, 709, 0, 0, d1(Exp), f1(Exp), l1(expl), 1});
  rows.push_back({"log", 1e-6, 1e3, 0, 0, d1(Log), f1(Log), l1(logl), 1});
  rows.push_back({"log", 0.9, 1.1, 0, 0, d1(Log), f1(Log), l1(logl), 1});
  rows.push_back({"log", 1e-300, 1e300, 0, 0, d1(Log), {}, l1(logl), 1});
  rows.push_back({"exp2", -30, 30, 0, 0, {}, f1(Exp2), l1(exp2l), 0});
  rows.push_back({"log2", 1e-3, 1e3, 0, 0, {}, f1(Log2), l1(log2l), 0});
  rows.push_back({"cbrt", -1e6, 1e6, 0, 0, {}, f1(Cbrt), l1(cbrtl), 0});
  rows.push_back({"cbrt", 0, 1, 0, 0, {}, f1(Cbrt), l1(cbrtl), 0});
  rows.push_back({"pow",
                  1e-3,
                  100,
                  -4,
                  4,
                  {},
                  [](float b, float e) { return Pow(b, e); },
                  [](long double b, long double e) { return powl(b, e); },
                  0});
  return rows;
}

TEST(DetMath, FloatResultsAreWithinOneUlpAndDoublesWithinTheirBound) {
  // The long double reference has 11 bits more than a double; without them the double figures
  // cannot be judged (the float ones still can).
  const bool judgeDoubles = LDBL_MANT_DIG >= 64;
  for (const Accuracy& row : AccuracyTable()) {
    Stream stream;
    double worstFloat = 0, worstDouble = 0;
    for (int i = 0; i < 20000; ++i) {
      const double x = row.lo + (row.hi - row.lo) * stream.Next();
      const double y = row.lo2 + (row.hi2 - row.lo2) * stream.Next();
      if (row.asFloat) {
        const float xf = static_cast<float>(x), yf = static_cast<float>(y);
        worstFloat = std::max(worstFloat, UlpError(row.asFloat(xf, yf), row.reference(xf, yf)));
      }
      if (row.asDouble && judgeDoubles)
        worstDouble = std::max(worstDouble, UlpError(row.asDouble(x, y), row.reference(x, y)));
    }
    const std::string where = row.name + " on [" + Short(row.lo) + ", " + Short(row.hi) + "]";
    EXPECT_LE(worstFloat, 1.0) << where;
    if (row.asDouble && judgeDoubles) {
      EXPECT_LE(worstDouble, row.maxDoubleUlp) << where;
    }
  }
}

TEST(DetMath, LargeArgumentsAreReducedExactly) {
  // sin(1e22) needs pi to about 130 bits; a reduction with pi rounded to a double gets it wrong
  // from the first digit.
  EXPECT_DOUBLE_EQ(Sin(1e22), -0.8522008497671888);
  // Near multiples of pi/2 the reduced argument is tiny: all its bits must still be right.
  for (double x : {1.0e6 * kPi, 355.0, 103993.0, 0x1p1023, 6381956970095103.0 * 0x1p797}) {
    EXPECT_LE(UlpError(Sin(x), sinl(x)), 1.0) << x;
    EXPECT_LE(UlpError(Cos(x), cosl(x)), 1.0) << x;
  }
}

// --- the C functions' special values ---

struct Special {
  const char* call;
  double got;
  double want;
};

TEST(DetMath, SpecialValuesFollowTheCFunctions) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<Special> cases = {
      {"Sin(-0)", Sin(-0.0), -0.0},
      {"Sin(1e-300)", Sin(1e-300), 1e-300},
      {"Cos(-0)", Cos(-0.0), 1},
      {"Tan(-0)", Tan(-0.0), -0.0},
      {"Atan2(+0, +0)", Atan2(0.0, 0.0), 0.0},
      {"Atan2(-0, +0)", Atan2(-0.0, 0.0), -0.0},
      {"Atan2(+0, -0)", Atan2(0.0, -0.0), kPi},
      {"Atan2(-0, -0)", Atan2(-0.0, -0.0), -kPi},
      {"Atan2(1, 0)", Atan2(1.0, 0.0), kPi / 2},
      {"Atan2(-1, -0)", Atan2(-1.0, -0.0), -kPi / 2},
      {"Atan2(1, -inf)", Atan2(1.0, -kInf), kPi},
      {"Atan2(inf, inf)", Atan2(kInf, kInf), kPi / 4},
      {"Atan2(-inf, -inf)", Atan2(-kInf, -kInf), -3 * kPi / 4},
      {"Atan(inf)", Atan(kInf), kPi / 2},
      {"Asin(1)", Asin(1.0), kPi / 2},
      {"Asin(-0)", Asin(-0.0), -0.0},
      {"Acos(-1)", Acos(-1.0), kPi},
      {"Acos(1)", Acos(1.0), 0},
      {"Exp(0)", Exp(0.0), 1},
      {"Exp(-inf)", Exp(-kInf), 0},
      {"Exp(inf)", Exp(kInf), kInf},
      {"Exp(710)", Exp(710.0), kInf},
      {"Exp(-746)", Exp(-746.0), 0},
      {"Exp(-745)", Exp(-745.0), 4.9406564584124654e-324},
      {"Log(1)", Log(1.0), 0},
      {"Log(0)", Log(0.0), -kInf},
      {"Log(inf)", Log(kInf), kInf},
      {"Exp2(-3)", Exp2(-3.0f), 0.125},
      {"Exp2(20)", Exp2(20.0f), 1048576},
      {"Log2(1024)", Log2(1024.0f), 10},
      {"Log2(2^-20)", Log2(0x1p-20f), -20},
      {"Pow(2, 10)", Pow(2.0f, 10.0f), 1024},
      {"Pow(-2, 3)", Pow(-2.0f, 3.0f), -8},
      {"Pow(-2, 2)", Pow(-2.0f, 2.0f), 4},
      {"Pow(4, 0.5)", Pow(4.0f, 0.5f), 2},
      {"Pow(nan, 0)", Pow(std::numeric_limits<float>::quiet_NaN(), 0.0f), 1},
      {"Pow(1, nan)", Pow(1.0f, std::numeric_limits<float>::quiet_NaN()), 1},
      {"Pow(0, -1)", Pow(0.0f, -1.0f), kInf},
      {"Pow(-0, -1)", Pow(-0.0f, -1.0f), -kInf},
      {"Pow(-0, 3)", Pow(-0.0f, 3.0f), -0.0},
      {"Pow(-0, 2)", Pow(-0.0f, 2.0f), 0.0},
      {"Pow(-1, inf)", Pow(-1.0f, kInfF), 1},
      {"Pow(0.5, inf)", Pow(0.5f, kInfF), 0},
      {"Pow(0.5, -inf)", Pow(0.5f, -kInfF), kInf},
      {"Pow(-inf, 3)", Pow(-kInfF, 3.0f), -kInf},
      {"Pow(-inf, -3)", Pow(-kInfF, -3.0f), -0.0},
      {"Cbrt(-27)", Cbrt(-27.0f), -3},
      {"Cbrt(8)", Cbrt(8.0f), 2},
      {"Cbrt(-0)", Cbrt(-0.0f), -0.0},
  };
  EXPECT_LE(UlpError(Log(4.9406564584124654e-324), logl(4.9406564584124654e-324L)), 1.0);
  EXPECT_LE(UlpError(Log(0x1p-1050), logl(0x1p-1050L)), 1.0);
  for (const Special& c : cases)
    EXPECT_TRUE(SameBits(c.got, c.want)) << c.call << " = " << c.got << ", want " << c.want;
  // NaN in, NaN out; NaN outside the domain.
  for (double v :
       {Sin(nan), Cos(kInf), Tan(-kInf), Atan2(nan, 1.0), Asin(1.0000001), Acos(-2.0), Exp(nan), Log(-1.0),
        static_cast<double>(Pow(-2.0f, 0.5f)), static_cast<double>(Cbrt(std::numeric_limits<float>::quiet_NaN()))})
    EXPECT_TRUE(std::isnan(v));
}

TEST(DetMath, FloatVersionsRoundTheDoubleResultOnce) {
  // The float functions are the double ones rounded: the contract that keeps them within 1 ulp.
  Stream stream;
  for (int i = 0; i < 2000; ++i) {
    const float x = static_cast<float>((stream.Next() * 2 - 1) * 10);
    const float y = static_cast<float>(stream.Next() * 2 - 1);
    EXPECT_TRUE(SameBits(Sin(x), static_cast<float>(Sin(static_cast<double>(x)))));
    EXPECT_TRUE(SameBits(Cos(x), static_cast<float>(Cos(static_cast<double>(x)))));
    EXPECT_TRUE(SameBits(Tan(x), static_cast<float>(Tan(static_cast<double>(x)))));
    EXPECT_TRUE(SameBits(Atan2(y, x), static_cast<float>(Atan2(static_cast<double>(y), static_cast<double>(x)))));
    EXPECT_TRUE(SameBits(Exp(x), static_cast<float>(Exp(static_cast<double>(x)))));
  }
}

TEST(DetMath, OddAndEvenSymmetriesHoldBitForBit) {
  Stream stream;
  for (int i = 0; i < 5000; ++i) {
    const double x = (stream.Next() * 2 - 1) * 100;
    const double u = stream.Next() * 2 - 1;
    EXPECT_TRUE(SameBits(Sin(-x), -Sin(x))) << x;
    EXPECT_TRUE(SameBits(Cos(-x), Cos(x))) << x;
    EXPECT_TRUE(SameBits(Tan(-x), -Tan(x))) << x;
    EXPECT_TRUE(SameBits(Atan(-x), -Atan(x))) << x;
    EXPECT_TRUE(SameBits(Asin(-u), -Asin(u))) << u;
    EXPECT_TRUE(SameBits(Atan2(-u, x), -Atan2(u, x))) << u << ", " << x;
  }
}

// --- the engine's rotation helpers sit on these ---

TEST(DetMath, RotationHelpersUseTheseFunctions) {
  // A quarter turn about y: cos and sin of 45 degrees, from our functions to the last bit.
  const Quat q = math::AngleAxis(90, Vec3(0, 1, 0));
  EXPECT_TRUE(SameBits(q.w, Cos(90 * math::kDeg2Rad * 0.5f)));
  EXPECT_TRUE(SameBits(q.y, Sin(90 * math::kDeg2Rad * 0.5f)));
  // Euler angles read back through our atan2 on the rotation's exact matrix.
  const Vec3 euler = math::ToEuler(math::FromEuler(Vec3(10, 20, 30)));
  EXPECT_NEAR(euler.x, 10, 1e-4);
  EXPECT_NEAR(euler.y, 20, 1e-4);
  EXPECT_NEAR(euler.z, 30, 1e-4);
  // Looking straight back with no usable up: the half turn, from our sine and cosine of pi/2.
  const Quat back = math::LookRotation(Vec3(0, 0, -1), Vec3(0));
  EXPECT_TRUE(SameBits(back.w, Cos(math::kPi * 0.5f)));
  EXPECT_TRUE(SameBits(back.y, -Sin(math::kPi * 0.5f)));
  EXPECT_LT(glm::length(back * Vec3(0, 0, 1) - Vec3(0, 0, -1)), 1e-6f);
  // The angle between vectors in double: 1e-4 degrees apart reads as such, not as 0.
  const float tiny = 1e-4f * math::kDeg2Rad;
  EXPECT_NEAR(math::Angle(Vec3(0, 0, 1), Vec3(Sin(tiny), 0, Cos(tiny))), 1e-4f, 2e-6f);
}

}  // namespace
}  // namespace engine::dmath
