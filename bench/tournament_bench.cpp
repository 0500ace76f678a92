// The local tournament service: a progression write and read through its SQLite file (what a match
// costs at level complete and at every announcement), a frame with many notifications waiting, and
// the tournament stream's draws.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/log.h"
#include "engine/world.h"
#include "tournament_local/local_service.h"
#include "tournament_local/pcg32.h"

namespace {

tournament::ProgressionUpdates Updates(int count, int32_t value) {
  tournament::ProgressionUpdates updates;
  for (int i = 0; i < count; ++i) updates.emplace_back("Badge_" + std::to_string(i), value);
  return updates;
}

std::vector<std::string> Keys(int count) {
  std::vector<std::string> keys;
  for (int i = 0; i < count; ++i) keys.push_back("Badge_" + std::to_string(i));
  return keys;
}

// Write then read `range(0)` keys, each answered on the next frame.
void BM_ProgressionRoundTripOnFile(benchmark::State& state) {
  engine::Log::SetEcho(false);
  const auto dir = std::filesystem::temp_directory_path() / ("ts-bench-tournament-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  {
    engine::World world;
    tournament_local::ServiceOptions options;
    options.storePath = dir / "tournament.sqlite";
    tournament_local::LocalTournamentService service(world, options);
    const int count = static_cast<int>(state.range(0));
    const std::vector<std::string> keys = Keys(count);
    int32_t n = 0;
    size_t received = 0;
    for (auto _ : state) {
      service.WriteProgression("PlayerData", Updates(count, ++n), nullptr, nullptr);
      service.ReadProgression(
          "PlayerData", keys, [&](const tournament::ProgressionData& data) { received += data.size(); }, nullptr);
      world.Step(1.0 / 60.0);
    }
    benchmark::DoNotOptimize(received);
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ProgressionRoundTripOnFile)->Arg(1)->Arg(20)->Unit(benchmark::kMicrosecond);

// One frame delivering `range(0)` notifications.
void BM_DeliverNotifications(benchmark::State& state) {
  engine::Log::SetEcho(false);
  engine::World world;
  tournament_local::LocalTournamentService service(world);
  int delivered = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < state.range(0); ++i) service.SubmitScore(i, [&] { ++delivered; }, nullptr);
    state.ResumeTiming();
    world.Step(1.0 / 60.0);
  }
  benchmark::DoNotOptimize(delivered);
}
BENCHMARK(BM_DeliverNotifications)->Arg(1)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_TournamentDraw(benchmark::State& state) {
  tournament_local::Pcg32 random(42);
  float sum = 0;
  for (auto _ : state) sum += random.Range(-1.0f, 1.0f) + static_cast<float>(random.Range(0, 30));
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_TournamentDraw);

}  // namespace
