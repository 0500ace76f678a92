#pragma once
// Device settings the game applies and the platform honours; the screen as the platform reports it.

namespace engine {

struct DeviceSettings {
  int targetFrameRate = -1;     // frames per second; -1 = platform default
  int vSyncCount = 1;           // 0 = off
  bool neverSleep = false;      // keep the screen on
  bool runInBackground = true;  // false: the platform stops stepping the game while unfocused
};

/// The screen sizes the game runs on, pixels a side: what --width and --height take, the smallest
/// a window can be made and the largest a replay can hold.
inline constexpr int kMinScreenSide = 16;
inline constexpr int kMaxScreenSide = 16384;

struct Screen {
  int width = 1080;  // pixels
  int height = 1920;
  float dpi = 160;
};

}  // namespace engine
