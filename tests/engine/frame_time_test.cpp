// A frame time that no frame can take (not a number, infinite, negative) is the fault of whatever
// measured it: the world steps it as a frame of no time, says so once, and hands its observer (the
// replay recorder) the 0 it stepped, so no clock ever becomes NaN or runs backwards.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/log.h"
#include "engine/world.h"

namespace {

TEST(FrameTimeTest, ATimeNoFrameCanTakeIsSteppedAsZeroAndLoggedOnce) {
  engine::Log::SetEcho(false);
  engine::Log::ClearRecords();
  engine::World world;
  std::vector<double> observed;
  world.frameObserver = [&](double dt, const engine::PointerFrame&) { observed.push_back(dt); };
  world.Step(0.25);
  const engine::Time before = world.time();
  const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity(), -0.5};
  for (double dt : bad) world.Step(dt);
  const engine::Time& after = world.time();
  EXPECT_EQ(after.time, before.time);
  EXPECT_EQ(after.realtime, before.realtime);
  EXPECT_EQ(after.deltaTime, 0.0f);
  EXPECT_EQ(after.unscaledDeltaTime, 0.0f);
  EXPECT_EQ(after.frameCount, before.frameCount + std::size(bad));
  EXPECT_EQ(observed, (std::vector<double>{0.25, 0, 0, 0, 0}));
  int warnings = 0;
  for (const engine::LogRecord& r : engine::Log::Records())
    warnings += r.level == engine::LogLevel::Warning && r.text.find("not one a frame can take") != std::string::npos;
  EXPECT_EQ(warnings, 1);
  // A good frame after them steps as ever.
  world.Step(0.125);
  EXPECT_EQ(world.time().realtime, before.realtime + 0.125);
  engine::Log::SetEcho(true);
}

}  // namespace
