#pragma once
// Closeness of vectors, component by component, for the engine's tests.
#include <gtest/gtest.h>

#include "engine/math.h"

inline void ExpectNear(engine::Vec3 actual, engine::Vec3 expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}
