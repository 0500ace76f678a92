#include "tournament_local/service_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <optional>
#include <system_error>
#include <utility>

#include "engine/log.h"

namespace tournament_local {
namespace {

// Resets a statement (and its bindings) when a call is done with it, on every path out.
class Use {
 public:
  // Borrows a statement that Prepare compiled; the store still owns it and finalizes it in its
  // destructor.
  explicit Use(sqlite3_stmt* statement) : statement_(statement) {}
  ~Use() {
    // A SELECT left on a row would keep its read transaction open, so the reset matters even after
    // a successful read.
    sqlite3_reset(statement_);
    // Resetting alone keeps the bound values, so they are cleared separately and cannot leak into
    // the next call.
    sqlite3_clear_bindings(statement_);
  }
  Use(const Use&) = delete;
  Use& operator=(const Use&) = delete;
  sqlite3_stmt* operator*() const { return statement_; }

 private:
  sqlite3_stmt* statement_;
};

// SQLITE_TRANSIENT makes SQLite copy the bytes, so the view may end before the statement runs. The
// explicit length means the text needs no terminating zero.
void BindText(sqlite3_stmt* statement, int index, std::string_view text) {
  sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

std::string ColumnText(sqlite3_stmt* statement, int column) {
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
  // SQLite gives a null pointer for a NULL or zero-length value, and both become an empty string.
  // The bytes are copied because the pointer dies with the next step or reset.
  return bytes ? std::string(bytes, static_cast<size_t>(sqlite3_column_bytes(statement, column))) : std::string();
}

// Runs one schema statement to completion.
bool RunOnce(sqlite3* db, const char* sql, std::string* error) {
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
  if (rc == SQLITE_OK) {
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    }
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
  }
  // The message is read before the finalize below, which could change the connection's last error.
  if (rc != SQLITE_OK && error) *error = sqlite3_errmsg(db);
  // After a failed prepare the statement is null, and finalizing null does nothing.
  sqlite3_finalize(statement);
  return rc == SQLITE_OK;
}

// Another process of the game may hold the write lock briefly; waiting a little beats a lost write.
constexpr int kBusyTimeoutMs = 1000;

constexpr int32_t kApplicationId = 0x54535452;  // "TSTR"
// Version 1 had the tables; version 2 adds the index the lobby's per-seed bests read through (with
// the score in it, a best is one step down the index instead of a scan of every result).
constexpr int kCurrentVersion = 2;
constexpr const char* kResultsIndex =
    "CREATE INDEX IF NOT EXISTS results_by_tournament_seed ON results (tournament, seed, score)";

const engine::SqliteLayout& Layout(int version = kCurrentVersion) {
  static const auto make = [](int v) {
    engine::SqliteLayout l;
    l.what = "tournament store";
    l.application_id = kApplicationId;
    l.version = v;
    l.tables = {
        {"progression", {{"namespace", "TEXT", true, 1}, {"key", "TEXT", true, 2}, {"value", "TEXT", true, 0}}},
        {"results",
         {{"id", "INTEGER", false, 1},
          {"tournament", "TEXT", true, 0},
          {"seed", "INTEGER", true, 0},
          {"level", "INTEGER", true, 0},
          {"score", "INTEGER", true, 0}}},
    };
    l.create = {
        "CREATE TABLE progression (namespace TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL, "
        "PRIMARY KEY (namespace, key))",
        "CREATE TABLE results (id INTEGER PRIMARY KEY AUTOINCREMENT, tournament TEXT NOT NULL, "
        "seed INTEGER NOT NULL, level INTEGER NOT NULL, score INTEGER NOT NULL)",
    };
    if (v >= 2) l.create.push_back(kResultsIndex);
    // Files from before the marks hold exactly these tables.
    l.accept_unmarked = true;
    return l;
  };
  static const engine::SqliteLayout first = make(1), current = make(kCurrentVersion);
  return version == 1 ? first : current;
}

// The marks of an existing file, read without checking or changing anything; none when it does not
// read as a database.
struct Marks {
  int64_t applicationId = 0;
  int64_t version = 0;
  int64_t objects = 0;
};

std::optional<Marks> PeekMarks(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  std::optional<Marks> marks;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, 1000);
    Marks m;
    const std::pair<const char*, int64_t*> reads[] = {{"PRAGMA application_id", &m.applicationId},
                                                      {"PRAGMA user_version", &m.version},
                                                      {"SELECT count(*) FROM sqlite_master", &m.objects}};
    bool ok = true;
    for (const auto& [sql, value] : reads) {
      sqlite3_stmt* statement = nullptr;
      ok = ok && sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK &&
           sqlite3_step(statement) == SQLITE_ROW;
      if (ok) *value = sqlite3_column_int64(statement, 0);
      sqlite3_finalize(statement);
    }
    if (ok) marks = m;
  }
  sqlite3_close(db);
  return marks;
}

// The regular file an existing location names (itself, or where a link inside its folder leads);
// empty for anything the opening would refuse or create, which is left to it.
std::filesystem::path ExistingFile(const std::filesystem::path& location) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status own = fs::symlink_status(location, ec);
  if (ec) return {};
  if (own.type() == fs::file_type::regular) return location;
  if (own.type() != fs::file_type::symlink || !fs::is_regular_file(location, ec)) return {};
  const fs::path folder = fs::canonical(location.has_parent_path() ? location.parent_path() : fs::path("."), ec);
  if (ec) return {};
  const fs::path target = fs::canonical(location, ec);
  if (ec) return {};
  const auto [end, unused] = std::mismatch(folder.begin(), folder.end(), target.begin(), target.end());
  (void)unused;
  return end == folder.end() ? target : fs::path();
}

// Brings a checked file of an older version to the current one in one transaction; false (nothing
// changed) when a step fails. Another process may have done it meanwhile: then there is nothing to do.
bool Migrate(sqlite3* db, std::string* error) {
  if (!RunOnce(db, "BEGIN IMMEDIATE", error)) return false;
  sqlite3_stmt* statement = nullptr;
  int64_t version = -1;
  if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &statement, nullptr) == SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW)
    version = sqlite3_column_int64(statement, 0);
  sqlite3_finalize(statement);
  const std::string setVersion = "PRAGMA user_version = " + std::to_string(kCurrentVersion);
  const bool ok = version == kCurrentVersion ||
                  (version == 1 && RunOnce(db, kResultsIndex, error) && RunOnce(db, setVersion.c_str(), error));
  if (version != kCurrentVersion && version != 1 && error) *error = "it is at version " + std::to_string(version);
  std::string ignored;
  if (ok && RunOnce(db, "COMMIT", error)) return true;
  RunOnce(db, "ROLLBACK", &ignored);
  return false;
}

}  // namespace

std::unique_ptr<ServiceStore> ServiceStore::Open(const engine::StoreLocation& location, std::string* error) {
  engine::SqliteOpening opening;
  // A file of an older version does not pass the current version's check (it would be taken for
  // another program's and moved aside): it is checked as what it is, then brought up to date.
  if (const std::filesystem::path file = ExistingFile(location); !file.empty()) {
    const std::optional<Marks> marks = PeekMarks(file);
    const bool older = marks && ((marks->applicationId == kApplicationId && marks->version == 1) ||
                                 (marks->applicationId == 0 && marks->version == 0 && marks->objects > 0));
    if (older) {
      opening = engine::OpenSqliteFile(file, Layout(1));
      if (opening.failure == engine::SqliteOpening::Failure::Unavailable) {
        if (error) *error = opening.reason;
        return nullptr;
      }
      // Not what its marks said (or another process has brought it up to date since): the current
      // version's check below judges it, and moves it aside when it is damaged.
      if (opening.db && !opening.read_only) {
        std::string why;
        if (Migrate(opening.db, &why))
          engine::Log::Info("Tournament service: its store \"" + location.string() + "\" is brought up to version " +
                            std::to_string(kCurrentVersion));
        else
          engine::Log::Warning("Tournament service: its store \"" + location.string() + "\" stays at version 1 (" +
                               why + "); the lobby reads it without the newer index");
      }
    }
  }
  if (!opening.db) opening = engine::OpenSqliteFileRecovering(location, Layout());
  if (!opening.moved_to.empty())
    engine::Log::Error("Tournament service: cannot use its store \"" + location.string() + "\" (" + opening.damage +
                       "); moved it to \"" + opening.moved_to.string() + "\" and started a fresh store");
  if (!opening.db) {
    if (error) *error = opening.reason;
    return nullptr;
  }
  std::unique_ptr<ServiceStore> store(new ServiceStore());
  store->path_ = location;
  store->db_ = opening.db;
  store->readOnly_ = opening.read_only;
  sqlite3_busy_timeout(store->db_, kBusyTimeoutMs);
  if (!store->Prepare(error)) return nullptr;
  if (store->readOnly_)
    engine::Log::Warning("Tournament service: its store \"" + location.string() + "\" is read-only (" + opening.reason +
                         "): progression and results are read, but nothing new is kept");
  return store;
}

std::unique_ptr<ServiceStore> ServiceStore::OpenInMemory() {
  std::unique_ptr<ServiceStore> store(new ServiceStore());
  store->inMemory_ = true;
  std::string error = "out of memory";
  bool ok = sqlite3_open_v2(":memory:", &store->db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK;
  if (!ok && store->db_) error = sqlite3_errmsg(store->db_);
  for (const char* sql : Layout().create) ok = ok && RunOnce(store->db_, sql, &error);
  if (!ok || !store->Prepare(&error)) {
    engine::Log::Error("Tournament store: cannot open an in-memory database: " + error);
    return nullptr;
  }
  return store;
}

std::unique_ptr<ServiceStore> ServiceStore::Unusable() { return std::unique_ptr<ServiceStore>(new ServiceStore()); }

// Guards the writes only; reads test db_ themselves and return nothing without logging.
bool ServiceStore::Usable(const char* doing) const {
  if (db_) return true;
  engine::Log::Error(std::string("Tournament store: cannot ") + doing + ": there is no store this run");
  return false;
}

bool ServiceStore::Prepare(std::string* error) {
  // The trim relies on SQLite taking a bare id from the row that holds MAX(score). With a limit of
  // 2 and one tournament scoring 900, 300, 400, 500 as ids 1 to 4, ids 4 and 3 stay as newest, 1
  // stays as best, and 2 is deleted.
  const std::pair<sqlite3_stmt**, const char*> statements[] = {
      {&get_, "SELECT value FROM progression WHERE namespace = ?1 AND key = ?2"},
      {&put_,
       "INSERT INTO progression (namespace, key, value) VALUES (?1, ?2, ?3) "
       "ON CONFLICT (namespace, key) DO UPDATE SET value = excluded.value"},
      {&addResult_, "INSERT INTO results (tournament, seed, level, score) VALUES (?1, ?2, ?3, ?4)"},
      // What the lobby can show: the newest results and each tournament's best. Only an in-memory
      // store drops older rows (a long headless run must not grow by a row a match); a file keeps
      // the player's whole history.
      {&trimResults_,
       "DELETE FROM results WHERE id NOT IN (SELECT id FROM results ORDER BY id DESC LIMIT ?1) "
       "AND id NOT IN (SELECT id FROM (SELECT id, MAX(score) FROM results GROUP BY tournament))"},
      {&recent_, "SELECT tournament, seed, level, score, id FROM results ORDER BY id DESC LIMIT ?1"},
      {&best_, "SELECT MAX(score) FROM results WHERE tournament = ?1"},
      {&bestForSeed_, "SELECT MAX(score) FROM results WHERE tournament = ?1 AND seed = ?2"},
      {&begin_, "BEGIN IMMEDIATE"},
      {&commit_, "COMMIT"},
      {&rollback_, "ROLLBACK"},
  };
  for (const auto& [slot, sql] : statements) {
    if (sqlite3_prepare_v2(db_, sql, -1, slot, nullptr) != SQLITE_OK) {
      // Statements compiled before the failing one stay in their members and are finalized by the
      // destructor.
      if (error) *error = sqlite3_errmsg(db_);
      return false;
    }
  }
  return true;
}

void ServiceStore::FinalizeStatements() {
  for (sqlite3_stmt** statement :
       {&get_, &put_, &addResult_, &trimResults_, &recent_, &best_, &bestForSeed_, &begin_, &commit_, &rollback_}) {
    sqlite3_finalize(*statement);
    *statement = nullptr;
  }
}

ServiceStore::~ServiceStore() {
  KeepFileInPlace();  // a file deleted after the last write would take every result with it
  if (homeless_)
    engine::Log::Error("Tournament service: its store \"" + path_.string() +
                       "\" still has no file at its path; the results and values kept in memory since are lost");
  FinalizeStatements();
  sqlite3_close(db_);
}

void ServiceStore::KeepFileInPlace() {
  if (readOnly_ || inMemory_ || !db_) return;
  const engine::SqliteFileState state = homeless_ ? engine::SqliteFileState::Gone : engine::CheckSqliteFile(db_);
  if (!homeless_ && state == engine::SqliteFileState::InPlace) return;
  const std::string how = homeless_                                ? lostHow_
                          : state == engine::SqliteFileState::Gone ? "was deleted"
                                                                   : "was replaced by another file";
  const std::string name = "Tournament service: its store \"" + path_.string() + "\"";
  FinalizeStatements();
  // The fresh file is of the current version (with the index); the rows keep their numbers, so the
  // next result continues the count and kept replays still name the right results.
  engine::SqliteReopening reopening = engine::ReopenSqliteFileInPlace(db_, path_, Layout());
  db_ = reopening.db;
  if (!reopening.moved_to.empty())
    engine::Log::Error(name + " was replaced by a file it cannot use (" + reopening.damage + "); moved that to \"" +
                       reopening.moved_to.string() + "\"");
  if (!db_) {
    engine::Log::Error(name + " " + how + " while in use, and its results and values could not be kept (" +
                       reopening.reason + "); nothing more is kept this run");
    homeless_ = false;
    readOnly_ = true;  // no connection left to write to
    return;
  }
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  std::string why;
  if (!Prepare(&why)) reopening.reason = "cannot prepare statements: " + why;
  if (reopening.reopened && why.empty()) {
    const std::string rows = std::to_string(reopening.rows) + " rows";
    if (homeless_)
      engine::Log::Warning(name + ": wrote the " + rows + " kept in memory into a file there again");
    else
      engine::Log::Warning(name + " " + how + " while in use; wrote the " + rows + " it holds into " +
                           (state == engine::SqliteFileState::Gone ? "a fresh file there" : "the file there now"));
    homeless_ = false;
    lostHow_.clear();
    return;
  }
  if (!homeless_)  // once, not for every write that tries again
    engine::Log::Error(name + " " + how + " while in use, and no file can be written there now (" + reopening.reason +
                       "); the results and values of this run are kept in memory and each later write tries again");
  homeless_ = true;
  lostHow_ = how;
}

// No value means a missing key, a failed read or no database; a key stored with an empty value
// returns an empty string.
std::optional<std::string> ServiceStore::Get(std::string_view nameSpace, std::string_view key) const {
  if (!db_) return std::nullopt;
  Use use(get_);
  BindText(*use, 1, nameSpace);
  BindText(*use, 2, key);
  if (sqlite3_step(*use) != SQLITE_ROW) return std::nullopt;
  return ColumnText(*use, 0);
}

bool ServiceStore::Put(std::string_view nameSpace, std::string_view key, std::string_view value) {
  if (readOnly_ || !Usable("write")) return false;  // a read-only file was reported once, when opened
  KeepFileInPlace();
  return !readOnly_ && PutOne(nameSpace, key, value);  // read-only now: the connection was lost, said once
}

bool ServiceStore::PutOne(std::string_view nameSpace, std::string_view key, std::string_view value) {
  Use use(put_);
  BindText(*use, 1, nameSpace);
  BindText(*use, 2, key);
  BindText(*use, 3, value);
  if (sqlite3_step(*use) == SQLITE_DONE) return true;
  engine::Log::Error("Tournament store: cannot write \"" + std::string(key) + "\": " + sqlite3_errmsg(db_));
  return false;
}

bool ServiceStore::PutAll(std::string_view nameSpace, const std::vector<std::pair<std::string, std::string>>& entries) {
  if (readOnly_ || !Usable("write")) return false;
  KeepFileInPlace();  // before the transaction: a reopening replaces the connection
  if (readOnly_) return false;
  // One commit for the whole write: one disk sync instead of one per key, and no half-written record.
  {
    Use use(begin_);
    if (sqlite3_step(*use) != SQLITE_DONE) {
      engine::Log::Error(std::string("Tournament store: cannot start a write: ") + sqlite3_errmsg(db_));
      return false;
    }
  }
  bool ok = true;
  for (const auto& [key, value] : entries) {
    ok = PutOne(nameSpace, key, value);
    if (!ok) break;
  }
  Use end(ok ? commit_ : rollback_);
  if (sqlite3_step(*end) == SQLITE_DONE) return ok;
  engine::Log::Error(std::string("Tournament store: cannot finish a write: ") + sqlite3_errmsg(db_));
  if (ok) {
    Use undo(rollback_);
    sqlite3_step(*undo);
  }
  return false;
}

bool ServiceStore::AddResult(const MatchResult& result) {
  if (readOnly_ || !Usable("record a result")) return false;
  KeepFileInPlace();
  if (readOnly_) return false;
  {
    Use use(addResult_);
    BindText(*use, 1, result.tournament);
    sqlite3_bind_int64(*use, 2, static_cast<sqlite3_int64>(result.seed));  // bit pattern kept
    sqlite3_bind_int(*use, 3, result.level);
    sqlite3_bind_int(*use, 4, result.score);
    if (sqlite3_step(*use) != SQLITE_DONE) {
      engine::Log::Error(std::string("Tournament store: cannot record a result: ") + sqlite3_errmsg(db_));
      return false;
    }
    lastResultId_ = sqlite3_last_insert_rowid(db_);
  }
  if (!inMemory_) return true;
  Use trim(trimResults_);
  sqlite3_bind_int64(*trim, 1, static_cast<sqlite3_int64>(kKeptResults));
  // The result itself is kept; a failed trim only leaves older rows for the next one.
  if (sqlite3_step(*trim) != SQLITE_DONE)
    engine::Log::Warning(std::string("Tournament store: cannot drop old results: ") + sqlite3_errmsg(db_));
  return true;
}

std::vector<MatchResult> ServiceStore::RecentResults(size_t limit) const {
  std::vector<MatchResult> out;
  if (!db_) return out;
  Use use(recent_);
  // A limit of 0 returns nothing, while one that turns negative in the cast means no limit to
  // SQLite.
  sqlite3_bind_int64(*use, 1, static_cast<sqlite3_int64>(limit));
  // An error ends the loop like the last row does, so the rows read so far are returned.
  while (sqlite3_step(*use) == SQLITE_ROW) {
    MatchResult r;
    r.tournament = ColumnText(*use, 0);
    r.seed = static_cast<uint64_t>(sqlite3_column_int64(*use, 1));
    r.level = sqlite3_column_int(*use, 2);
    r.score = sqlite3_column_int(*use, 3);
    r.id = sqlite3_column_int64(*use, 4);
    out.push_back(std::move(r));
  }
  return out;
}

std::optional<int32_t> ServiceStore::BestScore(std::string_view tournament) const {
  if (!db_) return std::nullopt;
  Use use(best_);
  BindText(*use, 1, tournament);
  // MAX without GROUP BY gives one row even when nothing matches, holding NULL. The type check
  // keeps "no result" apart from a real best score of 0.
  if (sqlite3_step(*use) != SQLITE_ROW || sqlite3_column_type(*use, 0) == SQLITE_NULL) return std::nullopt;
  return sqlite3_column_int(*use, 0);
}

std::optional<int32_t> ServiceStore::BestScore(std::string_view tournament, uint64_t seed) const {
  if (!db_) return std::nullopt;
  Use use(bestForSeed_);
  BindText(*use, 1, tournament);
  // Needs the same cast as AddResult, or seeds of 2^63 and above would not match their stored
  // negative form.
  sqlite3_bind_int64(*use, 2, static_cast<sqlite3_int64>(seed));
  if (sqlite3_step(*use) != SQLITE_ROW || sqlite3_column_type(*use, 0) == SQLITE_NULL) return std::nullopt;
  return sqlite3_column_int(*use, 0);
}

}  // namespace tournament_local
