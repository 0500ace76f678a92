// Store speed: a SetInt is one committed transaction, so its time is what a save costs per key.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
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

// Start-up cost: opening checks the whole file (integrity_check), so it grows with the store; the
// argument is the number of keys.
void BM_SqliteOpen(benchmark::State& state) {
  TempStore temp;
  if (!temp.get()) return state.SkipWithError("no store");
  const auto keys = MakeKeys(static_cast<int>(state.range(0)));
  for (size_t k = 0; k < keys.size(); ++k) temp.get()->SetInt(keys[k], static_cast<int32_t>(k));
  const fs::path path = temp.get()->path();
  for (auto _ : state) {
    auto store = engine::SqliteStore::Open(path);
    if (!store) return state.SkipWithError("reopen failed");
    benchmark::DoNotOptimize(store.get());
  }
}
BENCHMARK(BM_SqliteOpen)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The check alone on a store of 1,000 keys: quick_check (argument 0) against the integrity_check the
// open runs (argument 1), which also compares the key index with the table.
void BM_OpenCheck(benchmark::State& state) {
  TempStore temp;
  if (!temp.get()) return state.SkipWithError("no store");
  const auto keys = MakeKeys(1000);
  for (size_t k = 0; k < keys.size(); ++k) temp.get()->SetInt(keys[k], static_cast<int32_t>(k));
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(temp.get()->path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
    return state.SkipWithError("cannot open");
  const char* sql = state.range(0) ? "PRAGMA integrity_check" : "PRAGMA quick_check";
  for (auto _ : state) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
      state.SkipWithError("check failed");
      break;
    }
  }
  sqlite3_close(db);
}
BENCHMARK(BM_OpenCheck)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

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
