#include "sdl/platform.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

#include "engine/audio.h"
#include "engine/compat.h"
#include "engine/device.h"
#include "engine/haptics.h"
#include "engine/log.h"
#include "sdl/driver_pin.h"
#include "sdl/font.h"
#include "sdl/gl.h"
#include "sdl/haptics.h"
#include "sdl/pointer.h"

#if ENGINE_HAS_THREADS
#include <thread>
#endif
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace sdl {
namespace {

bool g_platformAlive = false;

bool TryContext(SDL_Window* window, bool es, SDL_GLContext& context) {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
  context = SDL_GL_CreateContext(window);
  return context != nullptr;
}

}  // namespace

bool DisplayAvailable() {
#if defined(__linux__) || defined(__FreeBSD__)
  for (const char* name : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"})
    if (const char* v = std::getenv(name); v && *v) return true;
  return false;
#else
  return true;
#endif
}

std::string UseLocalShaderCache() {
  if (const char* set = std::getenv("MESA_SHADER_CACHE_DIR"); set && *set) return set;
  char* base = SDL_GetBasePath();
  if (!base) return {};
  std::string dir = std::string(base) + "mesa-shader-cache";
  SDL_free(base);
  ::mkdir(dir.c_str(), 0755);
  setenv("MESA_SHADER_CACHE_DIR", dir.c_str(), 1);
  return dir;
}

Platform::Platform(engine::World& world, const WindowOptions& options) : world_(world) {
  if (g_platformAlive) throw PlatformError("only one platform may run at a time");
  // Touches are the pointer; SDL's mouse events made from them would press it twice.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_ORIENTATIONS, "Portrait PortraitUpsideDown LandscapeLeft LandscapeRight");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    throw PlatformError(std::string("SDL video could not start: ") + SDL_GetError());
  subsystems_ = SDL_INIT_VIDEO | SDL_INIT_EVENTS;
  auto fail = [&](const std::string& what) {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(subsystems_);
    throw PlatformError(what);
  };

#if ENGINE_HAS_THREADS
  // The glyph atlas does not need GL: bake it while the driver loads, which takes longer. The
  // renderer waits for it; leaving the constructor, normally or by a throw, joins the thread.
  // Without threads the renderer bakes it when it first needs it.
  std::jthread fontBake([] {
    std::string ignored;
    FontAtlas::Shared(&ignored);
  });
#endif

  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  // Profile attributes are read when the window is made on some drivers: ask for ES first.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             std::max(options.width, 1), std::max(options.height, 1), flags);
  if (!window_) fail(std::string("the window could not be created: ") + SDL_GetError());
  // The touches of a match are aimed against the screen's size, which a replay keeps: never smaller
  // than the smallest a replay holds.
  if (options.resizable) SDL_SetWindowMinimumSize(window_, engine::kMinScreenSide, engine::kMinScreenSide);
  if (options.desktopGl || !TryContext(window_, true, context_)) {
    const std::string esError = options.desktopGl ? "not asked for" : SDL_GetError();
    if (!TryContext(window_, false, context_))
      fail("no OpenGL ES 3.0 (" + esError + ") or desktop 3.3 core context (" + SDL_GetError() + ")");
  }
  SDL_GL_MakeCurrent(window_, context_);
  std::string error;
  if (!gl::Load(&error)) fail("OpenGL: " + error);
  if (const GLubyte* v = gl::glGetString(GL_VERSION)) glVersion_ = reinterpret_cast<const char*>(v);
  try {
    renderer_ = std::make_unique<Renderer>();
  } catch (const std::exception& e) {
    fail(std::string("renderer: ") + e.what());
  }

  if (options.audio) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
      subsystems_ |= SDL_INIT_AUDIO;
      mixer_ = std::make_unique<MixerDevice>();
      if (mixer_->open())
        world_.service<engine::AudioSystem>().SetBackend(std::make_unique<MixerBackend>(*mixer_));
      else
        engine::Log::Warning("audio: " + mixer_->error() + "; the game runs silent");
    } else {
      engine::Log::Warning(std::string("audio: SDL audio could not start: ") + SDL_GetError() +
                           "; the game runs silent");
    }
  }

  // The device's vibrator, where it has one; without one every request is ignored.
  world_.service<engine::Haptics>().SetBackend(std::make_unique<SdlHaptics>());
  // After the drivers are up: keep them mapped so the leak checker can tell their memory from ours.
  PinLoadedLibraries();

  g_platformAlive = true;
  previousDevice_ = world_.input().device();
  world_.input().SetDevice(&pointer_);
  SDL_DisplayMode mode;
  if (SDL_GetCurrentDisplayMode(std::max(SDL_GetWindowDisplayIndex(window_), 0), &mode) == 0)
    refreshRate_ = mode.refresh_rate;
  UpdateScreen();
  ApplyDeviceSettings();
}

Platform::~Platform() {
#ifdef __EMSCRIPTEN__
  if (browserLoop_) emscripten_cancel_main_loop();
#endif
  if (world_.input().device() == &pointer_) world_.input().SetDevice(previousDevice_);
  if (mixer_ && mixer_->open()) world_.service<engine::AudioSystem>().SetBackend(nullptr);
  world_.service<engine::Haptics>().SetBackend(nullptr);
#ifdef __EMSCRIPTEN__
  // SDL closes the page's audio node without taking its handler away, and a block the browser
  // had already asked for would then be mixed from the freed device (a later platform's reopening
  // makes that memory someone else's).
  EM_ASM({
    var sdl = Module['SDL2'];
    if (sdl && sdl.audio && sdl.audio.scriptProcessorNode) sdl.audio.scriptProcessorNode.onaudioprocess = null;
  });
#endif
  mixer_.reset();
  renderer_.reset();
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_EnableScreenSaver();
  SDL_QuitSubSystem(subsystems_);
  g_platformAlive = false;
}

bool Platform::glEs() const { return gl::IsEs(); }

void Platform::UpdateScreen() {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  width_ = std::max(w, 0);
  height_ = std::max(h, 0);
  if (inputIgnored_) return;
  engine::Screen& screen = world_.screen();
  screen.width = width_;
  screen.height = height_;
  float ddpi = 0;
  if (SDL_GetDisplayDPI(std::max(SDL_GetWindowDisplayIndex(window_), 0), &ddpi, nullptr, nullptr) == 0 && ddpi > 0)
    screen.dpi = ddpi;
}

void Platform::SetFocus(bool focused) {
  if (inputIgnored_ || focused == focused_) return;
  focused_ = focused;
  world_.SetApplicationFocus(focused);
}

void Platform::ApplyDeviceSettings() {
  const engine::DeviceSettings& device = world_.device();
  const int swap = device.vSyncCount > 0 ? device.vSyncCount : 0;
#ifdef __EMSCRIPTEN__
  // The page's animation frames are the v-sync; a swap interval here would retime the browser's
  // loop (0: a timer loop as fast as it can go).
  appliedSwap_ = swap;
#endif
  if (swap != appliedSwap_) {
    if (SDL_GL_SetSwapInterval(swap) != 0 && swap > 1) SDL_GL_SetSwapInterval(1);
    appliedSwap_ = swap;
    swapPaces_ = swap > 0 && SDL_GL_GetSwapInterval() > 0 && refreshRate_ > 0;
  }
  if (static_cast<int>(device.neverSleep) != appliedNeverSleep_) {
    if (device.neverSleep)
      SDL_DisableScreenSaver();
    else
      SDL_EnableScreenSaver();
    appliedNeverSleep_ = device.neverSleep ? 1 : 0;
  }
}

void Platform::PumpEvents() {
  SDL_Event event;
  const Uint32 ours = SDL_GetWindowID(window_);
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT:
        windowClosed_ = true;
        world_.Quit();
        break;
      case SDL_APP_WILLENTERBACKGROUND: SetFocus(false); break;
      case SDL_APP_DIDENTERFOREGROUND: SetFocus(true); break;
      case SDL_DISPLAYEVENT:
        if (event.display.event == SDL_DISPLAYEVENT_ORIENTATION) UpdateScreen();
        break;
      case SDL_WINDOWEVENT:
        if (event.window.windowID != ours) break;
        switch (event.window.event) {
          case SDL_WINDOWEVENT_FOCUS_GAINED: SetFocus(true); break;
          case SDL_WINDOWEVENT_FOCUS_LOST: SetFocus(false); break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_RESIZED:
          case SDL_WINDOWEVENT_DISPLAY_CHANGED: UpdateScreen(); break;
          case SDL_WINDOWEVENT_CLOSE:
            windowClosed_ = true;
            world_.Quit();
            break;
          default: break;
        }
        break;
      default: {
        if (inputIgnored_) break;
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        FeedPointer(event, {static_cast<float>(ww), static_cast<float>(wh)},
                    {static_cast<float>(width_), static_cast<float>(height_)}, pointer_);
        break;
      }
    }
  }
}

bool Platform::ShouldStep() const { return focused_ || world_.device().runInBackground; }

bool Platform::Step(double realDeltaSeconds) {
  if (!ShouldStep()) return false;
  const uint64_t start = SDL_GetPerformanceCounter();
  world_.Step(realDeltaSeconds);
  stepTimes_.seconds +=
      static_cast<double>(SDL_GetPerformanceCounter() - start) / static_cast<double>(SDL_GetPerformanceFrequency());
  ++stepTimes_.steps;
  return true;
}

void Platform::Render() {
  // The world's screen is the drawable; a resize mid-frame is picked up on the next events.
  if (!inputIgnored_) {
    world_.screen().width = width_;
    world_.screen().height = height_;
  }
  renderer_->Render(world_, width_, height_);
}

Pixels Platform::ReadPixels() const {
  gl::glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return ReadFramebuffer(width_, height_);
}

void Platform::Present() {
  SDL_GL_SwapWindow(window_);
  // (A page's frames are the browser's animation frames: it finishes them itself.)
#if !defined(__EMSCRIPTEN__)
  if (paced_) return;
  // Bounded, so a lost device cannot hang the loop; a frame of this game draws in milliseconds.
  constexpr GLuint64 kFrameWaitNs = 5'000'000'000;
  if (GLsync drawn = gl::glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0)) {
    gl::glClientWaitSync(drawn, GL_SYNC_FLUSH_COMMANDS_BIT, kFrameWaitNs);
    gl::glDeleteSync(drawn);
  } else {
    gl::glFinish();
  }
#endif
}

bool Platform::Frame(double realDeltaSeconds) {
  PumpEvents();
  const bool stepped = Step(realDeltaSeconds);
  Render();
  Present();
  return stepped;
}

const char* Platform::StopReason(const RunOptions& options, uint64_t frames) const {
  return world_.quitRequested() ? (windowClosed_ ? "the window was closed" : "the game asked to quit")
         : options.maxFrames > 0 && frames >= options.maxFrames ? "its frame limit"
                                                                : "its time limit";
}

#ifdef __EMSCRIPTEN__

uint64_t Platform::Run(const RunOptions& options) {
  if (browserLoop_) throw PlatformError("the browser's loop is already running");
  browserLoop_ = std::make_unique<BrowserLoop>();
  browserLoop_->options = options;
  browserLoop_->started =
      static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
  // fps 0: the browser's animation frames; false: return now, the page goes on running the loop.
  emscripten_set_main_loop_arg(&Platform::BrowserFrame, this, 0, false);
  return 0;
}

void Platform::StopBrowserLoop() {
  emscripten_cancel_main_loop();
  const std::unique_ptr<BrowserLoop> loop = std::move(browserLoop_);
  engine::Log::Info("window: stopped after " + std::to_string(loop->frames) +
                    " frames: " + StopReason(loop->options, loop->frames));
  if (loop->options.stopped) loop->options.stopped(loop->frames);
}

// One turn of Run's loop, minus the pacing (the display's) and the screenshot (a page has none).
void Platform::BrowserFrame(void* self) {
  Platform& p = *static_cast<Platform*>(self);
  BrowserLoop& loop = *p.browserLoop_;
  const RunOptions& options = loop.options;
  const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
  const double now = static_cast<double>(SDL_GetPerformanceCounter()) / frequency;
  if (p.world_.quitRequested() || (options.maxFrames > 0 && loop.frames >= options.maxFrames) ||
      (options.maxSeconds > 0 && now - loop.started >= options.maxSeconds))
    return p.StopBrowserLoop();
  if (options.beforeFrame) options.beforeFrame();
  p.ApplyDeviceSettings();
  // Time spent held is not game time: the first frame back steps a normal frame.
  const double dt = options.fixedStep > 0 ? options.fixedStep
                                          : (loop.held || loop.frames == 0 ? 1.0 / 60.0 : now - loop.last);
  if (options.frame) {
    const bool stepped = options.frame(dt);
    loop.held = !stepped;
    if (stepped) {
      loop.last = now;
      ++loop.frames;
    }
    if (p.world_.quitRequested()) return p.StopBrowserLoop();
    return;
  }
  p.PumpEvents();
  if (p.world_.quitRequested()) return p.StopBrowserLoop();
  if (!p.ShouldStep()) {
    loop.held = true;  // the browser keeps calling; a hidden page gets no animation frames at all
    return;
  }
  loop.held = false;
  loop.last = now;
  p.Step(dt);
  if (p.world_.quitRequested()) return p.StopBrowserLoop();
  p.Render();
  ++loop.frames;
  p.Present();
}

#else

uint64_t Platform::Run(const RunOptions& options) {
  const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
  auto now = [&] { return static_cast<double>(SDL_GetPerformanceCounter()) / frequency; };
  const double started = now();
  double last = started;
  double deadline = started;
  uint64_t frames = 0;
  bool wasHeld = false;
  Pixels lastFrame;
  // Paced frames wait for the display or the clock, time enough for the driver to catch up.
  struct Pacing {
    bool& paced;
    ~Pacing() { paced = false; }
  } pacing{paced_};
  paced_ = options.pace;
  screenshotError_.clear();
  while (!world_.quitRequested()) {
    if (options.maxFrames > 0 && frames >= options.maxFrames) break;
    if (options.maxSeconds > 0 && now() - started >= options.maxSeconds) break;
    if (options.beforeFrame) options.beforeFrame();
    ApplyDeviceSettings();
    PumpEvents();
    if (world_.quitRequested()) break;
    if (!ShouldStep()) {
      // Held in the background: no steps, and no busy loop either.
      wasHeld = true;
      SDL_WaitEventTimeout(nullptr, 100);
      continue;
    }
    const double t = now();
    // Time spent held is not game time: the first frame back steps a normal frame.
    double dt = options.fixedStep > 0 ? options.fixedStep : (wasHeld || frames == 0 ? 1.0 / 60.0 : t - last);
    wasHeld = false;
    last = t;
    Step(dt);
    if (world_.quitRequested()) break;
    Render();
    ++frames;
    const bool lastOne = options.maxFrames > 0 && frames >= options.maxFrames;
    if (!options.screenshotPath.empty() &&
        (lastOne || (options.maxSeconds > 0 && now() - started >= options.maxSeconds)))
      lastFrame = ReadPixels();
    Present();
    if (options.pace) {
      const int target = world_.device().targetFrameRate;
      if (!(target <= 0 && swapPaces_)) {
        const double period = 1.0 / (target > 0 ? target : 60);
        deadline += period;
        const double left = deadline - now();
        if (left < -period) deadline = now();  // fell behind: do not try to catch up
        if (left > 0.002) SDL_Delay(static_cast<Uint32>((left - 0.001) * 1000.0));
        while (now() < deadline) {
        }
      }
    }
  }
  // Every way out of the loop says why in the log, so a window that goes away (or stays up) after
  // a quit can be told apart from one that stopped on its own.
  engine::Log::Info("window: stopped after " + std::to_string(frames) + " frames: " + StopReason(options, frames));
  if (!options.screenshotPath.empty()) {
    if (lastFrame.rgba.empty()) {
      Render();
      lastFrame = ReadPixels();
      Present();
    }
    std::string why;
    if (!WritePng(lastFrame, options.screenshotPath, &why)) screenshotError_ = why.empty() ? "unknown error" : why;
  }
  return frames;
}

#endif

}  // namespace sdl
