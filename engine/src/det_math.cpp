#include "engine/det_math.h"

#include <cmath>
#include <cstring>

// Textbook methods only, evaluated with + - * / and sqrt in a fixed order:
// - sin, cos, tan: reduction modulo pi/2 (Cody-Waite with a three-part constant below 1e6, the
//   exact multi-word product with 2/pi above), the rounding error of the reduction carried as a
//   second double into Taylor polynomials on [-pi/4, pi/4];
// - atan2 (and atan, asin, acos through it): reduction to [0, 1], then to within 1/16 of a
//   table point k/8, a Taylor polynomial for the rest;
// - exp: x = k ln2 + r, a Taylor polynomial for e^r, 2^k put into the exponent bits;
// - log: x = 2^e m with m in [sqrt(1/2), sqrt(2)), log m = 2 atanh(s), s = (m - 1) / (m + 1).
// The constants are the nearest doubles to their true values (hex literals, so no decimal
// conversion can move them); split constants are truncated so their products with small integers
// are exact.

namespace engine::dmath {
namespace {

constexpr uint64_t kSignBit = 0x8000000000000000ull;

uint64_t Bits(double x) {
  uint64_t u;
  std::memcpy(&u, &x, sizeof u);
  return u;
}

double FromBits(uint64_t u) {
  double x;
  std::memcpy(&x, &u, sizeof x);
  return x;
}

double Abs(double x) { return FromBits(Bits(x) & ~kSignBit); }
bool SignBit(double x) { return (Bits(x) & kSignBit) != 0; }
double WithSignOf(double magnitude, double sign) {
  return FromBits((Bits(magnitude) & ~kSignBit) | (Bits(sign) & kSignBit));
}
bool IsNan(double x) { return x != x; }

const double kInfinity = FromBits(0x7ff0000000000000ull);
const double kNan = FromBits(0x7ff8000000000000ull);

/// The integer nearest v (ties to even) for |v| < 2^51: adding 1.5 * 2^52 leaves no fraction bits.
double Nearest(double v) {
  constexpr double kShifter = 0x1.8p52;
  return (v + kShifter) - kShifter;
}

/// 2^k for k in [-1022, 1023].
double Pow2(int k) { return FromBits(static_cast<uint64_t>(k + 1023) << 52); }

/// y * 2^k for y in [0.5, 2] and k in [-1076, 1024], with a single rounding.
double Scale(double y, int k) {
  if (k > 1023) return y * Pow2(1023) * Pow2(k - 1023);
  // Through a normal intermediate (exact), so a subnormal result is rounded once.
  if (k < -1022) return y * Pow2(k + 54) * 0x1p-54;
  return y * Pow2(k);
}

// a + b = s + error exactly, whatever their sizes.
double TwoSumError(double a, double b, double s) {
  const double bVirtual = s - a;
  const double aVirtual = s - bVirtual;
  return (a - aVirtual) + (b - bVirtual);
}

// a * b = p + error exactly (Dekker's product; no fused multiply-add needed).
double TwoProductError(double a, double b, double p) {
  constexpr double kSplitter = 134217729.0;  // 2^27 + 1
  const double ca = kSplitter * a;
  const double aHigh = ca - (ca - a);
  const double aLow = a - aHigh;
  const double cb = kSplitter * b;
  const double bHigh = cb - (cb - b);
  const double bLow = b - bHigh;
  return ((aHigh * bHigh - p) + aHigh * bLow + aLow * bHigh) + aLow * bLow;
}

// --- reduction modulo pi/2 ---

constexpr double kPiOver4 = 0x1.921fb54442d18p-1;
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
// pi/2 = kPio2Part1 + kPio2Part2 + kPio2Part3 (+ 2^-122 or so); the first two carry 33 bits, so
// their products with any k below 2^20 are exact.
constexpr double kPio2Part1 = 0x1.921fb54400000p+0;
constexpr double kPio2Part2 = 0x1.0b4611a600000p-34;
constexpr double kPio2Part3 = 0x1.3198a2e037073p-69;
constexpr double kPio2High = 0x1.921fb54442d18p+0;
constexpr double kPio2Low = 0x1.1a62633145c07p-54;
constexpr double kPiHigh = 0x1.921fb54442d18p+1;
constexpr double kPiLow = 0x1.1a62633145c07p-53;
constexpr double kCodyWaiteLimit = 1.0e6;

// 2/pi in 32-bit words: word j holds the bits 32j+1 .. 32j+32 after the binary point. Enough
// words for the largest double.
constexpr uint32_t kTwoOverPiWords[] = {0xa2f9836e, 0x4e441529, 0xfc2757d1, 0xf534ddc0, 0xdb629599, 0x3c439041,
                                        0xfe5163ab, 0xdebbc561, 0xb7246e3a, 0x424dd2e0, 0x06492eea, 0x09d1921c,
                                        0xfe1deb1c, 0xb129a73e, 0xe88235f5, 0x2ebb4484, 0xe99c7026, 0xb45f7e41,
                                        0x3991d639, 0x835339f4, 0x9c845f8b, 0xbdf9283b, 0x1ff897ff, 0xde05980f,
                                        0xef2f118b, 0x5a0a6d1f, 0x6d367ecf, 0x27cb09b7, 0x4f463f66, 0x9e5fea2d,
                                        0x7527bac7, 0xebe5f17b, 0x3d0739f7, 0x8a5292ea, 0x6bfb5fb1, 0x1f8d5d08,
                                        0x56033046, 0xfc7b6bab, 0xf0cfbc20, 0x9af4361d};

/// x = quadrant * pi/2 + high + low, |high + low| <= about pi/4, |low| <= ulp(high).
struct Reduced {
  double high;
  double low;
  int quadrant;  // 0..3
};

Reduced Normalised(double sum, double error, int quadrant) {
  const double high = sum + error;
  return {high, error - (high - sum), quadrant & 3};
}

Reduced ReduceCodyWaite(double x) {
  const double k = Nearest(x * kTwoOverPi);
  const double a = x - k * kPio2Part1;  // exact: x and k * part1 are within a factor of 2
  const double b = k * kPio2Part2;      // exact
  const double c = k * kPio2Part3;
  const double s = a - b;
  const double sError = TwoSumError(a, -b, s);
  const double r = s - c;
  const double rError = TwoSumError(s, -c, r);
  return Normalised(r, sError + rError, static_cast<int>(static_cast<int64_t>(k) & 3));
}

// Bit `position` (0 = least significant) of a little-endian array of 32-bit limbs.
uint64_t BitAt(const uint32_t* limbs, int position) { return (limbs[position / 32] >> (position % 32)) & 1u; }

uint64_t BitsAt(const uint32_t* limbs, int position, int count) {
  uint64_t v = 0;
  for (int i = count - 1; i >= 0; --i) v = (v << 1) | BitAt(limbs, position + i);
  return v;
}

// |x| >= 1e6 (finite): x * 2/pi modulo 4 from the exact product of x's 53-bit integer mantissa
// with the 256 bits of 2/pi that reach the two bits above the binary point and at least 220 below
// it: enough for the doubles that come closest to a multiple of pi/2 (about 2^-61 of a quadrant)
// to keep a full double-double of reduced argument.
Reduced ReduceLarge(double x) {
  constexpr int kWords = 8;
  const uint64_t bits = Bits(x);
  const uint64_t mantissa = (bits & 0x000fffffffffffffull) | 0x0010000000000000ull;
  const int exponent = static_cast<int>((bits >> 52) & 0x7ff) - 1075;  // x = mantissa * 2^exponent
  // Words before j0 only add multiples of 4 quadrants.
  const int j0 = exponent >= 2 ? (exponent - 2) / 32 : 0;
  uint32_t g[kWords];
  for (int i = 0; i < kWords; ++i) g[i] = kTwoOverPiWords[j0 + kWords - 1 - i];
  const uint32_t m[2] = {static_cast<uint32_t>(mantissa), static_cast<uint32_t>(mantissa >> 32)};
  uint32_t p[kWords + 2] = {};
  for (int i = 0; i < 2; ++i) {
    uint64_t carry = 0;
    for (int j = 0; j < kWords; ++j) {
      const uint64_t t = static_cast<uint64_t>(m[i]) * g[j] + p[i + j] + carry;
      p[i + j] = static_cast<uint32_t>(t);
      carry = t >> 32;
    }
    p[i + kWords] = static_cast<uint32_t>(carry);
  }
  const int point = 32 * (j0 + kWords) - exponent;  // bits of p below the binary point: 223..289
  int quadrant = static_cast<int>(BitsAt(p, point, 2));
  // The fraction in three 53-bit pieces, each exact as a double.
  double first = static_cast<double>(BitsAt(p, point - 53, 53)) * 0x1p-53;
  const double second = static_cast<double>(BitsAt(p, point - 106, 53)) * 0x1p-106;
  const double third = static_cast<double>(BitsAt(p, point - 159, 53)) * 0x1p-159;
  if (first >= 0.5) {
    first -= 1;  // exact
    ++quadrant;
  }
  const double sum = first + second;
  const double fraction = sum + (TwoSumError(first, second, sum) + third);
  const double fractionLow = (TwoSumError(first, second, sum) + third) - (fraction - sum);
  // The fraction of a quadrant times pi/2, in two doubles.
  const double product = fraction * kPio2High;
  const double error = TwoProductError(fraction, kPio2High, product) + (fraction * kPio2Low + fractionLow * kPio2High);
  Reduced r = Normalised(product, error, quadrant);
  if (SignBit(x)) r = {-r.high, -r.low, (4 - r.quadrant) & 3};
  return r;
}

Reduced Reduce(double x) {
  if (Abs(x) <= kPiOver4) return {x, 0, 0};
  if (Abs(x) < kCodyWaiteLimit) return ReduceCodyWaite(x);
  return ReduceLarge(x);
}

// --- kernels on |x| <= about pi/4, the argument being x + low ---

// Taylor coefficients (-1)^n / (2n + 1)!; the first dropped term is below 2^-60 of the result.
constexpr double kS3 = -0x1.5555555555555p-3;
constexpr double kS5 = 0x1.1111111111111p-7;
constexpr double kS7 = -0x1.a01a01a01a01ap-13;
constexpr double kS9 = 0x1.71de3a556c734p-19;
constexpr double kS11 = -0x1.ae64567f544e4p-26;
constexpr double kS13 = 0x1.6124613a86d09p-33;
constexpr double kS15 = -0x1.ae7f3e733b81fp-41;
constexpr double kS17 = 0x1.952c77030ad4ap-49;
// (-1)^n / (2n)! from n = 2.
constexpr double kC4 = 0x1.5555555555555p-5;
constexpr double kC6 = -0x1.6c16c16c16c17p-10;
constexpr double kC8 = 0x1.a01a01a01a01ap-16;
constexpr double kC10 = -0x1.27e4fb7789f5cp-22;
constexpr double kC12 = 0x1.1eed8eff8d898p-29;
constexpr double kC14 = -0x1.93974a8c07c9dp-37;
constexpr double kC16 = 0x1.ae7f3e733b81fp-45;
constexpr double kC18 = -0x1.6827863b97d97p-53;

double KernelSin(double x, double low) {
  const double z = x * x;
  const double p = kS3 + z * (kS5 + z * (kS7 + z * (kS9 + z * (kS11 + z * (kS13 + z * (kS15 + z * kS17))))));
  // sin(x + low) = sin x + low cos x.
  return x + (x * z * p + low * (1 - 0.5 * z));
}

double KernelCos(double x, double low) {
  const double z = x * x;
  const double half = 0.5 * z;
  const double w = 1 - half;
  const double q = kC4 + z * (kC6 + z * (kC8 + z * (kC10 + z * (kC12 + z * (kC14 + z * (kC16 + z * kC18))))));
  // (1 - w) - half recovers the rounding of w; cos(x + low) = cos x - low sin x.
  return w + (((1 - w) - half) + (z * z * q - x * low));
}

// --- atan on [0, 1] ---

// atan(k/8) for k = 0..8, each as a high and a low double.
constexpr double kAtanHigh[] = {0,
                                0x1.fd5ba9aac2f6ep-4,
                                0x1.f5b75f92c80ddp-3,
                                0x1.6f61941e4def1p-2,
                                0x1.dac670561bb4fp-2,
                                0x1.1e00babdefeb4p-1,
                                0x1.4978fa3269ee1p-1,
                                0x1.700a7c5784634p-1,
                                0x1.921fb54442d18p-1};
constexpr double kAtanLow[] = {0,
                               -0x1.cd37686760c17p-59,
                               0x1.8ab6e3cf7afbdp-57,
                               -0x1.c63aae6f6e918p-56,
                               0x1.a2b7f222f65e2p-56,
                               -0x1.928df287a668fp-58,
                               0x1.2419a87f2a458p-56,
                               -0x1.8c34d25aadef6p-56,
                               0x1.1a62633145c07p-55};

// atan(t) for t in [0, 1]: atan t = atan c + atan((t - c) / (1 + t c)) with c the nearest k/8,
// which leaves |u| <= 1/16 for the series u - u^3/3 + u^5/5 - ...
double AtanUnit(double t) {
  const int k = static_cast<int>(Nearest(t * 8));
  const double c = k * 0.125;
  const double u = (t - c) / (1 + t * c);  // t - c is exact
  const double z = u * u;
  const double series =
      z *
      (-1.0 / 3 + z * (1.0 / 5 + z * (-1.0 / 7 + z * (1.0 / 9 + z * (-1.0 / 11 + z * (1.0 / 13 + z * (-1.0 / 15)))))));
  return kAtanHigh[k] + (u + (u * series + kAtanLow[k]));
}

// --- exp and log ---

constexpr double kInvLn2 = 0x1.71547652b82fep+0;
constexpr double kLn2 = 0x1.62e42fefa39efp-1;
// ln 2 = kLn2High + kLn2Low; the high part carries 32 bits, exact times any exponent.
constexpr double kLn2High = 0x1.62e42fee00000p-1;
constexpr double kLn2Low = 0x1.a39ef35793c76p-33;
constexpr double kExpOverflow = 0x1.62e42fefa39efp+9;    // ln(2^1024), just above the largest finite
constexpr double kExpUnderflow = -0x1.74910d52d3052p+9;  // ln(2^-1075), below it everything is 0
constexpr double kSqrt2 = 0x1.6a09e667f3bcdp+0;

}  // namespace

// ---------------------------------------------------------------- double

double Sin(double x) {
  if (IsNan(x) || Abs(x) == kInfinity) return kNan;
  if (Abs(x) < 0x1p-26) return x;  // sin x = x to the last bit, and -0 stays -0
  const Reduced r = Reduce(x);
  switch (r.quadrant) {
    case 0: return KernelSin(r.high, r.low);
    case 1: return KernelCos(r.high, r.low);
    case 2: return -KernelSin(r.high, r.low);
    default: return -KernelCos(r.high, r.low);
  }
}

double Cos(double x) {
  if (IsNan(x) || Abs(x) == kInfinity) return kNan;
  if (Abs(x) < 0x1p-27) return 1;
  const Reduced r = Reduce(x);
  switch (r.quadrant) {
    case 0: return KernelCos(r.high, r.low);
    case 1: return -KernelSin(r.high, r.low);
    case 2: return -KernelCos(r.high, r.low);
    default: return KernelSin(r.high, r.low);
  }
}

double Tan(double x) {
  if (IsNan(x) || Abs(x) == kInfinity) return kNan;
  if (Abs(x) < 0x1p-27) return x;
  const Reduced r = Reduce(x);
  const double s = KernelSin(r.high, r.low);
  const double c = KernelCos(r.high, r.low);
  return (r.quadrant & 1) ? -c / s : s / c;
}

double Atan2(double y, double x) {
  if (IsNan(x) || IsNan(y)) return x + y;
  const double ay = Abs(y);
  const double ax = Abs(x);
  double angle;  // of (|x|, |y|), in [0, pi/2]
  if (ay == kInfinity && ax == kInfinity) {
    angle = kPiOver4;
  } else if (ay == 0 && ax == 0) {
    angle = 0;
  } else if (ay <= ax) {
    angle = AtanUnit(ay / ax);
  } else {
    angle = kPio2High - (AtanUnit(ax / ay) - kPio2Low);
  }
  // Left half-plane; x = -0 counts only on the y = 0 axis (atan2(+-0, -0) = +-pi).
  if (x < 0 || (x == 0 && ay == 0 && SignBit(x))) angle = kPiHigh - (angle - kPiLow);
  return WithSignOf(angle, y);
}

double Atan(double x) { return Atan2(x, 1.0); }

double Asin(double x) {
  if (IsNan(x)) return x;
  if (Abs(x) > 1) return kNan;
  return Atan2(x, std::sqrt((1 - x) * (1 + x)));
}

double Acos(double x) {
  if (IsNan(x)) return x;
  if (Abs(x) > 1) return kNan;
  return Atan2(std::sqrt((1 - x) * (1 + x)), x);
}

double Exp(double x) {
  if (IsNan(x)) return x;
  if (x > kExpOverflow) return kInfinity;
  if (x < kExpUnderflow) return 0;
  if (Abs(x) < 0x1p-54) return 1 + x;
  const double k = Nearest(x * kInvLn2);
  const double high = x - k * kLn2High;  // exact
  const double low = k * kLn2Low;
  const double r = high - low;
  const double rError = (high - r) - low;
  // e^r - 1 - r, Taylor to r^13 (|r| <= ln2 / 2: the first dropped term is below 2^-57).
  const double p =
      r * r *
      (0.5 +
       r * (0x1.5555555555555p-3 +
            r * (0x1.5555555555555p-5 +
                 r * (0x1.1111111111111p-7 +
                      r * (0x1.6c16c16c16c17p-10 +
                           r * (0x1.a01a01a01a01ap-13 +
                                r * (0x1.a01a01a01a01ap-16 +
                                     r * (0x1.71de3a556c734p-19 +
                                          r * (0x1.27e4fb7789f5cp-22 +
                                               r * (0x1.ae64567f544e4p-26 +
                                                    r * (0x1.1eed8eff8d898p-29 + r * 0x1.6124613a86d09p-33)))))))))));
  const double y = 1 + (r + (p + rError));
  return Scale(y, static_cast<int>(k));
}

double Log(double x) {
  if (IsNan(x)) return x;
  if (x < 0) return kNan;
  if (x == 0) return -kInfinity;
  if (x == kInfinity) return x;
  int e = 0;
  if (x < 0x1p-1022) {  // subnormal: make it normal first
    x *= 0x1p54;
    e = -54;
  }
  const uint64_t bits = Bits(x);
  e += static_cast<int>(bits >> 52) - 1023;
  double m = FromBits((bits & 0x000fffffffffffffull) | 0x3ff0000000000000ull);  // [1, 2)
  if (m > kSqrt2) {
    m *= 0.5;
    ++e;
  }
  const double f = m - 1;  // exact
  const double de = e;
  if (f == 0) return de * kLn2High + de * kLn2Low;
  const double s = f / (2 + f);
  const double z = s * s;
  // log(1 + f) = f - f^2/2 + s (f^2/2 + R), R = 2 s^2/3 + 2 s^4/5 + ... (|s| <= 0.172).
  const double big =
      z * (0x1.5555555555555p-1 +
           z * (0x1.999999999999ap-2 +
                z * (0x1.2492492492492p-2 +
                     z * (0x1.c71c71c71c71cp-3 +
                          z * (0x1.745d1745d1746p-3 +
                               z * (0x1.3b13b13b13b14p-3 +
                                    z * (0x1.1111111111111p-3 +
                                         z * (0x1.e1e1e1e1e1e1ep-4 +
                                              z * (0x1.af286bca1af28p-4 +
                                                   z * (0x1.8618618618618p-4 + z * 0x1.642c8590b2164p-4))))))))));
  const double half = 0.5 * f * f;
  return de * kLn2High + (f - (half - (s * (half + big) + de * kLn2Low)));
}

// ---------------------------------------------------------------- float

float Sin(float x) { return static_cast<float>(Sin(static_cast<double>(x))); }
float Cos(float x) { return static_cast<float>(Cos(static_cast<double>(x))); }
float Tan(float x) { return static_cast<float>(Tan(static_cast<double>(x))); }
float Asin(float x) { return static_cast<float>(Asin(static_cast<double>(x))); }
float Acos(float x) { return static_cast<float>(Acos(static_cast<double>(x))); }
float Atan(float x) { return static_cast<float>(Atan(static_cast<double>(x))); }
float Atan2(float y, float x) { return static_cast<float>(Atan2(static_cast<double>(y), static_cast<double>(x))); }
float Exp(float x) { return static_cast<float>(Exp(static_cast<double>(x))); }
float Log(float x) { return static_cast<float>(Log(static_cast<double>(x))); }
float Exp2(float x) { return static_cast<float>(Exp(static_cast<double>(x) * kLn2)); }
float Log2(float x) { return static_cast<float>(Log(static_cast<double>(x)) * kInvLn2); }

float Pow(float base, float exponent) {
  const double b = base;
  const double e = exponent;
  if (e == 0 || b == 1) return 1;
  if (IsNan(b) || IsNan(e)) return static_cast<float>(b + e);
  const bool integer = Abs(e) >= 0x1p52 || Nearest(e) == e;
  const bool odd = integer && Abs(e) < 0x1p53 && (static_cast<int64_t>(e) & 1) != 0;
  if (Abs(e) == kInfinity) {
    if (b == -1) return 1;
    const bool grows = (Abs(b) > 1) == (e > 0);
    return grows ? static_cast<float>(kInfinity) : 0.0f;
  }
  if (b == 0 || Abs(b) == kInfinity) {
    // 0^e and inf^e: 0 or infinity, with the base's sign for odd integer exponents.
    const bool large = (b == 0) == (e < 0);
    const double magnitude = large ? kInfinity : 0.0;
    return static_cast<float>(odd ? WithSignOf(magnitude, b) : magnitude);
  }
  if (b < 0 && !integer) return static_cast<float>(kNan);
  const double magnitude = Exp(e * Log(Abs(b)));
  return static_cast<float>(b < 0 && odd ? -magnitude : magnitude);
}

float Cbrt(float x) {
  const double v = x;
  if (IsNan(v) || v == 0 || Abs(v) == kInfinity) return x;
  const double a = Abs(v);
  // A first guess from the exponent bits (a third of the exponent), then Newton's steps, each of
  // which about doubles the correct bits.
  const int64_t oneBits = 0x3ff0000000000000ll;
  double y = FromBits(static_cast<uint64_t>((static_cast<int64_t>(Bits(a)) - oneBits) / 3 + oneBits));
  for (int i = 0; i < 6; ++i) y = y - (y - a / (y * y)) / 3;
  return static_cast<float>(WithSignOf(y, v));
}

}  // namespace engine::dmath
