#pragma once
// The native platform: an SDL2 window with an OpenGL ES 3.0 context (desktop 3.3 core when ES is
// not offered), the renderer, SDL2_mixer sound and mouse/touch input, around one world. The
// platform owns the loop and calls world.Step once per frame; the game never calls it. In a
// browser page the window is the page's canvas (WebGL 2) and the browser's animation frames drive
// the loop: Run starts it and returns at once.
#include <SDL2/SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/input.h"
#include "engine/world.h"
#include "sdl/image.h"
#include "sdl/mixer.h"
#include "sdl/renderer.h"

namespace sdl {

struct WindowOptions {
  std::string title = "targetshot";
  int width = 540;  // window size in points; portrait by default
  int height = 960;
  bool fullscreen = false;  // desktop fullscreen
  bool resizable = true;
  bool audio = true;       // open the mixer and give the world's audio system its backend
  bool desktopGl = false;  // skip OpenGL ES and ask for desktop 3.3 core (what happens when ES is not offered)
};

/// Thrown when SDL, the window or the GL context cannot be set up.
class PlatformError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// How Run drives the loop.
struct RunOptions {
  uint64_t maxFrames = 0;      // stop after this many stepped frames (0: no limit)
  double maxSeconds = 0;       // stop after this much wall-clock time (0: no limit)
  double fixedStep = 0;        // > 0: every frame steps this many seconds instead of the wall clock
  bool pace = true;            // wait between frames to honour the target frame rate (false: see Present)
  std::string screenshotPath;  // non-empty: the last frame is written there as a PNG (see screenshotError)
  /// Called at the start of every frame, before the events (work spread over frames).
  std::function<void()> beforeFrame;
  /// In a browser: runs the frame's parts (PumpEvents, Step, Render, Present) in their place, given
  /// the frame's real time, and returns whether the world stepped (a harness timing the parts).
  std::function<bool(double realDeltaSeconds)> frame;
  /// In a browser: called once when the loop has stopped, with the frames stepped.
  std::function<void(uint64_t frames)> stopped;
};

class Platform {
 public:
  /// Initialises SDL video (and audio when asked), opens the window and the context and attaches
  /// the pointer to the world's input. Sets the world's screen to the drawable size. Only one
  /// platform may exist at a time. Throws PlatformError.
  Platform(engine::World& world, const WindowOptions& options = {});
  /// Detaches the pointer, moves the world's voices back to a recording backend, closes everything.
  ~Platform();
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;

  engine::World& world() { return world_; }
  SDL_Window* window() const { return window_; }
  Renderer& renderer() { return *renderer_; }
  engine::PrimaryPointer& pointer() { return pointer_; }
  /// True when the mixer opened and the world's voices go to it.
  bool audioOpen() const { return mixer_ && mixer_->open(); }
  /// "OpenGL ES 3.2 Mesa ..." or the desktop version string.
  const std::string& glVersion() const { return glVersion_; }
  bool glEs() const;
  /// Drawable size in pixels (the world's screen size).
  int width() const { return width_; }
  int height() const { return height_; }

  // One frame in its parts; Frame runs them in this order.
  /// Handles every queued SDL event: pointer input, focus (delivered as application focus),
  /// resize and orientation (the screen size), quit (World::Quit).
  void PumpEvents();
  /// False while the world is held: unfocused with runInBackground off.
  bool ShouldStep() const;
  /// Steps the world when ShouldStep; true when it stepped.
  bool Step(double realDeltaSeconds);
  /// The world's steps so far and the wall-clock time they took, s.
  struct StepTimes {
    uint64_t steps = 0;
    double seconds = 0;
  };
  const StepTimes& stepTimes() const { return stepTimes_; }
  /// Draws the world into the back buffer.
  void Render();
  /// The back buffer as last rendered (call between Render and Present).
  Pixels ReadPixels() const;
  /// Shows the back buffer. Unless Run is pacing the frames (RunOptions::pace), it then waits until
  /// the frame is drawn: a swap that waits for nothing (the offscreen driver's) would otherwise let
  /// every unpaced frame's queued work, and the memory it holds, pile up.
  void Present();
  /// PumpEvents, Step, Render, Present; true when the world stepped.
  bool Frame(double realDeltaSeconds);
  /// While a replay plays: the player's pointer and focus changes are not handed to the world (the
  /// world steps on whatever its focus), and the world's screen size is left as the replay set it.
  /// Closing the window still quits.
  void SetInputIgnored(bool ignored) { inputIgnored_ = ignored; }

  /// The main loop until the world asks to quit, the window closes or a limit is reached. Applies
  /// the device settings each frame: v-sync, screen sleep and the target frame rate (60 when it
  /// is -1 and v-sync is not pacing). A world that asks to quit while stepping stops the loop
  /// before that frame is drawn. Logs (Info) why it stopped. Returns the frames stepped.
  /// In a browser it starts the loop on the page's animation frames (the display paces it; the
  /// v-sync and frame rate settings are the browser's) and returns 0 at once; options.stopped
  /// tells when it ends. The platform must live until then; destroying it stops the loop.
  uint64_t Run(const RunOptions& options = {});
  /// Why the last Run's screenshot could not be written (one line, for the caller to report);
  /// empty when it was written or none was asked for.
  const std::string& screenshotError() const { return screenshotError_; }

 private:
  void UpdateScreen();
  void ApplyDeviceSettings();
  void SetFocus(bool focused);
  const char* StopReason(const RunOptions& options, uint64_t frames) const;
#ifdef __EMSCRIPTEN__
  // The loop the browser drives: one call per animation frame.
  static void BrowserFrame(void* platform);
  void StopBrowserLoop();
  struct BrowserLoop {
    RunOptions options;
    double started = 0, last = 0;
    uint64_t frames = 0;
    bool held = false;
  };
  std::unique_ptr<BrowserLoop> browserLoop_;
#endif

  engine::World& world_;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  std::unique_ptr<Renderer> renderer_;
  std::unique_ptr<MixerDevice> mixer_;
  engine::PrimaryPointer pointer_;
  engine::PointerDevice* previousDevice_ = nullptr;
  std::string glVersion_;
  std::string screenshotError_;
  uint32_t subsystems_ = 0;
  int width_ = 0, height_ = 0;
  bool focused_ = true;
  bool inputIgnored_ = false;
  bool windowClosed_ = false;  // the quit came from the window (close button, system quit)
  int appliedSwap_ = -2;       // swap interval in effect (-2: not yet set)
  bool swapPaces_ = false;     // v-sync on and the display reports a refresh rate
#ifndef __EMSCRIPTEN__
  bool paced_ = false;  // Run is pacing the frames (v-sync or the clock)
#endif
  int refreshRate_ = 0;
  int appliedNeverSleep_ = -1;
  StepTimes stepTimes_;
};

/// True when a window can be shown here: SDL_VIDEODRIVER names a driver, or DISPLAY or
/// WAYLAND_DISPLAY is set.
bool DisplayAvailable();
/// Points Mesa's shader cache at a folder next to the running executable (the build folder)
/// unless MESA_SHADER_CACHE_DIR is already set. Call before the platform starts. Returns the folder used.
std::string UseLocalShaderCache();

}  // namespace sdl
