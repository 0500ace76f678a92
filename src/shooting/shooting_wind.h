#pragma once
// The current wind of a match. The game controller makes a new record before each shot and holds
// it as a std::shared_ptr<ShootingWind> (null = no wind); a record is never changed once made.
#include "engine/math.h"

struct ShootingWind {
  /// Unit vector in the target plane (z = 0), or zero when both draws were 0.
  engine::Vec3 direction{0};
  /// Strength, drawn between the level's minimum and maximum wind intensity.
  float intensity = 0;
};
