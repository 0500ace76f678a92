#pragma once
// A keyed easing curve: value over time through keys joined by cubic Hermite segments.
#include <vector>

/// One key of a curve. Tangents are slopes (value per unit of time) arriving at and leaving it.
struct Vok_CurveKey {
  float time = 0;
  float value = 0;
  float inTangent = 0;
  float outTangent = 0;
};

class Vok_EaseCurve {
 public:
  /// Keys in increasing time. Default: the straight line from (0, 0) to (1, 1).
  std::vector<Vok_CurveKey> keys;

  /// The straight two-key curve from (0, 0) to (1, 1).
  Vok_EaseCurve();
  explicit Vok_EaseCurve(std::vector<Vok_CurveKey> curveKeys);

  /// (0, 0) to (1, 1) with flat ends: 3t^2 - 2t^3.
  static Vok_EaseCurve EaseInOut();
  /// (0, 0) to (1, 1) starting flat: t^2.
  static Vok_EaseCurve EaseIn();
  /// (0, 0) to (1, 1) arriving flat: t (2 - t).
  static Vok_EaseCurve EaseOut();
  /// Straight from (t0, v0) to (t1, v1).
  static Vok_EaseCurve Linear(float t0, float v0, float t1, float v1);

  /// The value at time t: the first key's value before it, the last key's after it, 0 without keys.
  /// Exact at every key time.
  float Evaluate(float t) const;
};
