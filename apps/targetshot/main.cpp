// targetshot: the game in a window (SDL2 + OpenGL ES 3.0), or headless with --headless.
//
//   targetshot                          window: boot, main menu, the local tournament lobby
//   targetshot --scene Demo             window on another registered scene (Demo: the renderer demo)
//   targetshot --width 720 --height 1280 | --fullscreen
//   targetshot --screenshot FILE --frames N   render N frames (fixed 1/60 s steps), write a PNG, exit
//   targetshot --headless               no window: fixed-step run that prints what happened
//   targetshot --store PATH             the saved-values file
//   targetshot --language DE            store the interface language (EN, RU, DE, ES) and start
//   targetshot --tournament-seed N ...  local tournament service settings (see service_options.h)
// Without a display (no DISPLAY / WAYLAND_DISPLAY, or no window could be opened) it says so and
// runs the scene offscreen for a few seconds, leaving a screenshot next to the executable.
#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/save_manager.h"
#include "demo/demo_scene.h"
#include "scenes/shell_scenes.h"
#include "tournament/custom_data.h"
#include "tournament_local/local_service.h"
#include "engine/log.h"
#include "engine/store.h"
#include "engine/world.h"
#include "headless/runner.h"
#include "sdl/platform.h"

namespace {

struct Options {
  bool headless = false;
  std::string screenshot;
  uint64_t frames = 0;
  int width = 540;
  int height = 960;
  bool fullscreen = false;
  double seconds = 0;
  std::string scene = content::kBootScene;
  std::optional<int> language;  // stored "Language" to write before the game starts
};

void Usage() {
  std::puts(
      "usage: targetshot [--headless] [--screenshot FILE --frames N] [--width W --height H] [--fullscreen]\n"
      "                  [--seconds S] [--scene NAME] [--language EN|RU|DE|ES] [--store PATH]\n"
      "                  [--tournament-seed N] [--tournament-fail-rate R] [--tournament-fail-next N]\n"
      "                  [--tournament-latency S] "
      "[--tournament-store PATH]");
}

std::optional<Options> Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    auto value = [&](const char* name) -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "%s needs a value\n", name);
        return nullptr;
      }
      return argv[++i];
    };
    auto number = [&](const char* name, long min) -> std::optional<long> {
      const char* v = value(name);
      if (!v) return std::nullopt;
      char* end = nullptr;
      const long n = std::strtol(v, &end, 10);
      if (!end || *end || n < min) {
        std::fprintf(stderr, "%s wants a whole number of at least %ld, not '%s'\n", name, min, v);
        return std::nullopt;
      }
      return n;
    };
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--screenshot") {
      const char* v = value("--screenshot");
      if (!v) return std::nullopt;
      o.screenshot = v;
    } else if (a == "--frames") {
      auto n = number("--frames", 1);
      if (!n) return std::nullopt;
      o.frames = static_cast<uint64_t>(*n);
    } else if (a == "--width" || a == "--height") {
      auto n = number(a == "--width" ? "--width" : "--height", 16);
      if (!n) return std::nullopt;
      (a == "--width" ? o.width : o.height) = static_cast<int>(*n);
    } else if (a == "--seconds") {
      auto n = number("--seconds", 1);
      if (!n) return std::nullopt;
      o.seconds = static_cast<double>(*n);
    } else if (a == "--language") {
      const char* v = value("--language");
      if (!v) return std::nullopt;
      static constexpr std::string_view kCodes[] = {"EN", "RU", "DE", "ES"};  // stored as 0..3
      for (int code = 0; code < 4; ++code)
        if (kCodes[code] == v) o.language = code;
      if (!o.language) {
        std::fprintf(stderr, "--language wants EN, RU, DE or ES, not '%s'\n", v);
        return std::nullopt;
      }
    } else if (a == "--scene") {
      const char* v = value("--scene");
      if (!v) return std::nullopt;
      o.scene = v;
    } else if (a == "--store" || (a.rfind("--tournament-", 0) == 0 && a.find('=') == std::string_view::npos)) {
      if (!value(argv[i])) return std::nullopt;  // read by DefaultStorePath and the tournament service
    } else if (a.rfind("--store=", 0) == 0 || a.rfind("--tournament-", 0) == 0) {
    } else if (a == "--help" || a == "-h") {
      Usage();
      std::exit(0);
    } else {
      std::fprintf(stderr, "unknown option '%s'\n", argv[i]);
      Usage();
      return std::nullopt;
    }
  }
  if (!o.screenshot.empty() && o.frames == 0) o.frames = 60;
  return o;
}

// Stores, scenes and the tournament service; the returned service must outlive the run.
std::unique_ptr<tournament_local::LocalTournamentService> PrepareWorld(engine::World& world, const Options& o, int argc,
                                                                       char** argv) {
  world.SetStore(engine::OpenStore(engine::DefaultStorePath(argc, argv)));
  content::ShellOptions shell;
  // The progression record lives for the whole run; its elements are added by the screens that own them.
  shell.addToBoot = [](engine::World& w) { w.CreateObject("CustomData")->AddComponent<CustomData>(); };
  content::RegisterShellScenes(world, shell);
  content::RegisterDemoScene(world);
  auto service = tournament_local::StartLocalService(world, argc, argv);
  if (!world.HasScene(o.scene)) {
    std::fprintf(stderr, "targetshot: there is no scene \"%s\"\n", o.scene.c_str());
    return nullptr;
  }
  world.LoadSceneNow(o.scene);
  // After the boot's first-run defaults, before any sound manager starts: the game has no language
  // screen, and the sound manager applies the stored choice at every start.
  if (o.language) world.store().SetInt("Language", *o.language);
  return service;
}

int RunHeadless(const Options& o, int argc, char** argv) {
  engine::World world;
  const auto service = PrepareWorld(world, o, argc, argv);
  if (!service) return 2;
  headless::Runner runner(world);
  const uint64_t frames = runner.RunSeconds(o.seconds > 0 ? o.seconds : 4.0);
  std::printf("targetshot (headless): %llu frames, %.2f s of game time, %zu objects alive\n",
              static_cast<unsigned long long>(frames), world.time().time, world.objectCount());
  std::printf("device settings: %d fps target, v-sync %d, never sleep %s, run in background %s\n",
              world.device().targetFrameRate, world.device().vSyncCount, world.device().neverSleep ? "yes" : "no",
              world.device().runInBackground ? "yes" : "no");
  std::printf("active scene: %s\n", world.activeScene().c_str());
  return 0;
}

std::string NextToExecutable(const char* file) {
  char* base = SDL_GetBasePath();
  std::string path = base ? std::string(base) + file : std::string(file);
  SDL_free(base);
  return std::filesystem::absolute(path).string();
}

// Returns the exit code; nullopt when no window could be opened (the caller may go offscreen).
std::optional<int> RunWindow(const Options& o, int argc, char** argv, bool offscreen) {
  engine::World world;
  const auto service = PrepareWorld(world, o, argc, argv);
  if (!service) return 2;
  sdl::WindowOptions window;
  window.width = o.width;
  window.height = o.height;
  window.fullscreen = o.fullscreen && !offscreen;
  std::optional<sdl::Platform> platform;
  try {
    platform.emplace(world, window);
  } catch (const sdl::PlatformError& e) {
    if (offscreen) {
      std::fprintf(stderr, "targetshot: %s\n", e.what());
      return 1;
    }
    std::printf("No window could be opened (%s): running offscreen instead.\n", e.what());
    std::fflush(stdout);
    return std::nullopt;
  }
  engine::Log::Info("window " + std::to_string(platform->width()) + " x " + std::to_string(platform->height()) + ", " +
                    platform->glVersion() + ", engine seed " + std::to_string(world.random().seed()) +
                    (platform->audioOpen() ? "" : ", no sound"));

  sdl::RunOptions run;
  if (!o.screenshot.empty()) {
    run.maxFrames = o.frames;
    run.fixedStep = 1.0 / 60.0;
    run.pace = false;
    run.screenshotPath = o.screenshot;
  } else if (offscreen) {
    run.maxSeconds = o.seconds > 0 ? o.seconds : 3.0;
    run.screenshotPath = NextToExecutable("targetshot-offscreen.png");
  } else {
    run.maxSeconds = o.seconds;
    run.maxFrames = o.frames;
  }
  const uint64_t frames = platform->Run(run);
  if (!run.screenshotPath.empty()) {
    if (!std::filesystem::exists(run.screenshotPath)) {
      std::fprintf(stderr, "targetshot: the screenshot could not be written to %s\n", run.screenshotPath.c_str());
      return 1;
    }
    std::printf("%llu frames rendered; screenshot: %s\n", static_cast<unsigned long long>(frames), run.screenshotPath.c_str());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Options> options = Parse(argc, argv);
  if (!options) return 2;
  if (options->headless) return RunHeadless(*options, argc, argv);

  sdl::UseLocalShaderCache();
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  bool offscreen = driver && std::string_view(driver) == "offscreen";
  if (!sdl::DisplayAvailable()) {
    std::printf("No display here (DISPLAY and WAYLAND_DISPLAY are unset): running the game offscreen for a few seconds.\n");
    std::fflush(stdout);
    offscreen = true;
  }
  // Offscreen, keep a chosen sound driver; without one there may be no sound card either.
  const auto goOffscreen = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
  };
  if (offscreen) goOffscreen();
  if (std::optional<int> code = RunWindow(*options, argc, argv, offscreen)) return *code;
  goOffscreen();
  return RunWindow(*options, argc, argv, true).value_or(1);
}
