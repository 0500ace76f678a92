// Vibration through SDL's haptic subsystem. The test machines have no vibrator: the backend must
// say so and take every call quietly, next to a running window. The pattern arithmetic needs no device.
#include <gtest/gtest.h>

#include <limits>

#include "audio/vibration.h"
#include "engine/haptics.h"
#include "sdl/haptics.h"
#include "sdl_fixture.h"

namespace sdltest {
namespace {

class HapticsTest : public SdlTest {};

TEST_F(HapticsTest, WithoutADeviceItReportsNoVibratorAndIgnoresEveryCall) {
  if (SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0) {
    const int devices = SDL_NumHaptics();
    SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    if (devices > 0) GTEST_SKIP() << "this machine has a haptic device";
  }
  auto backend = std::make_unique<sdl::SdlHaptics>();
  EXPECT_FALSE(backend->HasVibrator());
  EXPECT_TRUE(backend->deviceName().empty());

  engine::Haptics& haptics = world.service<engine::Haptics>();
  haptics.SetBackend(std::move(backend));
  EXPECT_EQ(haptics.recording(), nullptr);
  EXPECT_FALSE(haptics.HasVibrator());
  // The game's own calls, then the raw backend's with edge values.
  Vibration::Vibrate(20);
  Vibration::Vibrate({0, 100, 50, 200}, -1);
  Vibration::Vibrate({0, 100}, 0);
  Vibration::Cancel();
  haptics.backend().Vibrate(0);
  haptics.backend().Vibrate(-5);
  haptics.backend().Vibrate(std::numeric_limits<int64_t>::max());
  haptics.backend().Vibrate(std::vector<int64_t>{}, 7);
  haptics.backend().Cancel();
  EXPECT_TRUE(Vibration::HasVibrator());  // the game's view stays "always there"

  // Removing it leaves the window's subsystems alone.
  haptics.SetBackend(nullptr);
  EXPECT_NE(haptics.recording(), nullptr);
  EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
  const sdl::Pixels pixels = Draw();
  EXPECT_EQ(pixels.width, kWidth);
}

struct PatternCase {
  std::vector<int64_t> pattern;
  int repeat;
  uint32_t rumble;
};

TEST(SdlHapticsPattern, APatternBecomesOneRumbleOfItsOnTime) {
  const std::vector<PatternCase> cases = {
      {{0, 100, 50, 200}, -1, 300},                 // off/on pairs: the on times add up
      {{400}, -1, 0},                               // only a pause
      {{0, 100, 50}, -1, 100},                      // a trailing pause adds nothing
      {{0, -20, 0, 30}, -1, 30},                    // negative times count as nothing
      {{0, 100, 50, 200}, 0, SDL_HAPTIC_INFINITY},  // loops with on time: until Cancel
      {{0, 100, 50, 200}, 3, SDL_HAPTIC_INFINITY},
      {{0, 100, 50, 0}, 2, 100},  // the looped part is silent: once
      {{0, 100}, 5, 100},         // a repeat past the end plays once
      {{0, std::numeric_limits<int64_t>::max(), 0, std::numeric_limits<int64_t>::max()}, -1, SDL_HAPTIC_INFINITY - 1},
  };
  for (const PatternCase& c : cases) {
    EXPECT_EQ(sdl::SdlHaptics::RumbleLength(c.pattern, c.repeat), c.rumble)
        << "pattern of " << c.pattern.size() << ", repeat " << c.repeat;
  }
}

}  // namespace
}  // namespace sdltest
