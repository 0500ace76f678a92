/*
 * Turns vibration requests into single SDL rumbles on one device, chosen at construction and held
 * until destruction. Both Vibrate overloads reduce their input to one length in milliseconds and
 * pass it to Rumble, which does nothing when no device was opened.
 */
#include "sdl/haptics.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "engine/log.h"

namespace sdl {
namespace {

// The longest finite rumble SDL takes; SDL_HAPTIC_INFINITY itself means "until stopped".
constexpr uint32_t kLongest = SDL_HAPTIC_INFINITY - 1;

uint32_t ClampLength(int64_t milliseconds) {
  if (milliseconds <= 0) return 0;
  return static_cast<uint32_t>(std::min<int64_t>(milliseconds, kLongest));
}

}  // namespace

SdlHaptics::SdlHaptics() {
  if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) {
    engine::Log::Warning(std::string("Haptics: SDL's haptic subsystem is unavailable (") + SDL_GetError() +
                         "); the game will not vibrate");
    return;
  }
  // Set only after a successful start, so the destructor gives back just the reference taken here.
  subsystem_ = true;
  const int count = SDL_NumHaptics();
  for (int i = 0; i < count && !haptic_; ++i) {
    SDL_Haptic* device = SDL_HapticOpen(i);
    if (!device) continue;
    if (SDL_HapticRumbleSupported(device) == SDL_TRUE && SDL_HapticRumbleInit(device) == 0) {
      haptic_ = device;
      const char* name = SDL_HapticName(i);
      name_ = name ? name : "";
    } else {
      SDL_HapticClose(device);
    }
  }
  if (haptic_)
    engine::Log::Info("Haptics: vibrating through \"" + name_ + "\"");
  else
    engine::Log::Info("Haptics: no device that can vibrate; vibration is off");
}

SdlHaptics::~SdlHaptics() {
  if (haptic_) {
    SDL_HapticRumbleStop(haptic_);
    SDL_HapticClose(haptic_);
  }
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
}

void SdlHaptics::Vibrate(int64_t milliseconds) {
  const uint32_t length = ClampLength(milliseconds);
  // Zero or negative lengths leave a running rumble alone, unlike the pattern overload, which
  // cancels it.
  if (length > 0) Rumble(length);
}

void SdlHaptics::Vibrate(const std::vector<int64_t>& pattern, int repeat) {
  const uint32_t length = RumbleLength(pattern, repeat);
  if (length > 0)
    Rumble(length);
  else
    Cancel();  // a new pattern replaces the running one, even a silent pattern
}

void SdlHaptics::Cancel() {
  if (haptic_) SDL_HapticRumbleStop(haptic_);
}

uint32_t SdlHaptics::RumbleLength(const std::vector<int64_t>& pattern, int repeat) {
  // A repeat index that is negative or past the end means the pattern plays once.
  const bool repeats = repeat >= 0 && static_cast<size_t>(repeat) < pattern.size();
  int64_t on = 0;  // never past kLongest: saturates rather than wraps
  bool loopsOn = false;
  for (size_t i = 1; i < pattern.size(); i += 2) {
    const int64_t time = std::max<int64_t>(pattern[i], 0);
    // Comparing with the room left avoids overflowing the sum on huge times. {100, 200, 50, 300}
    // played once gives 200 + 300 = 500.
    on = time >= kLongest - on ? kLongest : on + time;
    // Only "on" times at or after the repeat index loop: {0, 200, 50} with repeat 2 repeats just
    // the pause, so the result is 200, not infinity.
    if (repeats && i >= static_cast<size_t>(repeat) && time > 0) loopsOn = true;
  }
  return loopsOn ? SDL_HAPTIC_INFINITY : static_cast<uint32_t>(on);
}

void SdlHaptics::Rumble(uint32_t milliseconds) {
  if (!haptic_) return;
  if (SDL_HapticRumblePlay(haptic_, kStrength, milliseconds) != 0 && !failureLogged_) {
    // Once: the gun asks for a pulse on every shot.
    failureLogged_ = true;
    engine::Log::Warning(std::string("Haptics: the rumble failed (") + SDL_GetError() + ")");
  }
}

}  // namespace sdl
