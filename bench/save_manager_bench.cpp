// One SaveManager::Save on the SQLite store, as the game does it for every counter.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

#include "app/save_manager.h"
#include "engine/log.h"
#include "engine/store.h"
#include "engine/world.h"

static void BM_SaveManagerSave(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / ("ts-bench-save-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  {
    engine::World world;
    world.SetStore(engine::OpenStore(dir / "store.sqlite"));
    world.CreateObject("Save")->AddComponent<SaveManager>();
    int32_t n = 0;
    // The pre-increment hands over 1, then 2, then 3, so no pass saves the number the previous one
    // left under the key.
    for (auto _ : state) SaveManager::Save("Shoot_Target", ++n);
  }
  // The inner block has closed by now, so the world is destroyed before its store's folder is
  // deleted.
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveManagerSave)->Unit(benchmark::kMicrosecond);
