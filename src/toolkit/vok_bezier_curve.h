#pragma once
// A Bezier curve through its control points, read by Bezier tween entries.
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

class Vok_BezierCurve : public engine::Component {
 public:
  /// Control points, first = start and last = end; one curve of degree points - 1. A tween writes
  /// the result as a local position, so give them in the moved object's parent space.
  std::vector<engine::Vec3> points;

  /// The point at parameter t (clamped to [0, 1]); (0, 0, 0) without points.
  engine::Vec3 GetPoint(float t) const;
};
