// Store speed: a SetInt is one committed transaction, so its time is what a save costs per key.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/store.h"

namespace {

namespace fs = std::filesystem;

// A SqliteStore in a fresh temp folder, removed afterwards.
class TempStore {
 public:
  TempStore() {
    std::string pattern = (fs::temp_directory_path() / "store_bench-XXXXXX").string();
    if (mkdtemp(pattern.data())) dir_ = pattern;
    std::string error;
    if (!dir_.empty()) store_ = engine::SqliteStore::Open(dir_ / "store.sqlite", &error);
    if (!store_) engine::Log::Error("bench: cannot open a store: " + error);
  }
  ~TempStore() {
    store_.reset();
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }
  engine::SqliteStore* get() const { return store_.get(); }

 private:
  fs::path dir_;
  std::unique_ptr<engine::SqliteStore> store_;
};

std::vector<std::string> MakeKeys(int count) {
  std::vector<std::string> keys;
  for (int i = 0; i < count; ++i) keys.push_back("progress/element/" + std::to_string(i));
  return keys;
}

// Overwrites among 64 keys, as a save rewriting the same settings does. Time is per write.
void BM_SqliteSetInt(benchmark::State& state) {
  TempStore temp;
  if (!temp.get()) return state.SkipWithError("no store");
  const auto keys = MakeKeys(64);
  int32_t i = 0;
  for (auto _ : state) {
    temp.get()->SetInt(keys[static_cast<size_t>(i) % keys.size()], i);
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SqliteSetInt);

void BM_SqliteGetInt(benchmark::State& state) {
  TempStore temp;
  if (!temp.get()) return state.SkipWithError("no store");
  const auto keys = MakeKeys(64);
  for (size_t k = 0; k < keys.size(); ++k) temp.get()->SetInt(keys[k], static_cast<int32_t>(k));
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(temp.get()->GetInt(keys[i++ % keys.size()]));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SqliteGetInt);

// Start-up cost: opening checks the whole file, so it grows with the store (here 200 keys).
void BM_SqliteOpen(benchmark::State& state) {
  TempStore temp;
  if (!temp.get()) return state.SkipWithError("no store");
  const auto keys = MakeKeys(200);
  for (size_t k = 0; k < keys.size(); ++k) temp.get()->SetInt(keys[k], static_cast<int32_t>(k));
  const fs::path path = temp.get()->path();
  for (auto _ : state) {
    auto store = engine::SqliteStore::Open(path);
    if (!store) return state.SkipWithError("reopen failed");
    benchmark::DoNotOptimize(store.get());
  }
}
BENCHMARK(BM_SqliteOpen);

void BM_MemorySetInt(benchmark::State& state) {
  engine::MemoryStore store;
  const auto keys = MakeKeys(64);
  int32_t i = 0;
  for (auto _ : state) {
    store.SetInt(keys[static_cast<size_t>(i) % keys.size()], i);
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MemorySetInt);

}  // namespace
