#include <sqlite3.h>

#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/store.h"

namespace engine {
namespace {

// Marks a file as ours, so a database some other program left at our path is not mistaken for a save.
constexpr int32_t kApplicationId = 0x54534B56;
constexpr int kSchemaVersion = 1;

constexpr int kKindInt = 1;
constexpr int kKindText = 2;

// Another process of the game may hold the write lock briefly; waiting a little beats a lost write.
constexpr int kBusyTimeoutMs = 1000;

// Keys can hold any bytes; keep log lines printable.
std::string Printable(std::string_view text) {
  std::string out = "'";
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7f || c == '\\') {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xf];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "'";
}

// Binds without copying: the text only has to outlive the step. A null pointer (which an empty
// string_view may carry) would bind SQL NULL, so empty text gets a real empty string.
int BindText(sqlite3_stmt* statement, int index, std::string_view text) {
  return sqlite3_bind_text64(statement, index, text.data() ? text.data() : "", text.size(), SQLITE_STATIC,
                             SQLITE_UTF8);
}

std::string ColumnText(sqlite3_stmt* statement, int column) {
  const unsigned char* text = sqlite3_column_text(statement, column);
  const int bytes = sqlite3_column_bytes(statement, column);
  if (!text || bytes <= 0) return {};
  return {reinterpret_cast<const char*>(text), static_cast<size_t>(bytes)};
}

// Resets a statement and drops its bindings, which point into the caller's strings.
void Finish(sqlite3_stmt* statement) {
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
}

bool IsDamage(int code, const std::filesystem::path& path) {
  switch (code & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT:
      return true;
    case SQLITE_IOERR:
      // Reading the file failed: it is unreadable. Locks, shared memory and allocation are not the file's fault.
      switch (code) {
        case SQLITE_IOERR_NOMEM:
        case SQLITE_IOERR_LOCK:
        case SQLITE_IOERR_RDLOCK:
        case SQLITE_IOERR_UNLOCK:
        case SQLITE_IOERR_CHECKRESERVEDLOCK:
        case SQLITE_IOERR_ACCESS:
        case SQLITE_IOERR_SHMOPEN:
        case SQLITE_IOERR_SHMSIZE:
        case SQLITE_IOERR_SHMLOCK:
        case SQLITE_IOERR_SHMMAP:
          return false;
        default:
          return true;
      }
    case SQLITE_CANTOPEN: {
      // Something at the path that cannot be opened (a folder, say) is in the way; a missing folder is not.
      std::error_code ec;
      return std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found && !ec;
    }
    default:
      return false;  // busy, locked, out of memory, disk full: the file itself may be fine
  }
}

// Runs a fixed statement (no keys or values in it); collects the first column of each row.
int Run(sqlite3* db, const char* sql, std::vector<std::string>* rows = nullptr) {
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(statement);
    return rc;
  }
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
    if (rows) rows->push_back(ColumnText(statement, 0));
  sqlite3_finalize(statement);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int RunInt(sqlite3* db, const char* sql, int64_t* value) {
  std::vector<std::string> rows;
  const int rc = Run(db, sql, &rows);
  if (rc != SQLITE_OK) return rc;
  *value = rows.empty() ? 0 : std::strtoll(rows.front().c_str(), nullptr, 10);
  return SQLITE_OK;
}

// What a look at a file found. Damaged means it is in the way and should be moved aside.
struct Inspection {
  bool ok = false;
  bool damaged = false;
  bool fresh = false;  // an empty database: the table is still to be made
  int code = SQLITE_OK;
  std::string reason;
};

// Checks the whole file and its schema without changing anything, so damage shows at startup
// rather than as a wrong read mid-game.
Inspection Inspect(sqlite3* db, const std::filesystem::path& path) {
  const std::string name = path.string();
  Inspection result;
  auto sqlite_fail = [&](int rc, const std::string& what) {
    result.code = rc;
    result.damaged = IsDamage(rc, path);
    result.reason = what + ": " + sqlite3_errmsg(db);
    return result;
  };
  std::vector<std::string> problems;
  int rc = Run(db, "PRAGMA quick_check", &problems);
  if (rc != SQLITE_OK) return sqlite_fail(rc, name + " is not a readable database");
  if (problems.size() != 1 || problems.front() != "ok") {
    result.code = SQLITE_CORRUPT;
    result.damaged = true;
    result.reason = name + " failed its integrity check (" + (problems.empty() ? "no result" : problems.front()) + ")";
    return result;
  }

  int64_t application_id = 0, version = 0, objects = 0, columns = 0, expected_columns = 0;
  const char* kExpectedColumns =
      "SELECT count(*) FROM pragma_table_info('kv') WHERE "
      "(cid = 0 AND name = 'key' AND type = 'TEXT' AND \"notnull\" = 1 AND pk = 1) OR "
      "(cid = 1 AND name = 'kind' AND type = 'INTEGER' AND \"notnull\" = 1 AND pk = 0) OR "
      "(cid = 2 AND name = 'int_value' AND type = 'INTEGER' AND pk = 0) OR "
      "(cid = 3 AND name = 'text_value' AND type = 'TEXT' AND pk = 0)";
  if ((rc = RunInt(db, "PRAGMA application_id", &application_id)) != SQLITE_OK ||
      (rc = RunInt(db, "PRAGMA user_version", &version)) != SQLITE_OK ||
      (rc = RunInt(db, "SELECT count(*) FROM sqlite_master", &objects)) != SQLITE_OK ||
      (rc = RunInt(db, "SELECT count(*) FROM pragma_table_info('kv')", &columns)) != SQLITE_OK ||
      (rc = RunInt(db, kExpectedColumns, &expected_columns)) != SQLITE_OK)
    return sqlite_fail(rc, "cannot read the schema of " + name);
  result.fresh = application_id == 0 && version == 0 && objects == 0;
  const bool ours =
      application_id == kApplicationId && version == kSchemaVersion && columns == 4 && expected_columns == 4;
  if (!result.fresh && !ours) {
    result.code = SQLITE_FORMAT;
    result.damaged = true;
    result.reason = name + " is not a store of this game (application id " + std::to_string(application_id) +
                    ", version " + std::to_string(version) + ", " + std::to_string(objects) + " schema objects)";
    return result;
  }
  result.ok = true;
  return result;
}

}  // namespace

std::unique_ptr<SqliteStore> SqliteStore::Open(const std::filesystem::path& path, std::string* error) {
  OpenFailure failure = OpenFailure::None;
  return TryOpen(path, error, &failure);
}

std::unique_ptr<SqliteStore> SqliteStore::TryOpen(const std::filesystem::path& path, std::string* error,
                                                  OpenFailure* failure) {
  const std::string name = path.string();
  auto fail = [&](std::string what, bool damaged) -> std::unique_ptr<SqliteStore> {
    if (error) *error = std::move(what);
    *failure = damaged ? OpenFailure::Damaged : OpenFailure::Unavailable;
    return nullptr;
  };

  // Look first through a read-only connection: closing a read-write one on a bad file lets SQLite
  // delete or checkpoint a -wal lying next to it, and that file must reach the aside copy untouched.
  std::error_code ec;
  const auto type = std::filesystem::status(path, ec).type();
  if (type == std::filesystem::file_type::directory) return fail(name + " is a folder, not a database file", true);
  Inspection seen;
  if (std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found) {
    sqlite3* look = nullptr;
    const int rc = sqlite3_open_v2(name.c_str(), &look, SQLITE_OPEN_READONLY, nullptr);
    if (rc == SQLITE_OK) {
      sqlite3_extended_result_codes(look, 1);
      sqlite3_busy_timeout(look, kBusyTimeoutMs);
      seen = Inspect(look, path);
    } else {
      seen.code = rc;
      seen.damaged = IsDamage(rc, path);
      seen.reason = "cannot open " + name + ": " + sqlite3_errmsg(look);
    }
    sqlite3_close(look);
    // A hot rollback journal needs a writer to recover; the read-write pass below checks it again.
    const bool needs_writer = (seen.code & 0xff) == SQLITE_READONLY;
    if (!seen.ok && !needs_writer) return fail(seen.reason, seen.damaged);
  }

  std::unique_ptr<SqliteStore> store(new SqliteStore(path));  // its destructor closes the connection
  auto sqlite_fail = [&](int rc, const std::string& what) {
    return fail(what + ": " + (store->db_ ? sqlite3_errmsg(store->db_) : sqlite3_errstr(rc)), IsDamage(rc, path));
  };
  int rc = sqlite3_open_v2(name.c_str(), &store->db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) return sqlite_fail(rc, "cannot open " + name);
  sqlite3_extended_result_codes(store->db_, 1);
  sqlite3_busy_timeout(store->db_, kBusyTimeoutMs);
  if (!seen.ok) seen = Inspect(store->db_, path);  // a new file, or one the read-only look could not finish
  if (!seen.ok) return fail(seen.reason, seen.damaged);
  const bool fresh = seen.fresh;

  // WAL: a commit appends its pages to the -wal file and is complete once that append is done; a
  // torn append is ignored by its checksum, so a reader never sees half a write.
  // synchronous=NORMAL skips the fsync on each commit (only checkpoints sync). A killed process loses
  // nothing that way: the commit's write() has already handed the bytes to the kernel, and they
  // outlive the process. Only a power cut or OS crash can roll back the last few commits, and the file
  // stays consistent even then. FULL would fsync every single SetInt, which costs milliseconds on
  // phone storage and would stall a frame each time the game saves a handful of keys.
  std::vector<std::string> mode;
  if ((rc = Run(store->db_, "PRAGMA journal_mode=WAL", &mode)) != SQLITE_OK)
    return sqlite_fail(rc, "cannot switch " + name + " to write-ahead logging");
  const bool wal = !mode.empty() && mode.front() == "wal";
  if (!wal)
    Log::Warning("store " + name + ": write-ahead logging unavailable (journal mode " +
                 (mode.empty() ? std::string("?") : mode.front()) + "), syncing every write instead");
  // With a rollback journal NORMAL can corrupt the file on power loss; FULL is the safe choice there.
  if ((rc = Run(store->db_, wal ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL")) != SQLITE_OK)
    return sqlite_fail(rc, "cannot configure " + name);

  if (fresh) {
    // Pragmas take no parameters; these numbers are kApplicationId and kSchemaVersion.
    static_assert(kApplicationId == 1414744918 && kSchemaVersion == 1);
    const char* steps[] = {"BEGIN IMMEDIATE",
                           "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL,"
                           " int_value INTEGER, text_value TEXT)",
                           "PRAGMA application_id=1414744918", "PRAGMA user_version=1", "COMMIT"};
    for (const char* step : steps) {
      if ((rc = Run(store->db_, step)) != SQLITE_OK) {
        auto result = sqlite_fail(rc, "cannot create the table in " + name);
        Run(store->db_, "ROLLBACK");
        return result;
      }
    }
  }

  std::string why;
  if (!store->Prepare(&why)) return fail("cannot prepare statements for " + name + ": " + why, false);
  if (sqlite3_db_readonly(store->db_, "main") == 1)
    Log::Warning("store " + name + " is read-only; changes will not be saved");
  *failure = OpenFailure::None;
  return store;
}

bool SqliteStore::Prepare(std::string* error) {
  struct Wanted {
    sqlite3_stmt** statement;
    const char* sql;
  };
  // ON CONFLICT ... DO UPDATE keeps the row (and its rowid), so Keys() keeps first-write order.
  const Wanted wanted[] = {
      {&select_, "SELECT kind, int_value, text_value FROM kv WHERE key = ?1"},
      {&upsert_int_,
       "INSERT INTO kv(key, kind, int_value, text_value) VALUES(?1, 1, ?2, NULL) "
       "ON CONFLICT(key) DO UPDATE SET kind = 1, int_value = excluded.int_value, text_value = NULL"},
      {&upsert_text_,
       "INSERT INTO kv(key, kind, int_value, text_value) VALUES(?1, 2, NULL, ?2) "
       "ON CONFLICT(key) DO UPDATE SET kind = 2, int_value = NULL, text_value = excluded.text_value"},
      {&keys_, "SELECT key FROM kv ORDER BY rowid"},
  };
  static_assert(kKindInt == 1 && kKindText == 2);
  for (const Wanted& w : wanted) {
    if (sqlite3_prepare_v3(db_, w.sql, -1, SQLITE_PREPARE_PERSISTENT, w.statement, nullptr) != SQLITE_OK) {
      if (error) *error = sqlite3_errmsg(db_);
      return false;
    }
  }
  return true;
}

SqliteStore::~SqliteStore() {
  for (sqlite3_stmt* statement : {select_, upsert_int_, upsert_text_, keys_}) sqlite3_finalize(statement);
  if (db_ && sqlite3_close(db_) != SQLITE_OK)
    Log::Error("store " + path_.string() + ": closing failed: " + sqlite3_errmsg(db_));
}

bool SqliteStore::HasKey(std::string_view key) const {
  BindText(select_, 1, key);
  const int rc = sqlite3_step(select_);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE)
    Log::Error("store " + path_.string() + ": reading key " + Printable(key) + " failed: " + sqlite3_errmsg(db_));
  Finish(select_);
  return rc == SQLITE_ROW;
}

int32_t SqliteStore::GetInt(std::string_view key, int32_t fallback) const {
  BindText(select_, 1, key);
  int32_t result = fallback;
  const int rc = sqlite3_step(select_);
  if (rc == SQLITE_ROW) {
    if (sqlite3_column_int(select_, 0) == kKindInt && sqlite3_column_type(select_, 1) == SQLITE_INTEGER) {
      const int64_t value = sqlite3_column_int64(select_, 1);
      if (value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max())
        result = static_cast<int32_t>(value);
    }
  } else if (rc != SQLITE_DONE) {
    Log::Error("store " + path_.string() + ": reading key " + Printable(key) + " failed: " + sqlite3_errmsg(db_));
  }
  Finish(select_);
  return result;
}

std::string SqliteStore::GetString(std::string_view key, std::string_view fallback) const {
  BindText(select_, 1, key);
  std::string result(fallback);
  const int rc = sqlite3_step(select_);
  if (rc == SQLITE_ROW) {
    if (sqlite3_column_int(select_, 0) == kKindText && sqlite3_column_type(select_, 2) == SQLITE_TEXT)
      result = ColumnText(select_, 2);
  } else if (rc != SQLITE_DONE) {
    Log::Error("store " + path_.string() + ": reading key " + Printable(key) + " failed: " + sqlite3_errmsg(db_));
  }
  Finish(select_);
  return result;
}

void SqliteStore::SetInt(std::string_view key, int32_t value) {
  Upsert(upsert_int_, key, "int", sqlite3_bind_int(upsert_int_, 2, value));
}

void SqliteStore::SetString(std::string_view key, std::string_view value) {
  Upsert(upsert_text_, key, "string", BindText(upsert_text_, 2, value));
}

void SqliteStore::Upsert(sqlite3_stmt* statement, std::string_view key, std::string_view what, int bound) {
  if (bound == SQLITE_OK) bound = BindText(statement, 1, key);
  // Autocommit: the step is the whole transaction, so DONE means it is committed to the log.
  const int rc = bound == SQLITE_OK ? sqlite3_step(statement) : bound;
  if (rc != SQLITE_DONE)
    Log::Error("store " + path_.string() + ": writing " + std::string(what) + " key " + Printable(key) +
               " failed, the value is not saved: " +
               (bound == SQLITE_OK ? sqlite3_errmsg(db_) : sqlite3_errstr(bound)));
  Finish(statement);
}

std::vector<std::string> SqliteStore::Keys() const {
  std::vector<std::string> keys;
  int rc;
  while ((rc = sqlite3_step(keys_)) == SQLITE_ROW) keys.push_back(ColumnText(keys_, 0));
  if (rc != SQLITE_DONE)
    Log::Error("store " + path_.string() + ": listing keys failed: " + sqlite3_errmsg(db_));
  Finish(keys_);
  return keys;
}

}  // namespace engine
