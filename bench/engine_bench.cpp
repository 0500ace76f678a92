// The engine's per-frame costs: one idle frame of a busy scene, and the shot's ray cast.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/physics.h"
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

}  // namespace
