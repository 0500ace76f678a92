// The local tournament service: a progression write and read through its SQLite file (what a match
// costs at level complete and at every announcement), a frame with many notifications waiting, the
// lobby's refresh over a long history of results, and the tournament stream's draws.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/log.h"
#include "engine/world.h"
#include "tournament_local/lobby_view.h"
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
    for (int i = 0; i < state.range(0); ++i)
      service.SubmitScore(
          i, [&] { ++delivered; }, nullptr);
    state.ResumeTiming();
    world.Step(1.0 / 60.0);
  }
  benchmark::DoNotOptimize(delivered);
}
BENCHMARK(BM_DeliverNotifications)->Arg(1)->Arg(1000)->Unit(benchmark::kMicrosecond);

// One refresh of the lobby (each card's best on its seed, the recent results) over a store file
// holding `range(0)` results of the four tournaments on many seeds.
void BM_LobbyRefreshOverResults(benchmark::State& state) {
  engine::Log::SetEcho(false);
  const auto dir = std::filesystem::temp_directory_path() / ("ts-bench-lobby-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path file = dir / "tournament.sqlite";
  const std::vector<tournament_local::TournamentDef> lineUp = {{"Morning Range", 10, false, 7},
                                                               {"Ridge Open", 11, false, 8},
                                                               {"Summit Masters", 12, false, 9},
                                                               {"Prize Shoot", 11, true, 10}};
  tournament_local::ServiceStore::Open(file);  // made as this build makes it
  {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO results (tournament, seed, level, score) VALUES (?1, ?2, 10, ?3)", -1, &insert,
                       nullptr);
    for (int64_t i = 0; i < state.range(0); ++i) {
      const tournament_local::TournamentDef& t = lineUp[static_cast<size_t>(i % 4)];
      sqlite3_bind_text(insert, 1, t.name.c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_int64(insert, 2, i % 365);  // a year of daily seeds
      sqlite3_bind_int64(insert, 3, (i * 7919) % 10000);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  {
    engine::World world;
    tournament_local::ServiceOptions options;
    options.storePath = file;
    tournament_local::LocalTournamentService service(world, options, lineUp);
    for (auto _ : state) service.lobby()->Refresh();
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LobbyRefreshOverResults)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

void BM_TournamentDraw(benchmark::State& state) {
  tournament_local::Pcg32 random(42);
  float sum = 0;
  for (auto _ : state) sum += random.Range(-1.0f, 1.0f) + static_cast<float>(random.Range(0, 30));
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_TournamentDraw);

}  // namespace
