// targetshot in a browser page: the window app's game (boot, main menu, the local tournament lobby)
// on the page's canvas, stepped by the browser's animation frames.
//
// Options come from the page address instead of a command line, each as the window app's option
// of the same name (checked by the same parser):
//   ?language=DE            store the interface language (EN, RU, DE, ES) and start
//   ?bot=steady             the steady bot aims the match's shots (the page's tests tap the rest)
//   ?engineSeed=N           seed the engine's generator (otherwise a fresh one per load, logged)
//   ?tournamentSeed=N       the local tournament service's seed (also tournamentFailRate,
//                           tournamentFailNext, tournamentLatency, tournamentRotation, tournamentRotate)
//   ?scene=NAME             start on another registered scene
// The saved values and the tournament service's store are files under /data, which the page keeps
// in the browser's storage. Sounds are synthesised a slice per frame (a page has one thread) and
// not cached on disk.
#include <emscripten.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/main_menu_controller.h"
#include "audio/sound_bank.h"
#include "cli/game_options.h"
#include "demo/demo_scene.h"
#include "engine/log.h"
#include "engine/replay.h"
#include "engine/store.h"
#include "engine/world.h"
#include "progression/progression_tables.h"
#include "progression/saved_values.h"
#include "scenes/game_scene.h"
#include "scenes/shell_scenes.h"
#include "sdl/platform.h"
#include "sdl/web_page.h"
#include "test_hooks.h"
#include "tournament_local/local_service.h"
#include "tournament_local/replay_player.h"

namespace {

constexpr const char* kDataDir = "/data";
// Of a 16.7 ms frame, what the sound warm-up may take (a clip is never split, so a long one takes more).
constexpr double kSoundSliceSeconds = 0.004;

// ---------------------------------------------------------------- the page address

std::string Decode(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
               std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// "engineSeed" -> "--engine-seed"
std::string OptionName(std::string_view key) {
  std::string out = "--";
  for (char c : key) {
    if (std::isupper(static_cast<unsigned char>(c))) {
      out += '-';
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else {
      out += c;
    }
  }
  return out;
}

// The command line the page address stands for: the stores under /data, then each known query
// option as "--name=value" (a bare key, like ?tournamentRotate, as "--name"). Others are logged and
// left out: a page has no screenshot, headless or window size options.
std::vector<std::string> ArgumentsFromQuery(std::string_view query) {
  static const std::vector<std::string_view> kKnown = {"language",           "bot",
                                                       "engineSeed",         "scene",
                                                       "tournamentSeed",     "tournamentFailRate",
                                                       "tournamentFailNext", "tournamentLatency",
                                                       "tournamentRotation", "tournamentRotate"};
  std::vector<std::string> args = {"targetshot", std::string("--store=") + kDataDir + "/store.sqlite",
                                   std::string("--tournament-store=") + kDataDir + "/tournament.sqlite"};
  if (!query.empty() && query.front() == '?') query.remove_prefix(1);
  while (!query.empty()) {
    const size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (pair.empty()) continue;
    const size_t eq = pair.find('=');
    const std::string key = Decode(pair.substr(0, eq));
    bool known = false;
    for (std::string_view k : kKnown) known = known || k == key;
    if (!known) {
      engine::Log::Warning("page address: '" + key + "' is not an option of the page; ignoring it");
      continue;
    }
    args.push_back(eq == std::string_view::npos ? OptionName(key)
                                                : OptionName(key) + "=" + Decode(pair.substr(eq + 1)));
  }
  return args;
}

// ---------------------------------------------------------------- the game

// What the page runs; members go in reverse order: the page, the window, the service, the world.
struct Game {
  engine::World world;
  std::unique_ptr<tournament_local::LocalTournamentService> service;
  std::optional<sdl::Platform> platform;
  std::optional<sdl::WebPage> page;
};

struct Watching {
  engine::World world;
  std::optional<tournament_local::ReplayPlayer> player;
  std::optional<sdl::Platform> platform;
  double due = 0;      // recorded seconds up to the frame about to be played
  double started = 0;  // page clock when the match began, s
};

targetshot::Options g_options;
uint64_t g_engineSeed = 0;
std::unique_ptr<Game> g_game;
std::unique_ptr<Watching> g_watching;
std::optional<engine::Replay> g_watch;  // a replay the lobby asked to watch

EM_JS(void, ShowOnPage, (const char* text), {
  if (typeof window === 'object' && window.tsShell && window.tsShell.fail)
    window.tsShell.fail(window.tsShell.say ? window.tsShell.say('cannotStart') : 'The game could not start', UTF8ToString(text));
});

// Why the game cannot start, in the log and on the page ("targetshot: " taken off a parser's line).
void ShowError(std::string message) {
  if (message.rfind("targetshot: ", 0) == 0) message.erase(0, 12);
  std::fprintf(stderr, "targetshot: %s\n", message.c_str());
  ShowOnPage(message.c_str());
}

double PageSeconds() { return emscripten_get_now() / 1000.0; }

// The window's size in CSS pixels: the browser window's (the page's canvas fills it).
sdl::WindowOptions PageWindow() {
  sdl::WindowOptions window;
  window.title = "targetshot";
  window.width = std::max(EM_ASM_INT({ return window.innerWidth | 0; }), 1);
  window.height = std::max(EM_ASM_INT({ return window.innerHeight | 0; }), 1);
  return window;
}

void StartGame(bool backToLobby);
void StartWatching(const engine::Replay& replay);

// After the loop of the game or of a replay has stopped, outside of it.
void AfterStop(void*) {
  web_hooks::Detach();
  g_game.reset();
  g_watching.reset();
  if (g_watch) {
    const engine::Replay replay = std::move(*g_watch);
    g_watch.reset();
    StartWatching(replay);
    return;
  }
  engine::Log::Info("the game has ended");
}

void StartGame(bool backToLobby) {
  g_game = std::make_unique<Game>();
  Game& game = *g_game;
  engine::World& world = game.world;
  world.random().Seed(g_engineSeed);
  content::ShellOptions shell;
  // The progression record lives for the whole run, with every badge from the first match on.
  shell.addToBoot = [](engine::World& w) { content::AddProgressionRecord(w); };
  content::RegisterAllScenes(world, shell);
  content::RegisterDemoScene(world);
  if (!world.HasScene(g_options.scene)) {
    ShowError(targetshot::UnknownSceneError(g_options.scene, world.SceneNames()));
    return;
  }
  const targetshot::PassedOn args(g_options);
  try {
    world.SetStore(engine::OpenStore(engine::DefaultStorePath(args.argc(), args.argv())));
    game.service = tournament_local::StartLocalService(world, args.argc(), args.argv());
    game.service->SetReplaySavedValueCheck(content::SavedValueProblem);
  } catch (const engine::StoreRefused& e) {
    ShowError(e.what());
    return;
  }
  // Before the scene is built and again after it, as the window app does: a first run's boot writes
  // its defaults (English among them) while it is built.
  if (g_options.language) world.store().SetInt("Language", *g_options.language);
  world.LoadSceneNow(g_options.scene);
  if (g_options.language) world.store().SetInt("Language", *g_options.language);
  if (backToLobby) MainMenuController::ReturnToLobbyWhenShown(world);
  game.service->recorder().engineSeed = world.random().seed();
  game.service->watchRequested.Subscribe([](const engine::Replay& replay) {
    // A replay takes a world of its own: this one ends, and starts again after it.
    g_watch = replay;
    g_game->world.Quit();
  });

  try {
    game.platform.emplace(world, PageWindow());
  } catch (const sdl::PlatformError& e) {
    ShowError(e.what());
    return;
  }
  game.page.emplace(*game.platform);
  engine::Log::Info("window " + std::to_string(game.platform->width()) + " x " +
                    std::to_string(game.platform->height()) + ", " + game.platform->glVersion() + ", engine seed " +
                    std::to_string(world.random().seed()) + " (repeat with ?engineSeed=N)" +
                    (game.platform->audioOpen() ? "" : ", no sound"));
  web_hooks::Attach(world, *game.platform, *game.service, g_options.bot, world.random().seed());

  sdl::RunOptions run;
  run.beforeFrame = [] { content::WarmSoundsFor(kSoundSliceSeconds); };
  run.frame = [](double dt) {
    const bool stepped = web_hooks::Frame(dt);
    g_game->page->FramePresented();
    return stepped;
  };
  run.stopped = [](uint64_t) { emscripten_async_call(AfterStop, nullptr, 0); };
  game.platform->Run(run);
}

// ---------------------------------------------------------------- a replay watched from the lobby

void WatchFrame(void*) {
  Watching& w = *g_watching;
  tournament_local::ReplayPlayer& player = *w.player;
  const tournament_local::ReplayPlayer::Stepper step = [&w](double dt) { w.platform->Frame(dt); };
  // The recorded pace: every recorded frame whose time has come, at most a few per animation frame.
  const double now = PageSeconds() - w.started;
  // A due time that is no number is not waited for: the next frame is played now.
  if (!std::isfinite(w.due)) w.due = now;
  for (int played = 0; played < 4 && !player.done() && !w.world.quitRequested() && now >= w.due; ++played) {
    w.due += player.NextFrameSeconds();
    player.PlayFrame(step);
  }
  if (!player.done() && !w.world.quitRequested()) return;
  emscripten_cancel_main_loop();
  const tournament_local::ReplayVerdict v = player.Verdict();
  web_hooks::ReplayEnded(v);
  std::printf("replay: recorded score %d, replayed score %s, %s\n", v.recordedScore,
              v.replayedScore ? std::to_string(*v.replayedScore).c_str() : "none", v.Describe().c_str());
  emscripten_async_call(
      [](void*) {
        g_watching.reset();
        StartGame(true);  // back at the lobby
      },
      nullptr, 0);
}

void StartWatching(const engine::Replay& replay) {
  g_watching = std::make_unique<Watching>();
  Watching& w = *g_watching;
  content::ShellOptions shell;
  shell.addToBoot = [](engine::World& world) { content::AddProgressionRecord(world); };
  content::RegisterAllScenes(w.world, shell);
  w.player.emplace(w.world, replay, content::kBootScene);
  sdl::WindowOptions window = PageWindow();
  window.title = "targetshot (replay: " + replay.header.tournamentName + ")";
  try {
    w.platform.emplace(w.world, window);
  } catch (const sdl::PlatformError& e) {
    ShowError(e.what());
    return;
  }
  // The recorded touches are positions on the recorded screen, which the world keeps.
  w.platform->SetInputIgnored(true);
  w.player->AttachPointer();
  if (!w.player->EnterMatch([&w](double dt) { w.platform->Frame(dt); })) {
    std::fprintf(stderr, "targetshot: the replay's match could not be entered\n");
    web_hooks::ReplayEnded(tournament_local::ReplayVerdict{});
    emscripten_async_call(
        [](void*) {
          g_watching.reset();
          StartGame(true);
        },
        nullptr, 0);
    return;
  }
  w.started = PageSeconds();
  emscripten_set_main_loop_arg(WatchFrame, nullptr, 0, false);
}

}  // namespace

int main() {
  // One thread: no background synthesis, and no disk cache of sounds in the page's memory.
  setenv("TARGETSHOT_CACHE_DIR", "", 1);
  // The page mounts the browser's storage at /data before main; without it the files live in memory.
  ::mkdir(kDataDir, 0755);

  const char* search = emscripten_run_script_string("location.search || ''");
  const std::vector<std::string> args = ArgumentsFromQuery(search ? search : "");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  const targetshot::ParseResult parsed = targetshot::ParseCommandLine(static_cast<int>(argv.size()), argv.data());
  if (!parsed.options) {
    ShowError(parsed.error);
    return 0;
  }
  g_options = *parsed.options;
  g_engineSeed = targetshot::FixedEngineSeed(g_options).value_or(targetshot::FreshSeed());
  StartGame(false);
  return 0;
}
