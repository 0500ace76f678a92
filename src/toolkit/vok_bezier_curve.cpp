#include "toolkit/vok_bezier_curve.h"

engine::Vec3 Vok_BezierCurve::GetPoint(float t) const {
  if (points.empty()) return engine::Vec3(0);
  t = engine::math::Clamp01(t);
  // de Casteljau: repeated lerps are stable for any degree and hit the end points exactly.
  std::vector<engine::Vec3> work = points;
  for (size_t n = work.size(); n > 1; --n)
    for (size_t i = 0; i + 1 < n; ++i) work[i] = work[i] + (work[i + 1] - work[i]) * t;
  return work.front();
}
