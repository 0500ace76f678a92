// The native renderer's costs: a whole frame of the demo scene, the CPU side of drawing a busy
// scene, and how long the game takes from launch to its first frame on screen.
//
// Runs on a server as well as on a desktop: unless the caller chose drivers, SDL gets its
// offscreen video driver (Mesa's software rasteriser) and the dummy audio driver. The figures are
// then software-rendering figures and upper bounds: a phone's GPU is far faster at filling pixels,
// and the software driver also shades and bins vertices inside each draw call, so even the
// submission time holds work that a GPU takes off the CPU.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "demo/demo_scene.h"
#include "engine/camera.h"
#include "engine/log.h"
#include "engine/render.h"
#include "engine/texture_cells.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "sdl/font.h"
#include "sdl/gl.h"
#include "sdl/platform.h"
#include "sdl/ui_geometry.h"

extern char** environ;

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;
namespace ui = engine::ui;

// Before main, so it holds for every benchmark and for the game processes they start: headless
// drivers unless chosen, and Mesa's shader cache in the build folder so later runs start warm.
const bool kHeadlessDefaults = [] {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  sdl::UseLocalShaderCache();
  engine::Log::SetEcho(false);
  return true;
}();

sdl::WindowOptions Window(int width, int height) {
  sdl::WindowOptions o;
  o.width = width;
  o.height = height;
  o.resizable = false;
  o.audio = false;  // the mixer runs on its own thread and is not the renderer's cost
  return o;
}

// Opens the platform, or marks the benchmark as failed (no GL here, or the size was not granted).
bool Open(benchmark::State& state, engine::World& world, int width, int height,
          std::optional<sdl::Platform>& platform) {
  try {
    platform.emplace(world, Window(width, height));
  } catch (const sdl::PlatformError& e) {
    state.SkipWithError(e.what());
    return false;
  }
  if (platform->width() != width || platform->height() != height) {
    state.SkipWithError(("asked for " + std::to_string(width) + " x " + std::to_string(height) + ", got " +
                         std::to_string(platform->width()) + " x " + std::to_string(platform->height()))
                            .c_str());
    return false;
  }
  return true;
}

void ReportDraws(benchmark::State& state, const sdl::Renderer& renderer) {
  state.counters["meshDraws"] = renderer.stats().meshDraws;
  state.counters["uiDraws"] = renderer.stats().uiDraws;
  state.counters["uiTriangles"] = renderer.stats().uiTriangles;
}

// One whole frame of the demo scene as the window runs it: events, the world's step, drawing and
// the swap, then glFinish so the rasteriser's work (done on worker threads, after submission) is
// inside the measured time rather than spilling into the next frame.
void BM_DemoFrame(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  engine::World world;
  content::RegisterDemoScene(world);
  world.LoadSceneNow("Demo");
  std::optional<sdl::Platform> platform;
  if (!Open(state, world, width, height, platform)) return;
  // The first frames upload meshes and textures and settle the sequences; steady state is what counts.
  for (int i = 0; i < 10; ++i) platform->Frame(1.0 / 60.0);
  sdl::gl::glFinish();
  for (auto _ : state) {
    platform->Frame(1.0 / 60.0);
    sdl::gl::glFinish();
  }
  ReportDraws(state, platform->renderer());
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DemoFrame)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond)->UseRealTime();

// A busy scene: 200 draw items (four shared meshes, each renderer with its own material instance,
// a quarter of them textured, a tenth transparent) under one camera with light and fog, and a
// canvas of 100 widgets (70 images, a few with their own sprites or filled, and 30 labels).
struct BusyScene {
  std::vector<ui::Text*> labels;
};

BusyScene BuildBusyScene(engine::World& world) {
  BusyScene scene;
  engine::RenderSettings& settings = world.service<engine::RenderSettings>();
  settings.fog = true;
  settings.fogColor = {0.7f, 0.8f, 0.9f, 1};
  settings.fogStartDistance = 20;
  settings.fogEndDistance = 80;
  GameObject* sun = world.CreateObject("Sun");
  sun->transform().SetLocalEulerAngles({50, -30, 0});
  sun->AddComponent<engine::Light>();
  GameObject* eye = world.CreateObject("Camera");
  eye->transform().SetLocalPosition({0, 1.6f, 0});
  auto* camera = eye->AddComponent<engine::Camera>();
  camera->isMain = true;
  camera->fieldOfView = 50;

  const std::vector<std::shared_ptr<engine::Mesh>> meshes = {
      content::meshes::Box({0.8f, 0.8f, 0.8f}, {0.9f, 0.45f, 0.2f, 1}),
      content::meshes::RingDisc(0.6f, {{1, 0.9f, 0.2f, 1}, {0.9f, 0.1f, 0.1f, 1}, {1, 1, 1, 1}, {0.9f, 0.1f, 0.1f, 1}}),
      content::meshes::Quad({1, 1}),
      content::meshes::Box({0.1f, 1.5f, 0.1f}, {0.5f, 0.4f, 0.3f, 1}),
  };
  auto checker = std::make_shared<engine::Texture>(2, 2, Color{0.36f, 0.62f, 0.30f, 1});
  checker->SetPixel(0, 0, {0.30f, 0.55f, 0.25f, 1});
  checker->SetPixel(1, 1, {0.30f, 0.55f, 0.25f, 1});
  checker->filterMode = engine::FilterMode::Point;
  checker->wrapMode = engine::WrapMode::Repeat;
  for (int i = 0; i < 200; ++i) {
    const float fi = static_cast<float>(i);
    GameObject* go = world.CreateObject("Item " + std::to_string(i));
    go->transform().SetLocalPosition({std::sin(fi * 1.7f) * 8.0f, std::cos(fi * 0.9f) * 3.0f + 1.5f, 4.0f + fi * 0.3f});
    go->transform().SetLocalEulerAngles({fi * 3.0f, fi * 11.0f, 0});
    go->AddComponent<engine::MeshFilter>()->sharedMesh = meshes[static_cast<size_t>(i) % meshes.size()];
    auto* renderer = go->AddComponent<engine::MeshRenderer>();
    renderer->sharedMaterial = std::make_shared<engine::Material>();
    engine::Material& material = renderer->material();  // a per-renderer instance, like the game's targets
    material.color = {0.5f + 0.5f * std::sin(fi), 0.5f + 0.5f * std::cos(fi), 0.6f, i % 10 == 0 ? 0.5f : 1.0f};
    material.vertexColors = i % 4 != 2;  // the quad has no vertex colours
    material.transparent = i % 10 == 0;
    material.shading = i % 5 == 0 ? engine::Material::Shading::Unlit : engine::Material::Shading::Lit;
    if (i % 4 == 0) material.mainTexture = checker;
    material.SetFloat("_Metallic", 0.3f);
  }

  GameObject* canvasObject = ui::CreateUIObject(world, "Canvas");
  canvasObject->AddComponent<ui::Canvas>();
  engine::Transform& root = canvasObject->transform();
  auto panel = ui::MakeSprite("Panel", engine::textures::RoundedRect(64, 32, 8, Color::White()));
  auto disc = ui::MakeSprite("Disc", engine::textures::FilledCircle(64, Color::White()));
  for (int i = 0; i < 70; ++i) {
    GameObject* go = ui::CreateUIObject(world, "Image", &root);
    const Vec2 at{static_cast<float>(i % 7) * 150 + 90, static_cast<float>(i / 7) * 180 + 120};
    ui::RectTransformOf(*go).Place({0, 0}, at, {130, 60});
    auto* image = go->AddComponent<ui::Image>();
    image->color = {0.1f, 0.15f, 0.25f, 0.8f};
    if (i % 10 == 0) image->sprite = panel;
    if (i % 10 == 5) {
      image->sprite = disc;
      image->type = ui::Image::Type::Filled;
      image->SetFillAmount(0.7f);
    }
  }
  for (int i = 0; i < 30; ++i) {
    GameObject* go = ui::CreateUIObject(world, "Label", &root);
    ui::RectTransformOf(*go).Place({0, 0},
                                   {static_cast<float>(i % 3) * 360 + 180, static_cast<float>(i / 3) * 180 + 150},
                                   {340, 60});
    auto* label = go->AddComponent<ui::Text>();
    label->text = "Score <b>" + std::to_string(1000 + i * 37) + "</b>";
    label->fontSize = 40;
    label->alignment = ui::TextAnchor::MiddleCenter;
    scene.labels.push_back(label);
  }
  return scene;
}

// The CPU cost of submitting one frame of the busy scene. The renderer has no separate GPU timer,
// so this times Render() alone and waits for the rasteriser (glFinish) outside the measured time;
// range(0) = 1 puts the wait inside, for comparison. Under Mesa's software rasteriser the vertex
// stage runs inside the draw calls, so the submission figure also holds work a GPU would do.
// A few labels change every frame, as the HUD's do; formatting them is not timed.
void BM_RenderSubmission(benchmark::State& state) {
  const bool withGpu = state.range(0) != 0;
  engine::World world;
  BusyScene scene = BuildBusyScene(world);
  std::optional<sdl::Platform> platform;
  if (!Open(state, world, 540, 960, platform)) return;
  for (int i = 0; i < 3; ++i) platform->Frame(1.0 / 60.0);  // uploads out of the way
  sdl::gl::glFinish();
  int frame = 0;
  for (auto _ : state) {
    for (size_t k = 0; k < 4; ++k)
      scene.labels[(static_cast<size_t>(frame) * 4 + k) % scene.labels.size()]->text =
          "Score <b>" + std::to_string(frame) + "</b>";
    ++frame;
    const auto start = std::chrono::steady_clock::now();
    platform->Render();
    if (withGpu) sdl::gl::glFinish();
    const auto submitted = std::chrono::steady_clock::now();
    if (!withGpu) sdl::gl::glFinish();
    platform->Present();
    state.SetIterationTime(std::chrono::duration<double>(submitted - start).count());
  }
  ReportDraws(state, platform->renderer());
}
BENCHMARK(BM_RenderSubmission)->ArgName("withGpu")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The CPU-only share of the interface pass for the busy scene's 100 widgets: rebuilding the
// batched triangles (layout, text shaping, fills), which the renderer does every frame, with no GL.
void BM_UiGeometryBuild(benchmark::State& state) {
  engine::World world;
  world.screen().width = 540;
  world.screen().height = 960;
  BusyScene scene = BuildBusyScene(world);
  std::string error;
  const sdl::FontAtlas& font = sdl::FontAtlas::Shared(&error);
  if (!error.empty()) state.SkipWithError(error.c_str());
  sdl::UiGeometry geometry;
  int frame = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (size_t k = 0; k < 4; ++k)
      scene.labels[(static_cast<size_t>(frame) * 4 + k) % scene.labels.size()]->text =
          "Score <b>" + std::to_string(frame) + "</b>";
    ++frame;
    state.ResumeTiming();
    geometry.Build(world, font);
    benchmark::DoNotOptimize(geometry.indices().data());
  }
  state.counters["batches"] = static_cast<double>(geometry.batches().size());
}
BENCHMARK(BM_UiGeometryBuild)->Unit(benchmark::kMicrosecond);

#ifdef TS_TARGETSHOT_EXE
// Launch to first frame: starts the game as a player would (a fresh process) with
// "--screenshot FILE --frames 1" and times it until it exits. That is an upper bound of the time
// to the first presented frame: it also holds writing the PNG and shutting down. One launch
// before the timing warms the shader cache, the file cache and the saved-values files.
void BM_LaunchToFirstFrame(benchmark::State& state, const char* scene) {
  std::error_code error;
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path(error) / ("targetshot-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir, error);
  const std::string shot = (dir / "first.png").string(), store = (dir / "store.sqlite").string();
  std::vector<std::string> args = {TS_TARGETSHOT_EXE, "--screenshot", shot, "--frames", "1", "--store", store};
  if (*scene) args.insert(args.end(), {"--scene", scene});
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

  auto launch = [&]() -> bool {
    std::filesystem::remove(shot, error);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && std::filesystem::exists(shot, error);
  };
  if (!launch()) {
    state.SkipWithError("the game did not start, draw a frame and exit cleanly");
  } else {
    for (auto _ : state) {
      if (!launch()) {
        state.SkipWithError("a launch failed");
        break;
      }
    }
  }
  posix_spawn_file_actions_destroy(&quiet);
  std::filesystem::remove_all(dir, error);
}
BENCHMARK_CAPTURE(BM_LaunchToFirstFrame, boot, "")->Iterations(10)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LaunchToFirstFrame, demo, "Demo")->Iterations(10)->UseRealTime()->Unit(benchmark::kMillisecond);
#endif

// What the launch figure spends on its screenshot: reading back and encoding a 540 x 960 frame.
void BM_ScreenshotPng(benchmark::State& state) {
  engine::World world;
  content::RegisterDemoScene(world);
  world.LoadSceneNow("Demo");
  std::optional<sdl::Platform> platform;
  if (!Open(state, world, 540, 960, platform)) return;
  platform->Frame(1.0 / 60.0);
  platform->Render();
  std::error_code error;
  const std::filesystem::path file =
      std::filesystem::temp_directory_path(error) / ("targetshot-bench-" + std::to_string(getpid()) + ".png");
  for (auto _ : state) {
    const sdl::Pixels pixels = platform->ReadPixels();
    if (!sdl::WritePng(pixels, file.string())) {
      state.SkipWithError("the PNG could not be written");
      break;
    }
  }
  std::filesystem::remove(file, error);
}
BENCHMARK(BM_ScreenshotPng)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
