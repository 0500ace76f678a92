#include "engine/math.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/det_math.h"

namespace engine::math {
namespace {

// Converting a float outside the int range is undefined; the game only ever feeds scores and
// pixel sizes here, so saturating is the safe answer for anything wild.
int ToIntSaturated(float v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483648.0f) return INT_MAX;
  if (v < -2147483648.0f) return INT_MIN;
  return static_cast<int>(v);
}

// Every rotation helper here goes through dmath, never GLM's trigonometric conveniences (they
// call the C library, whose last bits differ between builds).

// Rotation by `radians` about a unit axis.
Quat AngleAxisRadians(float radians, Vec3 unitAxis) {
  const float half = radians * 0.5f;
  return Quat(dmath::Cos(half), unitAxis * dmath::Sin(half));
}

// Rotation of unit vector a onto unit vector b by a fraction t of the angle between them.
Vec3 RotateTowards(Vec3 a, Vec3 b, float t) {
  const double dot = std::clamp(static_cast<double>(glm::dot(a, b)), -1.0, 1.0);
  const double angle = dmath::Acos(dot);
  Vec3 axis = glm::cross(a, b);
  const float axisLength = glm::length(axis);
  if (axisLength <= 1e-6f) {
    if (dot > 0) return Normalize(LerpUnclamped(a, b, t));
    // Opposite directions: any perpendicular arc will do; swing through the side nearest +y
    // (nearest +x when the vectors lie along y) so the result is repeatable.
    const Vec3 helper = std::abs(a.y) < 0.99f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
    axis = glm::normalize(glm::cross(a, helper));
  } else {
    axis /= axisLength;
  }
  return AngleAxisRadians(static_cast<float>(angle * t), axis) * a;
}

Vec3 SlerpImpl(Vec3 a, Vec3 b, float t) {
  const float lengthA = glm::length(a);
  const float lengthB = glm::length(b);
  if (lengthA <= 1e-5f || lengthB <= 1e-5f) return LerpUnclamped(a, b, t);
  const Vec3 direction = RotateTowards(a / lengthA, b / lengthB, t);
  return direction * LerpUnclamped(lengthA, lengthB, t);
}

Quat SlerpImpl(Quat a, Quat b, float t) {
  // Short path: b flipped onto a's hemisphere; a linear blend when the two are almost equal (the
  // sine below would vanish); renormalised so drift never accumulates.
  const Quat x = glm::normalize(a);
  Quat z = glm::normalize(b);
  float cosTheta = glm::dot(x, z);
  if (cosTheta < 0) {
    z = -z;
    cosTheta = -cosTheta;
  }
  if (cosTheta > 1.0f - glm::epsilon<float>()) {
    const float s = 1.0f - t;
    return glm::normalize(Quat(x.w * s + z.w * t, x.x * s + z.x * t, x.y * s + z.y * t, x.z * s + z.z * t));
  }
  const float angle = dmath::Acos(cosTheta);
  return glm::normalize((dmath::Sin((1.0f - t) * angle) * x + dmath::Sin(t * angle) * z) / dmath::Sin(angle));
}

// The shortest turn taking +z to the unit vector `to` (GLM's rotation(), on our sine and cosine):
// identity when they agree, a half turn about -y (GLM's choice for +z) when they are opposite.
Quat ShortestTurnFromForward(Vec3 to) {
  const float cosTheta = to.z;
  if (cosTheta >= 1.0f - glm::epsilon<float>()) return Quat(1, 0, 0, 0);
  if (cosTheta < -1.0f + glm::epsilon<float>()) return AngleAxisRadians(kPi, Vec3(0, -1, 0));
  const Vec3 axis = glm::cross(Vec3(0, 0, 1), to);
  const float s = std::sqrt((1.0f + cosTheta) * 2.0f);
  const float inverse = 1.0f / s;
  return Quat(s * 0.5f, axis.x * inverse, axis.y * inverse, axis.z * inverse);
}

}  // namespace

// --- vectors ---

bool Approximately(Vec3 a, Vec3 b) {
  const Vec3 d = a - b;
  return glm::dot(d, d) < 1e-10f;
}

bool Approximately(Vec2 a, Vec2 b) {
  const Vec2 d = a - b;
  return glm::dot(d, d) < 1e-10f;
}

Vec3 Normalize(Vec3 v) {
  const float length = glm::length(v);
  return length > 1e-5f ? v / length : Vec3(0);
}

Vec2 Normalize(Vec2 v) {
  const float length = glm::length(v);
  return length > 1e-5f ? v / length : Vec2(0);
}

float Angle(Vec3 from, Vec3 to) {
  // Double keeps small angles honest: acos is steep near 1.
  const glm::dvec3 a(from);
  const glm::dvec3 b(to);
  const double denominator = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
  if (denominator < 1e-15) return 0;
  const double dot = std::clamp(glm::dot(a, b) / denominator, -1.0, 1.0);
  return static_cast<float>(dmath::Acos(dot) * (180.0 / 3.14159265358979323846));
}

Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDelta) {
  const Vec3 toTarget = target - current;
  const float squared = glm::dot(toTarget, toTarget);
  if (squared == 0 || (maxDelta >= 0 && squared <= maxDelta * maxDelta)) return target;
  return current + toTarget / std::sqrt(squared) * maxDelta;
}

float MoveTowards(float current, float target, float maxDelta) {
  if (std::abs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

Vec3 Slerp(Vec3 a, Vec3 b, float t) { return SlerpImpl(a, b, Clamp01(t)); }

Vec3 SlerpUnclamped(Vec3 a, Vec3 b, float t) { return SlerpImpl(a, b, t); }

Quat Slerp(Quat a, Quat b, float t) { return SlerpImpl(a, b, Clamp01(t)); }

Quat SlerpUnclamped(Quat a, Quat b, float t) { return SlerpImpl(a, b, t); }

float InverseLerp(float a, float b, float value) {
  if (a == b) return 0;
  return Clamp01((value - a) / (b - a));
}

int Clamp(int v, int lo, int hi) {
  if (v < lo) return lo;
  if (v > hi) return hi;
  return v;
}

// --- rotations ---

Quat FromEuler(Vec3 degrees) {
  // Left-handed world, but GLM's right-hand-rule rotations already give the wanted signs:
  // +pitch takes +z to -y, +yaw takes +z to +x, +roll takes +x to +y.
  const Quat yaw = AngleAxisRadians(degrees.y * kDeg2Rad, Vec3(0, 1, 0));
  const Quat pitch = AngleAxisRadians(degrees.x * kDeg2Rad, Vec3(1, 0, 0));
  const Quat roll = AngleAxisRadians(degrees.z * kDeg2Rad, Vec3(0, 0, 1));
  return yaw * pitch * roll;
}

Vec3 ToEuler(Quat q) {
  // Work in double on the exact matrix of q, so the decomposition adds no error of its own.
  const glm::dmat3 m = glm::mat3_cast(glm::normalize(glm::dquat(q)));
  // For R = Ry(y) Rx(x) Rz(z), in GLM's column-major m[column][row]:
  //   R(1,2) = -sin x, R(1,0) = cos x sin z, R(1,1) = cos x cos z,
  //   R(0,2) = cos x sin y, R(2,2) = cos x cos y.
  const double r12 = m[2][1];
  const double r10 = m[0][1];
  const double r11 = m[1][1];
  const double cosX = std::sqrt(r10 * r10 + r11 * r11);
  double x = dmath::Atan2(-r12, cosX);
  double y = 0;
  double z = 0;
  if (cosX > 1e-6) {
    y = dmath::Atan2(m[2][0], m[2][2]);
    z = dmath::Atan2(r10, r11);
  } else {
    // Looking straight up or down: yaw and roll turn about the same axis; put it all in yaw.
    // With z = 0 the first column is (cos y, 0, -sin y) whichever way the pitch points.
    x = r12 < 0 ? glm::half_pi<double>() : -glm::half_pi<double>();
    y = dmath::Atan2(-m[0][2], m[0][0]);
  }
  constexpr double kToDegrees = 180.0 / 3.14159265358979323846;
  return {Repeat360(static_cast<float>(x * kToDegrees)), Repeat360(static_cast<float>(y * kToDegrees)),
          Repeat360(static_cast<float>(z * kToDegrees))};
}

Quat AngleAxis(float degrees, Vec3 axis) {
  const Vec3 unit = Normalize(axis);
  if (unit == Vec3(0)) return Quat(1, 0, 0, 0);
  return AngleAxisRadians(degrees * kDeg2Rad, unit);
}

Quat LookRotation(Vec3 forward, Vec3 up) {
  const Vec3 z = Normalize(forward);
  if (z == Vec3(0)) return Quat(1, 0, 0, 0);
  const Vec3 side = glm::cross(up, z);
  const float sideLength = glm::length(side);
  if (sideLength <= 1e-6f) {
    // Up is useless (zero or along forward): take the shortest turn from +z instead.
    return glm::normalize(ShortestTurnFromForward(z));
  }
  const Vec3 x = side / sideLength;
  const Vec3 y = glm::cross(z, x);
  return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

float Angle(Quat a, Quat b) {
  // Half the angle is atan2(|vector part|, |w|) of the relative rotation; unlike acos of the
  // dot product this stays accurate for tiny angles.
  const glm::dquat relative = glm::inverse(glm::normalize(glm::dquat(a))) * glm::normalize(glm::dquat(b));
  const double vectorPart = glm::length(glm::dvec3(relative.x, relative.y, relative.z));
  const double half = dmath::Atan2(vectorPart, std::abs(relative.w));
  return static_cast<float>(2 * half * (180.0 / 3.14159265358979323846));
}

float Repeat360(float degrees) {
  // fmod is exact, so only the final rounding to float can go wrong.
  double wrapped = std::fmod(static_cast<double>(degrees), 360.0);
  if (wrapped < 0) wrapped += 360.0;
  const float result = static_cast<float>(wrapped);
  // A tiny negative input rounds to 360, which is 0.
  return result >= 360.0f ? 0.0f : result;
}

// --- numbers ---

int CeilToInt(float v) { return ToIntSaturated(std::ceil(v)); }

int RoundToInt(float v) { return ToIntSaturated(Round(v)); }

float Round(float v) {
  // nearbyint honours the default round-to-nearest-even mode, which is the tie rule we want.
  return std::nearbyint(v);
}

int FloorToInt(float v) { return ToIntSaturated(std::floor(v)); }

std::string Format2(float v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(v));
  std::string result(text);
  // A small negative value must not show as "-0.00" on a score label.
  if (result == "-0.00") result = "0.00";
  return result;
}

}  // namespace engine::math
