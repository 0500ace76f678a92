// targetshot: the game in a window (SDL2 + OpenGL ES 3.0), or headless with --headless.
//
//   targetshot                          window: boot, main menu, the local tournament lobby
//   targetshot --scene Demo             window on another registered scene (Demo: the renderer demo;
//                                       Game: a match on the default range; Range: every target rig)
//   targetshot --width 720 --height 1280 | --fullscreen
//   targetshot --screenshot FILE --frames N   render N frames (fixed 1/60 s steps), write a PNG, exit
//   targetshot --headless               no window: fixed-step run that prints what happened
//   targetshot --seconds 2.5 | --frames N     stop after a while
//   targetshot --store PATH             the saved-values file
//   targetshot --language DE            store the interface language (EN, RU, DE, ES) and start
//   targetshot --engine-seed N          seed the engine's generator (see below)
//   targetshot --bot steady             a bot plays one match through the real renderer
//   targetshot --tournament-seed N ...  local tournament service settings (see service_options.h)
//   targetshot --record PATH            keep each finished match's replay in a file or a folder
//   targetshot --replay FILE [--replay-speed X]   watch a recorded match again
//
// Every option is checked before anything opens (cli/game_options.h): an unknown option, a missing or bad
// value, an unknown scene, a screenshot file that cannot be written or a store path that must be
// refused (either store's, on /proc or /sys too, or the tournament replays' folder) prints one line
// "targetshot: ..." on stderr and exits with status 2, with nothing made.
// The engine's generator gets a fresh seed per window launch, logged with the window line, so the
// cosmetic randomness differs between starts; headless and screenshot runs keep the engine's fixed
// default, so the same arguments give the same run; --engine-seed N fixes it for any run.
// Without a display (no DISPLAY / WAYLAND_DISPLAY) and with no video driver chosen, a plain start
// shows what the game does instead: the steady bot plays one match offscreen through the real
// renderer, prints each shot and the score, and leaves the finish window next to the executable.
// Otherwise, when no window can be opened, it runs the scene offscreen for a few seconds and leaves
// a screenshot there.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/main_menu_controller.h"
#include "app/save_manager.h"
#include "cli/game_options.h"
#include "cli/log_routing.h"
#include "demo/demo_scene.h"
#include "engine/log.h"
#include "engine/replay.h"
#include "engine/store.h"
#include "engine/world.h"
#include "headless/runner.h"
#include "progression/progression_tables.h"
#include "progression/saved_values.h"
#include "scenes/game_scene.h"
#include "scenes/shell_scenes.h"
#include "sdl/platform.h"
#include "sim/window.h"
#include "tournament/custom_data.h"
#include "tournament_local/local_service.h"
#include "tournament_local/replay_player.h"

namespace {

using targetshot::Options;

// Scenes, stores and the tournament service; the returned service must outlive the run. Null after
// printing the one line that says why the run cannot start (exit status 2).
std::unique_ptr<tournament_local::LocalTournamentService> PrepareWorld(engine::World& world, const Options& o) {
  content::ShellOptions shell;
  // The progression record lives for the whole run, with every badge from the first match on.
  shell.addToBoot = [](engine::World& w) { content::AddProgressionRecord(w); };
  content::RegisterAllScenes(world, shell);
  content::RegisterDemoScene(world);
  // Before any store is opened or created, so a mistyped scene leaves no files behind.
  if (!world.HasScene(o.scene)) {
    std::fprintf(stderr, "%s\n", targetshot::UnknownSceneError(o.scene, world.SceneNames()).c_str());
    return nullptr;
  }
  const targetshot::PassedOn args(o);
  const engine::StoreLocation gameStore = engine::DefaultStorePath(args.argc(), args.argv());
  tournament_local::ServiceOptions serviceOptions =
      tournament_local::ServiceOptions::FromCommandLine(args.argc(), args.argv());
  // Every path before anything is made, so a refused one leaves nothing behind (the game's store
  // included when it is the service's path that is refused).
  for (const std::string& problem : {engine::StorePathProblem(gameStore, "store"),
                                     engine::StorePathProblem(serviceOptions.storePath, "tournament store"),
                                     targetshot::ReplayFolderProblem(serviceOptions.storePath)}) {
    if (problem.empty()) continue;
    std::fprintf(stderr, "targetshot: %s\n", problem.c_str());
    return nullptr;
  }
  std::unique_ptr<tournament_local::LocalTournamentService> service;
  try {
    world.SetStore(engine::OpenStore(gameStore));
    service = tournament_local::StartLocalService(world, std::move(serviceOptions));
    service->SetReplaySavedValueCheck(content::SavedValueProblem);
  } catch (const engine::StoreRefused& e) {
    std::fprintf(stderr, "targetshot: %s\n", e.what());
    return nullptr;
  }
  // Before the scene is built, for the texts that translate themselves as they are created (a room
  // opened directly with --scene), and again after it, because on a first run the boot writes its
  // defaults (English among them) while it is built; the sound manager applies the stored choice at
  // its start.
  if (o.language) world.store().SetInt("Language", *o.language);
  world.LoadSceneNow(o.scene);
  if (o.language) world.store().SetInt("Language", *o.language);
  return service;
}

void RecordMatches(tournament_local::LocalTournamentService& service, const std::string& record, uint64_t engineSeed) {
  service.recorder().engineSeed = engineSeed;
  if (!record.empty()) tournament_local::WriteReplaysTo(service.recorder(), record);
}

// The recorded match in the window at its pace (times speed); the player's input is ignored.
int RunReplay(const Options& o, const engine::Replay& replay) {
  engine::World world;
  content::ShellOptions shell;
  shell.addToBoot = [](engine::World& w) { content::AddProgressionRecord(w); };
  content::RegisterAllScenes(world, shell);
  tournament_local::ReplayPlayer player(world, replay, content::kBootScene);
  sdl::WindowOptions window;
  window.title = "targetshot (replay: " + replay.header.tournamentName + ")";
  // The recorded touches are positions on the recorded screen.
  window.width = replay.header.screenWidth;
  window.height = replay.header.screenHeight;
  window.resizable = false;
  std::optional<sdl::Platform> platform;
  try {
    platform.emplace(world, window);
  } catch (const sdl::PlatformError& e) {
    std::fprintf(stderr, "targetshot: %s\n", e.what());
    return 1;
  }
  platform->SetInputIgnored(true);
  player.AttachPointer();
  const tournament_local::ReplayPlayer::Stepper step = [&](double dt) { platform->Frame(dt); };
  if (!player.EnterMatch(step)) {
    std::fprintf(stderr, "targetshot: the replay's match could not be entered\n");
    return 1;
  }
  const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
  const uint64_t start = SDL_GetPerformanceCounter();
  const auto seconds = [&] { return static_cast<double>(SDL_GetPerformanceCounter() - start) / frequency; };
  double due = 0;  // recorded seconds up to the frame about to be played
  std::printf("replay: the match is entered; its %zu recorded frames play at %g times their pace\n",
              player.replay().frames.size(), o.replaySpeed);
  std::fflush(stdout);
  while (!player.done() && !world.quitRequested()) {
    due += player.NextFrameSeconds() / o.replaySpeed;
    // A due time that is no number (or too far to say) is not waited for: the frame is played now.
    if (!std::isfinite(due)) due = seconds();
    // The window's events are taken while waiting too, so it can be closed at any pace.
    for (double now = seconds(); now < due && !world.quitRequested(); now = seconds()) {
      platform->PumpEvents();
      if (due - now > 0.002) SDL_Delay(static_cast<Uint32>(std::min(due - now - 0.001, 0.05) * 1000.0));
    }
    if (world.quitRequested()) break;
    player.PlayFrame(step);
  }
  const tournament_local::ReplayVerdict v = player.Verdict();
  std::printf("replay: recorded score %d, replayed score %s, %s\n", v.recordedScore,
              v.replayedScore ? std::to_string(*v.replayedScore).c_str() : "none", v.Describe().c_str());
  return 0;
}

std::string SeedNote(uint64_t seed) { return "engine seed " + std::to_string(seed) + " (repeat with --engine-seed N)"; }

int RunHeadless(const Options& o, uint64_t engineSeed) {
  engine::World world;
  world.random().Seed(engineSeed);
  const auto service = PrepareWorld(world, o);
  if (!service) return 2;
  headless::Runner runner(world);
  engine::Log::Info("headless, " + SeedNote(engineSeed));
  // --seconds and --frames both stop the run, whichever comes first.
  uint64_t limit = static_cast<uint64_t>(std::llround((o.seconds > 0 ? o.seconds : 4.0) / runner.frameSeconds()));
  if (o.frames > 0) limit = o.seconds > 0 ? std::min(limit, o.frames) : o.frames;
  const uint64_t frames = runner.Run(limit);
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
// A replay the lobby asks to watch ends the run and comes back in *watch.
// backToLobby: the run follows a replay watched from the lobby, so it opens the lobby again.
std::optional<int> RunWindow(const Options& o, uint64_t engineSeed, bool offscreen,
                             std::optional<engine::Replay>* watch = nullptr, bool backToLobby = false) {
  engine::World world;
  world.random().Seed(engineSeed);
  const auto service = PrepareWorld(world, o);
  if (!service) return 2;
  if (backToLobby) MainMenuController::ReturnToLobbyWhenShown(world);
  RecordMatches(*service, o.record, world.random().seed());
  if (watch)
    service->watchRequested.Subscribe([watch, &world](const engine::Replay& replay) {
      // A replay takes a world of its own: this one ends, and starts again after it.
      *watch = replay;
      world.Quit();
    });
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
                    platform->glVersion() + ", " + SeedNote(world.random().seed()) +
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
    if (!platform->screenshotError().empty()) {
      std::fprintf(stderr, "targetshot: the screenshot could not be written to %s: %s\n", run.screenshotPath.c_str(),
                   platform->screenshotError().c_str());
      return 1;
    }
    std::printf("%llu frames rendered; screenshot: %s\n", static_cast<unsigned long long>(frames),
                run.screenshotPath.c_str());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const targetshot::ParseResult parsed = targetshot::ParseCommandLine(argc, argv);
  if (!parsed.options) {
    std::fprintf(stderr, "%s\n", parsed.error.c_str());
    return 2;
  }
  const Options& options = *parsed.options;
  if (options.help) {
    std::fputs(targetshot::UsageText().c_str(), stdout);
    return 0;
  }
  // Before the world and the window: a long render must not end in a file that cannot be written.
  if (!options.screenshot.empty()) {
    if (const std::string problem = targetshot::ScreenshotProblem(options.screenshot); !problem.empty()) {
      std::fprintf(stderr, "targetshot: --screenshot cannot write '%s': %s\n", options.screenshot.c_str(),
                   problem.c_str());
      return 2;
    }
  }
  // The same for the replays: a match must not end in one that cannot be kept.
  if (!options.record.empty()) {
    std::error_code ec;
    const bool folder = options.record.ends_with('/') || std::filesystem::is_directory(options.record, ec);
    if (const std::string problem = engine::ReplayPathProblem(options.record, folder); !problem.empty()) {
      std::fprintf(stderr, "targetshot: --record cannot write '%s': %s\n", options.record.c_str(), problem.c_str());
      return 2;
    }
  }
  std::optional<engine::Replay> replay;
  if (!options.replay.empty()) {
    engine::ReplayRead read = engine::ReadReplayFile(options.replay, content::SavedValueProblem);
    if (!read.replay) {
      std::fprintf(stderr, "targetshot: --replay %s: %s\n", options.replay.c_str(), read.message.c_str());
      return 2;
    }
    replay = std::move(read.replay);
    // Watching from the command line: stderr is for what went wrong (a replay watched from the
    // lobby keeps the window game's log).
    if (const std::string error = command_line::RouteLogForCommandLine("targetshot"); !error.empty()) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 2;
    }
  }
  const uint64_t engineSeed = targetshot::FixedEngineSeed(options).value_or(targetshot::FreshSeed());
  if (options.headless) return RunHeadless(options, engineSeed);

  sdl::UseLocalShaderCache();
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  bool offscreen = driver && std::string_view(driver) == "offscreen";
  const bool display = sdl::DisplayAvailable();
  const bool plainStart = options.scene == content::kBootScene && options.screenshot.empty() && !options.seconds &&
                          !options.frames && options.passOn.empty() && options.replay.empty() && options.record.empty();
  const bool showcase = !display && !driver && plainStart;
  if (!display) {
    std::printf(showcase ? "No display here (DISPLAY and WAYLAND_DISPLAY are unset): a bot plays one match offscreen.\n"
                         : "No display here (DISPLAY and WAYLAND_DISPLAY are unset): running the game offscreen for a "
                           "few seconds.\n");
    std::fflush(stdout);
    offscreen = true;
  }
  // Offscreen, keep a chosen sound driver; without one there may be no sound card either.
  const auto goOffscreen = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
  };
  if (replay) {
    if (offscreen) goOffscreen();
    return RunReplay(options, *replay);
  }
  if (!options.bot.empty() || showcase) {
    if (offscreen) goOffscreen();
    sim::SimOptions bot;
    bot.bot = options.bot == "quick"  ? sim::BotKind::Quick
              : options.bot == "wild" ? sim::BotKind::Wild
                                      : sim::BotKind::Steady;
    bot.engineSeed = engineSeed;
    bot.record = options.record;
    const std::string shot = options.screenshot.empty() ? NextToExecutable("targetshot-finish.png")
                                                        : options.screenshot;
    std::printf("The %s bot plays one match through the real renderer:\n", sim::BotName(bot.bot));
    std::fflush(stdout);
    return sim::PlayInWindow(bot, shot, options.width, options.height);
  }
  if (offscreen) goOffscreen();
  std::optional<engine::Replay> watch;
  for (bool watched = false;; watched = true) {
    const std::optional<int> code = RunWindow(options, engineSeed, offscreen, &watch, watched);
    if (!watch) {
      if (code) return *code;
      break;
    }
    RunReplay(options, *watch);
    watch.reset();
  }
  goOffscreen();
  return RunWindow(options, engineSeed, true).value_or(1);
}
