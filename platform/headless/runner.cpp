/*
 * Drives a world one fixed frame at a time through Step, with its own scripted pointer installed
 * as the input device while the runner lives.
 */
#include "headless/runner.h"

#include <cmath>

namespace headless {

Runner::Runner(engine::World& world, double frameSeconds)
    : world_(world),
      frameSeconds_(frameSeconds > 0 ? frameSeconds : 1.0 / 60.0),
      previousDevice_(world.input().device()) {
  world_.input().SetDevice(&pointer_);
}

Runner::~Runner() {
  // A device that someone else installed since then is left in place.
  if (world_.input().device() == &pointer_) world_.input().SetDevice(previousDevice_);
}

void Runner::Step() {
  world_.Step(frameSeconds_);
  if (onFrame) onFrame(world_);
}

uint64_t Runner::Run(uint64_t frames) {
  uint64_t n = 0;
  while (n < frames && !world_.quitRequested()) {
    Step();
    ++n;
  }
  return n;
}

bool Runner::RunUntil(const std::function<bool()>& condition, uint64_t maxFrames) {
  for (uint64_t n = 0; n < maxFrames && !world_.quitRequested(); ++n) {
    Step();
    if (condition()) return true;
  }
  // Decides the result when no frame could run, as with maxFrames 0.
  return condition();
}

uint64_t Runner::RunSeconds(double seconds) {
  // Rounding absorbs division error: 0.1 s at 1/60 s is 6 frames, not 5.
  return Run(static_cast<uint64_t>(std::llround(seconds / frameSeconds_)));
}

}  // namespace headless
