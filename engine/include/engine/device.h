#pragma once
// Device settings the game applies and the platform honours; the screen as the platform reports it.

namespace engine {

struct DeviceSettings {
  int targetFrameRate = -1;     // frames per second; -1 = platform default
  int vSyncCount = 1;           // 0 = off
  bool neverSleep = false;      // keep the screen on
  bool runInBackground = true;  // false: the platform stops stepping the game while unfocused
};

struct Screen {
  int width = 1080;  // pixels
  int height = 1920;
  float dpi = 160;
};

}  // namespace engine
