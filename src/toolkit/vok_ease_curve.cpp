#include "toolkit/vok_ease_curve.h"

#include <algorithm>
#include <utility>

Vok_EaseCurve::Vok_EaseCurve() : keys{{0, 0, 1, 1}, {1, 1, 1, 1}} {}

Vok_EaseCurve::Vok_EaseCurve(std::vector<Vok_CurveKey> curveKeys) : keys(std::move(curveKeys)) {}

Vok_EaseCurve Vok_EaseCurve::EaseInOut() { return Vok_EaseCurve({{0, 0, 0, 0}, {1, 1, 0, 0}}); }
Vok_EaseCurve Vok_EaseCurve::EaseIn() { return Vok_EaseCurve({{0, 0, 0, 0}, {1, 1, 2, 2}}); }
Vok_EaseCurve Vok_EaseCurve::EaseOut() { return Vok_EaseCurve({{0, 0, 2, 2}, {1, 1, 0, 0}}); }

Vok_EaseCurve Vok_EaseCurve::Linear(float t0, float v0, float t1, float v1) {
  // Equal times get slope 0 instead of a division by zero; (0, 2) to (4, 10) gives slope 2.
  const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
  return Vok_EaseCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

float Vok_EaseCurve::Evaluate(float t) const {
  if (keys.empty()) return 0;
  // Written so that a t that is not a number fails the first test and takes the first key: it has
  // no segment to be found in.
  if (!(t > keys.front().time)) return keys.front().value;
  if (!(t < keys.back().time)) return keys.back().value;
  // The segment [a, b] holding t: b is the first key later than t.
  const auto later = std::upper_bound(keys.begin(), keys.end(), t,
                                      [](float time, const Vok_CurveKey& key) { return time < key.time; });
  // Keys out of order can leave none later (or the first): the ends then stand for the curve.
  if (later == keys.end()) return keys.back().value;
  if (later == keys.begin()) return keys.front().value;
  const Vok_CurveKey& a = *(later - 1);
  const Vok_CurveKey& b = *later;
  const float span = b.time - a.time;
  if (span <= 0) return b.value;
  const float s = (t - a.time) / span;
  const float secant = (b.value - a.value) / span;
  // Straight segments are evaluated as a lerp so linear curves keep exact timing.
  if (a.outTangent == secant && b.inTangent == secant) return a.value + (b.value - a.value) * s;
  const float s2 = s * s;
  const float s3 = s2 * s;
  const float h00 = 2 * s3 - 3 * s2 + 1;
  const float h10 = s3 - 2 * s2 + s;
  const float h01 = -2 * s3 + 3 * s2;
  const float h11 = s3 - s2;
  return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}
