#pragma once
// The device's vibrator through SDL's haptic subsystem. On phones SDL offers the vibrator as a
// haptic device with a simple rumble; on a desktop that is usually a rumbling game pad, and with
// no such device every call is ignored.
//
// Patterns: a backend is not stepped by the main loop, so it cannot time the off/on steps of a
// pattern itself. A pattern played once becomes one rumble as long as its "on" times together; a
// repeating pattern whose repeated part has any "on" time rumbles until Cancel.
#include <SDL2/SDL_haptic.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/haptics.h"

namespace sdl {

class SdlHaptics final : public engine::HapticsBackend {
 public:
  /// Rumble strength, 0..1 (a phone vibrator only knows on and off).
  static constexpr float kStrength = 1.0f;

  /// Starts SDL's haptic subsystem (its own reference: other subsystems are not touched) and opens
  /// the first haptic device that can rumble. Without one, HasVibrator() is false (logged).
  SdlHaptics();
  /// Stops the rumble, closes the device, releases the subsystem reference.
  ~SdlHaptics() override;
  SdlHaptics(const SdlHaptics&) = delete;
  SdlHaptics& operator=(const SdlHaptics&) = delete;

  /// A device was opened and its rumble initialised.
  bool HasVibrator() const override { return haptic_ != nullptr; }
  /// The opened device's name; empty without one.
  const std::string& deviceName() const { return name_; }

  /// A rumble of this many milliseconds, replacing one that runs.
  void Vibrate(int64_t milliseconds) override;
  /// The pattern as one rumble (see above); a pattern with no "on" time stops the rumble.
  void Vibrate(const std::vector<int64_t>& pattern, int repeat) override;
  void Cancel() override;

  /// The rumble length a pattern becomes, in ms: 0 for none, SDL_HAPTIC_INFINITY for "until
  /// Cancel". Odd indices are the "on" times; negative times count as 0.
  static uint32_t RumbleLength(const std::vector<int64_t>& pattern, int repeat);

 private:
  void Rumble(uint32_t milliseconds);

  bool subsystem_ = false;
  SDL_Haptic* haptic_ = nullptr;
  std::string name_;
  bool failureLogged_ = false;
};

}  // namespace sdl
