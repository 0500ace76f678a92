// Costs of the ring target on the shot's path: the face rebuild a highlight step pays six times per
// hit (goal: under 20 us for five rings at 36 segments), and the ring lookup the shot solution makes
// for every struck target each aiming frame (goal: under 50 ns).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "engine/render.h"
#include "engine/world.h"
#include "shooting/round_target_renderer.h"
#include "shooting/shooting_target.h"

namespace {

ShootingTarget* FiveRingTarget(engine::World& world) {
  engine::GameObject* go = world.CreateObject("Target");
  go->transform().SetPosition({0.5f, 1.5f, 45});
  auto* target = go->AddComponent<ShootingTarget>();
  const int values[] = {10, 9, 8, 7, 6};
  for (int value : values) {
    RingData ring;
    ring.ring = value;
    target->ringDatas.push_back(ring);
  }
  target->roundMaterial = std::make_shared<engine::Material>();
  target->AddRoundTargetRenderer();
  return target;
}

void BM_RingFaceRebuildFiveRings36(benchmark::State& state) {
  engine::World world;
  ShootingTarget* target = FiveRingTarget(world);
  RoundTargetRenderer* face = target->roundTargetRenderer();
  for (auto _ : state) {
    face->RestMesh(target);
    benchmark::DoNotOptimize(face->mesh()->version());
  }
  state.counters["vertices"] = static_cast<double>(face->mesh()->vertexCount());
}
BENCHMARK(BM_RingFaceRebuildFiveRings36)->Unit(benchmark::kMicrosecond);

void BM_GetRing(benchmark::State& state) {
  engine::World world;
  const ShootingTarget* target = FiveRingTarget(world);
  // Points spread over the face and just outside it, so every branch is taken.
  engine::Vec3 points[64];
  for (int i = 0; i < 64; ++i) {
    const float t = static_cast<float>(i) / 64.0f;
    points[i] = engine::Vec3(0.5f + 1.1f * t * std::cos(t * 40.0f), 1.5f + 1.1f * t * std::sin(t * 40.0f), 45);
  }
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(target->GetRing(points[i]));
    i = (i + 1) & 63;
  }
}
BENCHMARK(BM_GetRing)->Unit(benchmark::kNanosecond);

}  // namespace
