#pragma once
// The headless platform: steps a world at a fixed frame time with a scripted pointer, no window,
// no sound card. The fixed step is also the real frame time, so a run never depends on the machine.
#include <cstdint>
#include <functional>

#include "engine/input.h"
#include "engine/world.h"

namespace headless {

class Runner {
 public:
  explicit Runner(engine::World& world, double frameSeconds = 1.0 / 60.0);
  ~Runner();

  engine::World& world() { return world_; }
  engine::ScriptedPointer& pointer() { return pointer_; }
  double frameSeconds() const { return frameSeconds_; }

  /// One frame.
  void Step();
  /// n frames, stopping early if the world asks to quit. Returns frames run.
  uint64_t Run(uint64_t frames);
  /// Frames until the condition holds (checked after each frame) or maxFrames ran.
  /// True when the condition held.
  bool RunUntil(const std::function<bool()>& condition, uint64_t maxFrames);
  /// Frames for this many seconds of real time.
  uint64_t RunSeconds(double seconds);

  /// Called after every frame, where a window would render.
  std::function<void(engine::World&)> onFrame;

 private:
  engine::World& world_;
  double frameSeconds_;
  engine::ScriptedPointer pointer_;
  engine::PointerDevice* previousDevice_;
};

}  // namespace headless
