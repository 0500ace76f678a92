#pragma once
// The device's vibrator, reached through the current world's haptics service (engine/haptics.h),
// which the platform backs with the device's vibration where it has one. Class-wide only; every
// call does nothing when no world is running.
#include <cstdint>
#include <vector>

class Vibration {
 public:
  /// One pulse of this many milliseconds.
  static void Vibrate(int64_t milliseconds);
  /// Alternating off/on durations (ms); repeat = index to loop back to, -1 for once.
  static void Vibrate(const std::vector<int64_t>& pattern, int repeat);
  /// Stops a running vibration.
  static void Cancel();
  /// Always true: the game assumes a vibrator; a device without one ignores the calls.
  static bool HasVibrator() { return true; }
  /// Always true, as the game's callers expect.
  static bool isAndroid() { return true; }
};
