// The engine's per-frame costs: one idle frame of a busy scene, the shot's ray cast, the aiming
// frame's "is the pointer over the interface" question, and particles.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/particles.h"
#include "engine/physics.h"
#include "engine/ui.h"
#include "engine/world.h"

namespace {

class Idle : public engine::Component {
 protected:
  void Update() override {}
};

// One frame of a scene that does nothing: the cost of the frame machinery itself.
void BM_WorldStepIdle1000(benchmark::State& state) {
  engine::World world;
  for (int i = 0; i < 1000; ++i) world.CreateObject("object " + std::to_string(i))->AddComponent<Idle>();
  world.Step(1.0 / 60.0);  // starts out of the way
  for (auto _ : state) world.Step(1.0 / 60.0);
}
BENCHMARK(BM_WorldStepIdle1000)->Unit(benchmark::kMicrosecond);

const engine::Ray kShot{{0, 0, 0}, engine::math::Normalize({0.01f, 0.02f, 1})};

// 200 colliders spread over a range like the shooting field: boxes and spheres, turned and
// scaled, either at the root or two levels down under moving rigs. The ray goes straight down
// the middle and hits a handful of them.
void BuildField(engine::World& world, bool underRigs) {
  for (int i = 0; i < 200; ++i) {
    const float fi = static_cast<float>(i);
    engine::Transform* parent = nullptr;
    engine::Vec3 position(std::sin(fi * 1.7f) * 6.0f, std::cos(fi * 0.9f) * 4.0f, 5.0f + fi * 0.5f);
    if (i % 25 == 0) position = kShot.GetPoint(position.z);  // a few stand right in the line of fire
    if (underRigs) {
      engine::GameObject* rig = world.CreateObject("rig");
      rig->transform().SetPosition(position);
      rig->transform().SetEulerAngles({0, fi * 7.0f, 0});
      engine::GameObject* mount = world.CreateObject("mount", &rig->transform());
      mount->transform().SetLocalScale(engine::Vec3(1.1f));
      parent = &mount->transform();
      position = engine::Vec3(0);
    }
    engine::GameObject* go = world.CreateObject("target", parent);
    go->transform().SetLocalPosition(position);
    go->transform().SetLocalEulerAngles({fi * 3.0f, fi * 11.0f, 0});
    if (i % 2 == 0) {
      auto* box = go->AddComponent<engine::BoxCollider>();
      box->size = engine::Vec3(1.0f + std::fmod(fi, 3.0f), 1.0f, 0.2f);
    } else {
      go->transform().SetLocalScale(engine::Vec3(0.5f + std::fmod(fi, 2.0f)));
      go->AddComponent<engine::SphereCollider>();
    }
  }
}

void BM_RaycastAll200(benchmark::State& state) {
  engine::World world;
  BuildField(world, state.range(0) != 0);
  size_t hits = 0;
  for (auto _ : state) {
    std::vector<engine::RaycastHit> result = engine::physics::RaycastAll(world, kShot);
    hits = result.size();
    benchmark::DoNotOptimize(result.data());
  }
  state.counters["hits"] = static_cast<double>(hits);
}
BENCHMARK(BM_RaycastAll200)->Arg(0)->Arg(1)->ArgName("underRigs")->Unit(benchmark::kMicrosecond);

// The same cast into a vector kept between calls, as a per-frame aimer would.
void BM_RaycastAll200Reused(benchmark::State& state) {
  engine::World world;
  BuildField(world, false);
  std::vector<engine::RaycastHit> hits;
  for (auto _ : state) {
    engine::physics::RaycastAll(world, kShot, hits);
    benchmark::DoNotOptimize(hits.data());
  }
  state.counters["hits"] = static_cast<double>(hits.size());
}
BENCHMARK(BM_RaycastAll200Reused)->Unit(benchmark::kMicrosecond);

// A match HUD on a 1080 x 1920 screen over a scene of 300 scenery components: a top bar with clock,
// score and ten shot icons, a wind box, a hidden status pop, aim and settings buttons at the bottom
// and a few decorations: 40 graphics, most of them raycast targets as widgets are by default.
engine::GameObject* Widget(engine::World& world, engine::Transform& parent, engine::Vec2 anchor, engine::Vec2 position,
                           engine::Vec2 size, bool text = false) {
  engine::GameObject* go = engine::ui::CreateUIObject(world, "widget", &parent);
  engine::ui::RectTransformOf(*go).Place(anchor, position, size);
  if (text)
    go->AddComponent<engine::ui::Text>()->text = "00";
  else
    go->AddComponent<engine::ui::Image>();
  return go;
}

void BuildHud(engine::World& world) {
  world.screen().width = 1080;
  world.screen().height = 1920;
  for (int i = 0; i < 300; ++i) world.CreateObject("scenery")->AddComponent<Idle>();
  using engine::Vec2;
  engine::GameObject* canvasObject = engine::ui::CreateUIObject(world, "Canvas");
  canvasObject->AddComponent<engine::ui::Canvas>();
  canvasObject->AddComponent<engine::ui::GraphicRaycaster>();
  engine::Transform& canvas = canvasObject->transform();
  engine::Transform& top = Widget(world, canvas, {0.5f, 1}, {0, -90}, {1080, 180})->transform();
  Widget(world, top, {0, 0.5f}, {120, 0}, {200, 80}, true);   // clock
  Widget(world, top, {1, 0.5f}, {-120, 0}, {200, 80}, true);  // score
  Widget(world, top, {0, 0.5f}, {20, 0}, {60, 60});           // clock icon
  engine::GameObject* shots = engine::ui::CreateUIObject(world, "shots", &top);
  engine::ui::RectTransformOf(*shots).Place({0.5f, 0}, {0, -40}, {600, 60});
  for (int i = 0; i < 10; ++i) {
    engine::Transform& slot =
        Widget(world, shots->transform(), {0, 0.5f}, {30.0f + 60.0f * static_cast<float>(i), 0}, {50, 50})->transform();
    Widget(world, slot, {0.5f, 0.5f}, {0, 0}, {36, 36});  // the bullet in the slot
  }
  engine::Transform& wind = Widget(world, canvas, {0, 1}, {150, -320}, {260, 160})->transform();
  Widget(world, wind, {0.5f, 0.5f}, {-50, 0}, {80, 80});        // arrow
  Widget(world, wind, {0.5f, 0.5f}, {60, 0}, {120, 60}, true);  // intensity
  Widget(world, wind, {0.5f, 1}, {0, -10}, {200, 30}, true);    // caption
  engine::GameObject* pop = Widget(world, canvas, {0.5f, 0.5f}, {0, 300}, {700, 200});
  Widget(world, pop->transform(), {0.5f, 0.5f}, {0, 0}, {600, 120}, true);
  pop->SetActive(false);
  engine::Transform& bottom = Widget(world, canvas, {0.5f, 0}, {0, 140}, {1080, 280})->transform();
  for (int i = 0; i < 3; ++i) {
    engine::Transform& button =
        Widget(world, bottom, {0.5f, 0.5f}, {-320.0f + 320.0f * static_cast<float>(i), 0}, {220, 160})->transform();
    Widget(world, button, {0.5f, 0.5f}, {0, 10}, {100, 100});
    Widget(world, button, {0.5f, 0}, {0, 20}, {200, 40}, true);
  }
  Widget(world, canvas, {1, 1}, {-80, -260}, {100, 100});  // settings
  Widget(world, canvas, {0, 0}, {60, 360}, {80, 80});      // zoom hint
  world.Step(1.0 / 60.0);
}

// The aiming frame's question with the pointer over the open field (nothing hit: every widget is
// looked at) and over a shot icon near the top (the first hit ends the search).
void BM_PointerOverUiHud(benchmark::State& state) {
  engine::World world;
  BuildHud(world);
  const bool overIcon = state.range(0) != 0;
  engine::PrimaryPointer pointer;
  world.input().SetDevice(&pointer);
  pointer.MouseMove(overIcon ? engine::Vec2(540 - 300 + 30 + 60 * 4, 1920 - 180 + 40) : engine::Vec2(540, 900));
  world.Step(1.0 / 60.0);
  engine::ui::EventSystem& events = engine::ui::EventSystem::Of(world);
  bool over = false;
  for (auto _ : state) {
    over = events.IsPointerOverUI();
    benchmark::DoNotOptimize(over);
  }
  state.counters["over"] = over ? 1 : 0;
}
BENCHMARK(BM_PointerOverUiHud)->Arg(0)->Arg(1)->ArgName("overIcon")->Unit(benchmark::kNanosecond);

// The same question once per frame, with the frame's own cost around it (the cache is rebuilt
// every frame, so this is what an aiming frame really pays).
void BM_PointerOverUiHudPerFrame(benchmark::State& state) {
  engine::World world;
  BuildHud(world);
  engine::PrimaryPointer pointer;
  world.input().SetDevice(&pointer);
  pointer.MouseMove(engine::Vec2(540, 900));
  engine::ui::EventSystem& events = engine::ui::EventSystem::Of(world);
  for (auto _ : state) {
    world.Step(1.0 / 60.0);
    benchmark::DoNotOptimize(events.IsPointerOverUI());
  }
}
BENCHMARK(BM_PointerOverUiHudPerFrame)->Unit(benchmark::kMicrosecond);

// A looping dust cloud holding about a thousand live particles in world space, under gravity and
// drag: one frame's simulation.
void BM_ParticleSimulate1000(benchmark::State& state) {
  engine::World world;
  engine::ParticleSystem* dust = nullptr;
  {
    engine::BuildScope scope(world);
    dust = world.CreateObject("dust")->AddComponent<engine::ParticleSystem>();
    dust->looping = true;
    dust->rateOverTime = 500;
    dust->startLifetime = {1.5f, 2.5f};
    dust->maxParticles = 1000;
    dust->gravity = {0, -1, 0};
    dust->drag = 0.5f;
    dust->simulationSpace = engine::ParticleSpace::World;
  }
  for (int i = 0; i < 180; ++i) world.Step(1.0 / 60.0);
  for (auto _ : state) dust->Simulate(1.0f / 60.0f);
  state.counters["particles"] = static_cast<double>(dust->particleCount());
}
BENCHMARK(BM_ParticleSimulate1000)->Unit(benchmark::kMicrosecond);

}  // namespace
