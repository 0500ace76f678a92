#pragma once
// The local service's own database: the per-player progression store (by namespace, values kept as
// text the way the service hands them out) and the results of finished matches. One SQLite file,
// separate from the game's store; prepared statements only. Main loop only.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace tournament_local {

/// One finished match as the lobby lists it.
struct MatchResult {
  std::string tournament;  // the tournament's name
  uint64_t seed = 0;
  int32_t level = 0;
  int32_t score = 0;
  /// The store's number for the result (0 before it is stored); not part of what a result is.
  int64_t id = 0;
  bool operator==(const MatchResult& o) const {
    return tournament == o.tournament && seed == o.seed && level == o.level && score == o.score;
  }
};

class ServiceStore {
 public:
  /// Opens or creates the file through engine::OpenSqliteFileRecovering: throws engine::StoreRefused
  /// (nothing touched) for a path that must not be used (a folder, a device, a link out of its folder, a
  /// named location whose folder does not exist); creates a default location's folders; moves a damaged
  /// file aside ("<name>.corrupt-<UTC time>", logged as an error) and starts a fresh one. Null, with the
  /// reason in *error and the file left as it was, when it cannot be used for any other reason. A file
  /// that cannot be written is opened read-only (one warning): reads work, writes return false.
  /// A file deleted, renamed away or replaced while the store is open is noticed before each write
  /// and when the store closes (engine::CheckSqliteFile): one warning, and every result (with its
  /// number) and value the store holds goes into a fresh file at the path, of the current version
  /// (engine::ReopenSqliteFileInPlace), before the write itself. While no file can be made there, one
  /// error says so, the store goes on in memory and each later write tries again.
  static std::unique_ptr<ServiceStore> Open(const engine::StoreLocation& location, std::string* error = nullptr);
  /// A store that lives only as long as the object (tests, and the fallback when no file works). Null,
  /// logged as an error, when SQLite cannot even open a database in memory.
  static std::unique_ptr<ServiceStore> OpenInMemory();
  /// The last resort when not even memory works: keeps nothing; reads find nothing, writes fail
  /// (each logged as an error).
  static std::unique_ptr<ServiceStore> Unusable();
  ~ServiceStore();
  ServiceStore(const ServiceStore&) = delete;
  ServiceStore& operator=(const ServiceStore&) = delete;

  // progression
  /// The key's text in the namespace; nullopt when it was never written.
  std::optional<std::string> Get(std::string_view nameSpace, std::string_view key) const;
  /// Replaces the key's text; committed when this returns. False (logged as an error) on failure.
  bool Put(std::string_view nameSpace, std::string_view key, std::string_view value);
  /// Replaces every key's text in one transaction: all are written or none (logged as an error).
  bool PutAll(std::string_view nameSpace, const std::vector<std::pair<std::string, std::string>>& entries);

  // results
  /// Results an in-memory store keeps: the newest this many, and each tournament's best beside them.
  static constexpr size_t kKeptResults = 100;
  /// Appends a result (an in-memory store then drops those beyond the kept ones; a file keeps
  /// every result); false (logged) on failure.
  bool AddResult(const MatchResult& result);
  /// The number of the result the last successful AddResult stored (0 before one).
  int64_t lastResultId() const { return lastResultId_; }
  /// The newest results first, at most limit of them.
  std::vector<MatchResult> RecentResults(size_t limit) const;
  /// The best score ever recorded for the tournament name; nullopt when it has none.
  std::optional<int32_t> BestScore(std::string_view tournament) const;
  /// The best score recorded for the tournament name played with that seed.
  std::optional<int32_t> BestScore(std::string_view tournament, uint64_t seed) const;

  /// The file ("" in memory).
  const std::filesystem::path& path() const { return path_; }
  /// True when the file cannot be written: writes return false without a line each.
  bool readOnly() const { return readOnly_; }

 private:
  ServiceStore() = default;
  bool Prepare(std::string* error);
  bool Usable(const char* doing) const;  // false (logged) for the Unusable store
  void FinalizeStatements();
  /// Before a write, and at close: gives the path a file again when it no longer names this store's.
  void KeepFileInPlace();
  bool PutOne(std::string_view nameSpace, std::string_view key, std::string_view value);

  engine::StoreLocation path_;  // with its origin, for making a fresh file there
  bool readOnly_ = false;
  // The file vanished and none could be made at the path yet: the rows live in memory.
  bool homeless_ = false;
  std::string lostHow_;  // "was deleted" or "was replaced by another file", while homeless
  bool inMemory_ = false;
  int64_t lastResultId_ = 0;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* get_ = nullptr;
  sqlite3_stmt* put_ = nullptr;
  sqlite3_stmt* addResult_ = nullptr;
  sqlite3_stmt* trimResults_ = nullptr;
  sqlite3_stmt* recent_ = nullptr;
  sqlite3_stmt* best_ = nullptr;
  sqlite3_stmt* bestForSeed_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  sqlite3_stmt* rollback_ = nullptr;
};

}  // namespace tournament_local
