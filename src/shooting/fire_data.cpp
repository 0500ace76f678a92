/*
 * Resolves a stored path point to a world position at call time.
 */
#include "shooting/fire_data.h"

#include "shooting/shooting_target.h"

engine::Vec3 FireData::GetHitPosition(int index) const {
  if (index < 0) return engine::Vec3(0);
  const size_t i = static_cast<size_t>(index);
  if (i >= targetPositions.size()) return engine::Vec3(0);
  // A miss has a point but no targets, so index 0 falls through to the stored point.
  if (i < targets.size())
    if (ShootingTarget* target = targets[i].get()) return target->transform().TransformPoint(targetPositions[i]);
  return targetPositions[i];
}
