#include <sqlite3.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>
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
  return sqlite3_bind_text64(statement, index, text.data() ? text.data() : "", text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

std::string ColumnText(sqlite3_stmt* statement, int column) {
  const unsigned char* text = sqlite3_column_text(statement, column);
  const int bytes = sqlite3_column_bytes(statement, column);
  if (!text || bytes <= 0) return {};
  return {reinterpret_cast<const char*>(text), static_cast<size_t>(bytes)};
}

// Resets a statement and drops its bindings, which point into the caller's strings.
void Finish(sqlite3_stmt* statement) {
  if (!statement) return;  // none prepared: the store lost its connection
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
}

// Proven damage only: SQLite read the file and found it is not a database or not a sound one. Busy,
// locked, no descriptors, no permission, disk trouble and the like say nothing about the file.
bool IsDamage(int code) { return (code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB; }

// Runs a fixed statement (no keys or values in it); collects the first column of each row.
int Run(sqlite3* db, const char* sql, std::vector<std::string>* rows = nullptr, const char* bind = nullptr) {
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
  if (rc == SQLITE_OK && bind) rc = sqlite3_bind_text(statement, 1, bind, -1, SQLITE_STATIC);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(statement);
    return rc;
  }
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    if (!rows) continue;
    // Every column of the row, so table-info rows can be compared whole.
    std::string row;
    for (int c = 0; c < sqlite3_column_count(statement); ++c) row += (c ? "|" : "") + ColumnText(statement, c);
    rows->push_back(std::move(row));
  }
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

// Another process of the game may hold the write lock while it creates or checks the file.
constexpr int kOpenWaitMs = 5000;

// A file URI for the path, so query options can be given: every byte but unreserved ones and '/' escaped.
std::string FileUri(const std::filesystem::path& path, const char* query) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file:";
  for (unsigned char c : std::filesystem::absolute(path).string()) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '-' ||
        c == '_' || c == '.' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 0xf];
    }
  }
  return uri + "?" + query;
}

// Whether this process may write the file and create the journal and log files beside it.
bool CanWrite(const std::filesystem::path& path) {
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 &&
         faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

// What a look at a file found.
struct Inspection {
  bool ok = false;
  bool fresh = false;     // an empty database: the tables are still to be made
  bool unmarked = false;  // ours, from before the marks
  int code = SQLITE_OK;
  SqliteOpening::Failure failure = SqliteOpening::Failure::None;
  std::string reason;
};

// Checks the schema (and with full, every page and index) inside the caller's transaction, so every
// answer comes from one snapshot: a file another process is building is seen empty or complete.
Inspection Inspect(sqlite3* db, const std::filesystem::path& path, const SqliteLayout& layout, bool full) {
  const std::string name = path.string();
  Inspection result;
  auto sqlite_fail = [&](int rc, const std::string& what) {
    result.code = rc;
    result.failure = IsDamage(rc) ? SqliteOpening::Failure::Damaged : SqliteOpening::Failure::Unavailable;
    result.reason = what + ": " + sqlite3_errmsg(db);
    return result;
  };
  auto damaged = [&](std::string why) {
    result.code = SQLITE_CORRUPT;
    result.failure = SqliteOpening::Failure::Damaged;
    result.reason = std::move(why);
    return result;
  };
  int rc;
  if (full) {
    // integrity_check, not quick_check: only it compares every index with its table, and a stale key
    // index would read saved values as missing and let a write add a second row for one key.
    std::vector<std::string> problems;
    if ((rc = Run(db, "PRAGMA integrity_check", &problems)) != SQLITE_OK)
      return sqlite_fail(rc, name + " is not a readable database");
    if (problems.size() != 1 || problems.front() != "ok")
      return damaged(name + " failed its integrity check (" + (problems.empty() ? "no result" : problems.front()) +
                     ")");
  }

  int64_t application_id = 0, version = 0, objects = 0, tables = 0;
  if ((rc = RunInt(db, "PRAGMA application_id", &application_id)) != SQLITE_OK ||
      (rc = RunInt(db, "PRAGMA user_version", &version)) != SQLITE_OK ||
      (rc = RunInt(db, "SELECT count(*) FROM sqlite_master", &objects)) != SQLITE_OK ||
      (rc = RunInt(db,
                   "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'",
                   &tables)) != SQLITE_OK)
    return sqlite_fail(rc, "cannot read the schema of " + name);
  result.fresh = application_id == 0 && version == 0 && objects == 0;
  if (result.fresh) {
    result.ok = true;
    return result;
  }
  const bool marked = application_id == layout.application_id && version == layout.version;
  result.unmarked = layout.accept_unmarked && application_id == 0 && version == 0;
  bool same_tables = tables == static_cast<int64_t>(layout.tables.size());
  for (const SqliteLayout::Table& table : layout.tables) {
    if (!same_tables) break;
    std::vector<std::string> columns, expected;
    if ((rc = Run(db, "SELECT name, type, \"notnull\", pk FROM pragma_table_info(?1) ORDER BY cid", &columns,
                  table.name)) != SQLITE_OK)
      return sqlite_fail(rc, "cannot read the schema of " + name);
    for (const SqliteLayout::Column& c : table.columns)
      expected.push_back(std::string(c.name) + "|" + c.type + "|" + (c.not_null ? "1" : "0") + "|" +
                         std::to_string(c.primary_key));
    same_tables = columns == expected;
  }
  if (!same_tables || (!marked && !result.unmarked))
    return damaged(name + " is not a " + layout.what + " of this game (application id " +
                   std::to_string(application_id) + ", version " + std::to_string(version) + ", " +
                   std::to_string(objects) + " schema objects)");
  result.ok = true;
  return result;
}

struct Connection {
  sqlite3* db = nullptr;
  Inspection seen;
  Connection() = default;
  Connection(Connection&& other) noexcept : db(std::exchange(other.db, nullptr)), seen(std::move(other.seen)) {}
  Connection& operator=(Connection&& other) noexcept {
    std::swap(db, other.db);
    std::swap(seen, other.seen);
    return *this;
  }
  ~Connection() { sqlite3_close(db); }
  sqlite3* release() { return std::exchange(db, nullptr); }
};

// Opens the file and checks it through a read-only connection, in one read transaction. Closing a
// read-write connection on a bad file would let SQLite checkpoint or delete a -wal lying next to it,
// and that file must reach the aside copy untouched. immutable reads a file in a folder where no -shm
// can be made (SQLite then takes no locks: nobody can write there anyway).
Connection Look(const std::filesystem::path& path, const SqliteLayout& layout, bool immutable) {
  Connection c;
  const std::string name = path.string();
  const std::string uri = FileUri(path, immutable ? "mode=ro&immutable=1" : "mode=ro");
  int rc = sqlite3_open_v2(uri.c_str(), &c.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_extended_result_codes(c.db, 1);
    sqlite3_busy_timeout(c.db, kOpenWaitMs);
    rc = Run(c.db, "BEGIN");
  }
  if (rc != SQLITE_OK) {
    c.seen.code = rc;
    c.seen.failure = IsDamage(rc) ? SqliteOpening::Failure::Damaged : SqliteOpening::Failure::Unavailable;
    c.seen.reason = "cannot open " + name + ": " + (c.db ? sqlite3_errmsg(c.db) : sqlite3_errstr(rc));
    return c;
  }
  c.seen = Inspect(c.db, path, layout, true);
  Run(c.db, "COMMIT");
  return c;
}

// Opens the file for writing; under the write lock checks it (fully when the read-only look did not),
// builds a new file, marks an older one of ours; then switches to write-ahead logging.
Connection Writer(const std::filesystem::path& path, const SqliteLayout& layout, bool checked) {
  Connection c;
  const std::string name = path.string();
  auto fail = [&](int rc, const std::string& what) {
    c.seen.ok = false;
    c.seen.code = rc;
    c.seen.failure = IsDamage(rc) ? SqliteOpening::Failure::Damaged : SqliteOpening::Failure::Unavailable;
    c.seen.reason = what + ": " + (c.db ? sqlite3_errmsg(c.db) : sqlite3_errstr(rc));
    return std::move(c);
  };
  int rc = sqlite3_open_v2(name.c_str(), &c.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) return fail(rc, "cannot open " + name);
  sqlite3_extended_result_codes(c.db, 1);
  sqlite3_busy_timeout(c.db, kOpenWaitMs);
  if (sqlite3_db_readonly(c.db, "main") == 1) return fail(SQLITE_READONLY, "cannot write " + name);

  // BEGIN IMMEDIATE waits for the write lock, so a second process opening a new path waits here until
  // the first has built the file, then finds it complete.
  if ((rc = Run(c.db, "BEGIN IMMEDIATE")) != SQLITE_OK) return fail(rc, "cannot lock " + name);
  c.seen = Inspect(c.db, path, layout, !checked);
  if (!c.seen.ok) {
    Run(c.db, "ROLLBACK");
    return c;
  }
  std::vector<std::string> steps;
  if (c.seen.fresh) steps.assign(layout.create.begin(), layout.create.end());
  if (c.seen.fresh || c.seen.unmarked) {
    // Pragmas take no parameters; these are the layout's own numbers.
    steps.push_back("PRAGMA application_id = " + std::to_string(layout.application_id));
    steps.push_back("PRAGMA user_version = " + std::to_string(layout.version));
  }
  steps.push_back("COMMIT");
  for (const std::string& step : steps) {
    if ((rc = Run(c.db, step.c_str())) != SQLITE_OK) {
      auto failed = fail(rc, "cannot set up " + name);
      Run(failed.db, "ROLLBACK");
      return failed;
    }
  }

  // WAL: a commit appends its pages to the -wal file and is complete once that append is done; a
  // torn append is ignored by its checksum, so a reader never sees half a write.
  // synchronous=NORMAL skips the fsync on each commit (only checkpoints sync). A killed process loses
  // nothing that way: the commit's write() has already handed the bytes to the kernel, and they
  // outlive the process. Only a power cut or OS crash can roll back the last few commits, and the file
  // stays consistent even then. FULL would fsync every single SetInt, which costs milliseconds on
  // phone storage and would stall a frame each time the game saves a handful of keys.
  // The switch needs the file to itself for a moment; when another process is in the middle of its own
  // open, SQLite reports "locked" at once rather than waiting, so wait here.
  std::vector<std::string> mode;
  for (int waited = 0;; waited += 5) {
    mode.clear();
    rc = Run(c.db, "PRAGMA journal_mode = WAL", &mode);
    if (((rc & 0xff) != SQLITE_BUSY && (rc & 0xff) != SQLITE_LOCKED) || waited >= kOpenWaitMs) break;
    sqlite3_sleep(5);
  }
  if (rc != SQLITE_OK) return fail(rc, "cannot switch " + name + " to write-ahead logging");
  const bool wal = !mode.empty() && mode.front() == "wal";
  if (!wal)
    Log::Warning(std::string(layout.what) + " " + name + ": write-ahead logging unavailable (journal mode " +
                 (mode.empty() ? std::string("?") : mode.front()) + "), syncing every write instead");
  // With a rollback journal NORMAL can corrupt the file on power loss; FULL is the safe choice there.
  if ((rc = Run(c.db, wal ? "PRAGMA synchronous = NORMAL" : "PRAGMA synchronous = FULL")) != SQLITE_OK)
    return fail(rc, "cannot configure " + name);
  return c;
}

SqliteOpening Opened(Connection c, bool read_only, std::string why = {}) {
  SqliteOpening opening;
  opening.read_only = read_only;
  opening.reason = std::move(why);
  opening.db = c.release();
  return opening;
}

SqliteOpening Failed(const Connection& c) {
  SqliteOpening opening;
  opening.failure = c.seen.failure == SqliteOpening::Failure::None ? SqliteOpening::Failure::Unavailable
                                                                   : c.seen.failure;
  opening.reason = c.seen.reason;
  return opening;
}

bool IsReadOnlyCode(int code) { return (code & 0xff) == SQLITE_READONLY; }

// A shared lock on the file's folder for as long as a file there is being judged. A damaged file is
// only moved aside under the exclusive lock (OpenSqliteFileRecovering), so the path keeps naming one
// file through all the steps of an opening: the existence check, the write check, the read-only look
// and the writer all see the same file, and a connection to a damaged file is closed before it is
// moved (closing it later could checkpoint into the moved file and delete the fresh file's -wal by
// name). The folder is locked, not the file, because closing a second descriptor of the database
// file would drop this process's SQLite locks on it. Where the folder cannot be opened or locked (no
// free descriptors, no read permission) the opening goes ahead unlocked rather than fail: a mover of
// the same user cannot lock it either, and a healthy file opens the same way with or without it.
class FolderShareLock {
 public:
  explicit FolderShareLock(const std::filesystem::path& file) {
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    fd_ = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (fd_ >= 0 && flock(fd_, LOCK_SH) != 0 && errno == EINTR) {
    }
  }
  ~FolderShareLock() {
    if (fd_ >= 0) close(fd_);  // drops the lock
  }
  FolderShareLock(const FolderShareLock&) = delete;
  FolderShareLock& operator=(const FolderShareLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace

SqliteOpening OpenSqliteFile(const std::filesystem::path& path, const SqliteLayout& layout) {
  const FolderShareLock judging(path);
  std::error_code ec;
  const bool exists = std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found;
  if (!exists) {
    Connection writer = Writer(path, layout, false);
    return writer.seen.ok ? Opened(std::move(writer), false) : Failed(writer);
  }

  const bool writable = CanWrite(path);
  Connection look = Look(path, layout, false);
  if (!look.seen.ok && IsReadOnlyCode(look.seen.code)) {
    // A hot journal needs a writer to roll it back; a WAL file in a folder that cannot be written needs
    // the immutable look. Either way the other pass checks the whole file.
    if (writable) {
      Connection writer = Writer(path, layout, false);
      return writer.seen.ok ? Opened(std::move(writer), false) : Failed(writer);
    }
    look = Look(path, layout, true);
  }
  if (!look.seen.ok) return Failed(look);

  std::string read_only_why = path.string() + " or its folder cannot be written";
  if (writable) {
    Connection writer = Writer(path, layout, true);
    if (writer.seen.ok) return Opened(std::move(writer), false);
    if (!IsReadOnlyCode(writer.seen.code)) return Failed(writer);
    read_only_why = writer.seen.reason;  // a read-only file system, say
  }
  if (look.seen.fresh) {
    SqliteOpening opening;
    opening.failure = SqliteOpening::Failure::Unavailable;
    opening.reason = read_only_why + ", and it holds no " + layout.what + " yet";
    return opening;
  }
  return Opened(std::move(look), true, std::move(read_only_why));
}

SqliteFileState CheckSqliteFile(sqlite3* db) {
  const char* name = db ? sqlite3_db_filename(db, "main") : nullptr;
  if (!name || !*name) return SqliteFileState::InPlace;
  // SQLite stats the path and compares its inode with that of the file it holds open.
  int moved = 0;
  if (sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK || !moved)
    return SqliteFileState::InPlace;
  struct stat info {};
  if (stat(name, &info) == 0) return SqliteFileState::Replaced;
  return errno == ENOENT || errno == ENOTDIR ? SqliteFileState::Gone : SqliteFileState::InPlace;
}

namespace {

// Every row of the layout's tables from one connection into another, oldest rowid first (so keys keep
// their first-write order), in one transaction of the receiver: all rows arrive or none.
bool CopyRows(sqlite3* from, sqlite3* to, const SqliteLayout& layout, size_t* copied, std::string* why) {
  size_t rows = 0;
  int rc = Run(to, "BEGIN IMMEDIATE");
  const char* failed_on = rc == SQLITE_OK ? nullptr : "cannot start writing";
  for (const SqliteLayout::Table& table : layout.tables) {
    if (failed_on) break;
    // The names are the layout's own, not input.
    std::string columns, parameters;
    for (size_t i = 0; i < table.columns.size(); ++i) {
      columns += std::string(i ? ", " : "") + "\"" + table.columns[i].name + "\"";
      parameters += std::string(i ? ", " : "") + "?" + std::to_string(i + 1);
    }
    const std::string select = "SELECT " + columns + " FROM \"" + table.name + "\" ORDER BY rowid";
    const std::string insert =
        std::string("INSERT OR REPLACE INTO \"") + table.name + "\"(" + columns + ") VALUES(" + parameters + ")";
    sqlite3_stmt* read = nullptr;
    sqlite3_stmt* write = nullptr;
    if (sqlite3_prepare_v2(from, select.c_str(), -1, &read, nullptr) != SQLITE_OK)
      failed_on = "cannot read";
    else if (sqlite3_prepare_v2(to, insert.c_str(), -1, &write, nullptr) != SQLITE_OK)
      failed_on = "cannot write";
    while (!failed_on && (rc = sqlite3_step(read)) == SQLITE_ROW) {
      for (int i = 0; i < static_cast<int>(table.columns.size()); ++i)
        sqlite3_bind_value(write, i + 1, sqlite3_column_value(read, i));
      if (sqlite3_step(write) != SQLITE_DONE) failed_on = "cannot write";
      sqlite3_reset(write);
      ++rows;
    }
    if (!failed_on && rc != SQLITE_DONE) failed_on = "cannot read";
    if (failed_on && why)
      *why = std::string(failed_on) + " table " + table.name + ": " +
             sqlite3_errmsg(std::string_view(failed_on) == "cannot read" ? from : to);
    sqlite3_finalize(read);
    sqlite3_finalize(write);
  }
  if (!failed_on && (rc = Run(to, "COMMIT")) != SQLITE_OK) failed_on = "cannot commit";
  if (failed_on) {
    if (why && why->empty()) *why = std::string(failed_on) + ": " + sqlite3_errmsg(to);
    Run(to, "ROLLBACK");
    return false;
  }
  *copied = rows;
  return true;
}

}  // namespace

SqliteReopening ReopenSqliteFileInPlace(sqlite3* db, const StoreLocation& location, const SqliteLayout& layout) {
  SqliteReopening result;
  result.db = db;
  sqlite3* held = db;  // where the rows are while the path gets its file
  const char* name = db ? sqlite3_db_filename(db, "main") : nullptr;
  if (name && *name) {
    // Into memory first, and the connection closed before the path is opened again: a second
    // connection of this process to a file of that name would share the -shm file (found by name)
    // with this one, though they hold different databases.
    sqlite3* memory = nullptr;
    std::string why = "out of memory";
    bool ok = sqlite3_open_v2(":memory:", &memory, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK;
    if (!ok && memory) why = sqlite3_errmsg(memory);
    for (const char* sql : layout.create)
      if (ok && Run(memory, sql) != SQLITE_OK) {
        why = sqlite3_errmsg(memory);
        ok = false;
      }
    size_t rows = 0;
    ok = ok && CopyRows(db, memory, layout, &rows, &why);
    if (!ok) {
      sqlite3_close(memory);
      result.reason = "cannot copy its values out: " + why;
      return result;
    }
    // The old log may still be the -wal at the path: emptied, it cannot be replayed into whatever file
    // lies there now. The checkpoint goes through the open descriptors, so a file renamed away gets
    // every value it held. Then the close must not delete the -wal and -shm by name, which by now may
    // be another file's (SQLite skips that for a file it sees moved; this makes sure).
    sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    int persist = 1;
    sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
    sqlite3_close_v2(db);
    held = memory;
    result.db = memory;
  }

  SqliteOpening opening;
  try {
    opening = OpenSqliteFileRecovering(location, layout);
  } catch (const StoreRefused& refused) {
    opening.reason = refused.what();
  }
  result.moved_to = opening.moved_to;
  result.damage = opening.damage;
  if (opening.db && opening.read_only) {  // the reason says why it cannot be written
    sqlite3_close(opening.db);
    opening.db = nullptr;
  }
  if (!opening.db) {
    result.reason = opening.reason;
    return result;
  }
  std::string why;
  if (!held || !CopyRows(held, opening.db, layout, &result.rows, &why)) {
    sqlite3_close(opening.db);
    result.reason = "cannot write the values into " + location.string() + ": " + (held ? why : "no values");
    return result;
  }
  sqlite3_close(held);
  result.db = opening.db;
  result.reopened = true;
  return result;
}

const SqliteLayout& SqliteStore::Layout() {
  static const SqliteLayout layout = [] {
    SqliteLayout l;
    l.what = "store";
    l.application_id = kApplicationId;
    l.version = kSchemaVersion;
    l.tables = {{"kv",
                 {{"key", "TEXT", true, 1},
                  {"kind", "INTEGER", true, 0},
                  {"int_value", "INTEGER", false, 0},
                  {"text_value", "TEXT", false, 0}}}};
    l.create = {
        "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, int_value INTEGER,"
        " text_value TEXT)"};
    return l;
  }();
  return layout;
}

std::unique_ptr<SqliteStore> SqliteStore::Open(const std::filesystem::path& path, std::string* error) {
  SqliteOpening opening = OpenSqliteFile(path, Layout());
  if (!opening.db) {
    if (error) *error = opening.reason;
    return nullptr;
  }
  return Adopt(std::move(opening), path, error);
}

std::unique_ptr<SqliteStore> SqliteStore::Adopt(SqliteOpening opening, const StoreLocation& path, std::string* error) {
  std::unique_ptr<SqliteStore> store(new SqliteStore(path));  // its destructor closes the connection
  store->db_ = opening.db;
  store->read_only_ = opening.read_only;
  if (store->db_) sqlite3_busy_timeout(store->db_, kBusyTimeoutMs);
  std::string why;
  if (!store->db_ || !store->Prepare(&why)) {
    if (error) *error = "cannot prepare statements for " + path.string() + ": " + (store->db_ ? why : "no connection");
    return nullptr;
  }
  if (store->read_only_)
    Log::Warning("store " + path.string() + " is read-only (" + opening.reason +
                 "): saved values are read, but nothing this run changes will be saved");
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

void SqliteStore::FinalizeStatements() {
  for (sqlite3_stmt** statement : {&select_, &upsert_int_, &upsert_text_, &keys_}) {
    sqlite3_finalize(*statement);
    *statement = nullptr;
  }
}

SqliteStore::~SqliteStore() {
  KeepFileInPlace();  // a file deleted after the last write would take every value with it
  FinalizeStatements();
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

void SqliteStore::KeepFileInPlace() {
  if (read_only_) return;
  const SqliteFileState state = homeless_ ? SqliteFileState::Gone : CheckSqliteFile(db_);
  if (!homeless_ && state == SqliteFileState::InPlace) return;
  const std::string how = homeless_                        ? lost_how_
                          : state == SqliteFileState::Gone ? "was deleted"
                                                           : "was replaced by another file";
  FinalizeStatements();
  SqliteReopening reopening = ReopenSqliteFileInPlace(db_, path_, Layout());
  db_ = reopening.db;
  if (!reopening.moved_to.empty())
    Log::Error("damaged store: " + reopening.damage + "; moved it to " + reopening.moved_to.string());
  const std::string name = "store " + path_.string();
  if (!db_) {
    Log::Error(name + " " + how + " while in use, and its values could not be kept (" + reopening.reason +
               "); nothing more is saved this run");
    homeless_ = false;
    read_only_ = true;  // no connection left to write to
    return;
  }
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  std::string why;
  if (!Prepare(&why)) reopening.reason = "cannot prepare statements: " + why;
  if (reopening.reopened && why.empty()) {
    const std::string values = std::to_string(reopening.rows) + " values";
    if (homeless_)
      Log::Warning(name + ": wrote the " + values + " kept in memory into a file there again");
    else
      Log::Warning(name + " " + how + " while in use; wrote the " + values + " it holds into " +
                   (state == SqliteFileState::Gone ? "a fresh file there" : "the file there now"));
    homeless_ = false;
    lost_how_.clear();
    return;
  }
  if (!homeless_)  // once, not for every write that tries again
    Log::Error(name + " " + how + " while in use, and no file can be written there now (" + reopening.reason +
               "); the values of this run are kept in memory and each later write tries again");
  homeless_ = true;
  lost_how_ = how;
}

void SqliteStore::SetInt(std::string_view key, int32_t value) {
  KeepFileInPlace();
  Upsert(upsert_int_, key, "int", sqlite3_bind_int(upsert_int_, 2, value));
}

void SqliteStore::SetString(std::string_view key, std::string_view value) {
  KeepFileInPlace();
  Upsert(upsert_text_, key, "string", BindText(upsert_text_, 2, value));
}

void SqliteStore::Upsert(sqlite3_stmt* statement, std::string_view key, std::string_view what, int bound) {
  if (read_only_) {
    Finish(statement);  // refused; the warning was given once at open
    return;
  }
  if (bound == SQLITE_OK) bound = BindText(statement, 1, key);
  // Autocommit: the step is the whole transaction, so DONE means it is committed to the log.
  const int rc = bound == SQLITE_OK ? sqlite3_step(statement) : bound;
  if (rc != SQLITE_DONE)
    Log::Error(
        "store " + path_.string() + ": writing " + std::string(what) + " key " + Printable(key) +
        " failed, the value is not saved: " + (bound == SQLITE_OK ? sqlite3_errmsg(db_) : sqlite3_errstr(bound)));
  Finish(statement);
}

std::vector<std::string> SqliteStore::Keys() const {
  std::vector<std::string> keys;
  int rc;
  while ((rc = sqlite3_step(keys_)) == SQLITE_ROW) keys.push_back(ColumnText(keys_, 0));
  if (rc != SQLITE_DONE) Log::Error("store " + path_.string() + ": listing keys failed: " + sqlite3_errmsg(db_));
  Finish(keys_);
  return keys;
}

}  // namespace engine
