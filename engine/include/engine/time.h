#pragma once
#include <cstdint>

namespace engine {

/// Clocks of the world, advanced once per frame at its start.
struct Time {
  float deltaTime = 0;          // game frame time, s (real frame time x time scale)
  float unscaledDeltaTime = 0;  // real frame time, s (capped at maximumDeltaTime)
  double time = 0;              // game clock, s
  double realtime = 0;          // real clock, s since the world began
  float timeScale = 1;          // shared by the whole game; 0 freezes game time
  float maximumDeltaTime = 1.0f / 3.0f;
  uint64_t frameCount = 0;  // frames begun so far
};

}  // namespace engine
