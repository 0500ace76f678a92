#pragma once
// Vector, rotation and number helpers on GLM with the exact semantics the game relies on.
// World space: x right, y up, z forward (left-handed). Angles in degrees.
#include <cstdint>
#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float red, float green, float blue, float alpha = 1) : r(red), g(green), b(blue), a(alpha) {}
  bool operator==(const Color&) const = default;
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

/// A rectangle given by its lower-left corner and size (viewports: fractions of the screen).
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
  bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
  /// Whether the open interiors meet: strict on both axes, so rectangles that only touch along an
  /// edge or a corner do not overlap. A zero-size rectangle overlaps one it lies strictly inside.
  bool Overlaps(const Rect& other) const {
    return x < other.x + other.width && other.x < x + width && y < other.y + other.height && other.y < y + height;
  }
};

struct Ray {
  Vec3 origin{0};
  Vec3 direction{0, 0, 1};  // unit length
  Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

namespace math {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

/// Vectors are equal when the squared length of their difference is below 1e-10.
bool Approximately(Vec3 a, Vec3 b);
bool Approximately(Vec2 a, Vec2 b);
/// Unit vector, or the zero vector when the length is 1e-5 or less.
Vec3 Normalize(Vec3 v);
Vec2 Normalize(Vec2 v);
/// Unsigned angle in degrees; 0 when either vector is (nearly) zero; the dot product is clamped to [-1, 1].
float Angle(Vec3 from, Vec3 to);
/// Moves current towards target by at most maxDelta; never overshoots.
Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDelta);
float MoveTowards(float current, float target, float maxDelta);
/// v limited to [lo, hi].
inline float Clamp(float v, float lo, float hi) {
  if (v < lo) return lo;
  if (v > hi) return hi;
  return v;
}
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
int Clamp(int v, int lo, int hi);
// Inline: texture painters call these per pixel.
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
inline Vec3 LerpUnclamped(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
/// t clamped to [0, 1].
inline float Lerp(float a, float b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }
inline Color Lerp(Color a, Color b, float t) {
  t = Clamp01(t);
  return {LerpUnclamped(a.r, b.r, t), LerpUnclamped(a.g, b.g, t), LerpUnclamped(a.b, b.b, t),
          LerpUnclamped(a.a, b.a, t)};
}
/// Spherical interpolation of directions (lengths interpolated linearly); t clamped to [0, 1].
/// Opposite directions swing through the side nearest +y (nearest +x when they lie along y).
Vec3 Slerp(Vec3 a, Vec3 b, float t);
Vec3 SlerpUnclamped(Vec3 a, Vec3 b, float t);
/// Rotations: shortest-path spherical interpolation; t clamped to [0, 1].
Quat Slerp(Quat a, Quat b, float t);
Quat SlerpUnclamped(Quat a, Quat b, float t);
/// Where value lies between a and b, clamped to [0, 1]; 0 when a == b.
float InverseLerp(float a, float b, float value);

/// Rotation from Euler angles in degrees: Ry(y) * Rx(x) * Rz(z) (roll, then pitch, then yaw).
Quat FromEuler(Vec3 degrees);
/// Euler angles of a rotation, each in [0, 360).
Vec3 ToEuler(Quat q);
/// Rotation by angle (degrees) about an axis (any length); identity for a zero axis.
Quat AngleAxis(float degrees, Vec3 axis);
/// Rotation that turns +z to forward with +y as close to up as possible; identity for a zero forward;
/// when up is zero or along forward, the shortest turn from +z.
Quat LookRotation(Vec3 forward, Vec3 up = Vec3(0, 1, 0));
/// Angle in degrees (0..180) between two rotations.
float Angle(Quat a, Quat b);
/// An angle wrapped into [0, 360).
float Repeat360(float degrees);

/// Smallest integer not below v. The *ToInt helpers saturate outside the int range; NaN gives 0.
int CeilToInt(float v);
/// Nearest integer, ties to even (2.5 -> 2, 3.5 -> 4).
int RoundToInt(float v);
/// Nearest whole number as a float, ties to even.
float Round(float v);
/// Largest integer not above v.
int FloorToInt(float v);
/// Fixed two decimals, "0.00" style: 1.5 -> "1.50", -1.25 -> "-1.25"; values that round to zero give "0.00".
std::string Format2(float v);

}  // namespace math
}  // namespace engine
