#pragma once
// Persistent key-value store: 32-bit integers and a few strings under text keys (saves, settings).
// Use a store from one thread at a time.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

/// Thrown when a store path must not be used at all (a folder, a device, a link leading out of the
/// store's folder, an explicitly named folder that does not exist). Nothing on disk was changed; the
/// message names the path and why. The game reports it and exits with status 2.
class StoreRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Ints and strings share one key namespace; a write replaces the key's value and kind.
/// Keys and string values are arbitrary bytes (quotes, unicode, NUL, empty) and round-trip unchanged.
class KeyValueStore {
 public:
  virtual ~KeyValueStore() = default;

  /// True when the key holds a value of either kind.
  virtual bool HasKey(std::string_view key) const = 0;
  /// The key's integer; fallback when it is absent or holds a string.
  virtual int32_t GetInt(std::string_view key, int32_t fallback = 0) const = 0;
  /// Stores an integer. A file backend has committed it when this returns, so it survives the process
  /// being killed; a failed write is logged as an error (and the old value stays). A read-only file
  /// store refuses writes without a line each (see SqliteStore::SetInt).
  virtual void SetInt(std::string_view key, int32_t value) = 0;
  /// The key's string; fallback when it is absent or holds an integer.
  virtual std::string GetString(std::string_view key, std::string_view fallback = {}) const = 0;
  /// Stores a string; same durability and error reporting as SetInt.
  virtual void SetString(std::string_view key, std::string_view value) = 0;
  /// Every key, in the order each was first written (overwrites keep their place).
  virtual std::vector<std::string> Keys() const = 0;
};

/// Lives only as long as the object: for tests, and the fallback when no file can be used.
class MemoryStore final : public KeyValueStore {
 public:
  bool HasKey(std::string_view key) const override;
  int32_t GetInt(std::string_view key, int32_t fallback = 0) const override;
  void SetInt(std::string_view key, int32_t value) override;
  std::string GetString(std::string_view key, std::string_view fallback = {}) const override;
  void SetString(std::string_view key, std::string_view value) override;
  std::vector<std::string> Keys() const override;

 private:
  struct Entry {
    bool is_int = false;
    int32_t int_value = 0;
    std::string text_value;
  };
  std::map<std::string, Entry, std::less<>> entries_;
  std::vector<std::string> order_;  // first-write order
};

/// Whether the player named a store's path (a flag or an environment variable) or the game chose it.
/// Only a default location has its folders created: a named path in a folder that does not exist is
/// more likely a typing mistake than a wish for new folders.
enum class StoreOrigin { Default, Named };

/// A store path that remembers its origin. It is a path in every other way; a plain path converts to a
/// Default location, and copying a location into a plain path drops the origin.
class StoreLocation : public std::filesystem::path {
 public:
  StoreLocation() = default;
  StoreLocation(std::filesystem::path path, StoreOrigin origin = StoreOrigin::Default)
      : std::filesystem::path(std::move(path)), origin_(origin) {}
  StoreOrigin origin() const { return origin_; }
  bool named() const { return origin_ == StoreOrigin::Named; }

 private:
  StoreOrigin origin_ = StoreOrigin::Default;
};

/// How a SQLite file of the game is recognised and built. The game's store and the tournament
/// service's store share the opening procedure below and differ only in this.
struct SqliteLayout {
  struct Column {
    const char* name;
    const char* type;
    bool not_null;
    int primary_key;  // position in the primary key, 0 when not part of it
  };
  struct Table {
    const char* name;
    std::vector<Column> columns;  // in declaration order
  };
  /// Names the file in log lines ("store", "tournament store").
  const char* what = "store";
  /// Marks the file as ours, so a database some other program left at the path is not taken for it.
  int32_t application_id = 0;
  int32_t version = 1;
  /// Every table a file of ours has (tables named sqlite_* aside), exactly.
  std::vector<Table> tables;
  /// Builds the tables of a new file; run in one transaction together with the marks.
  std::vector<const char*> create;
  /// A file with these tables but neither mark (written before the marks existed) is ours too; it is
  /// marked the next time it is opened for writing.
  bool accept_unmarked = false;
};

/// A connection to a checked file of the game, or why there is none.
struct SqliteOpening {
  enum class Failure {
    None,
    Damaged,      // proven: not a database, a failed integrity check, or a schema that is not ours
    Unavailable,  // anything else (busy, no descriptors, no permission, disk trouble): the file may be fine
  };
  sqlite3* db = nullptr;   // owned by the receiver (sqlite3_close); null on failure
  bool read_only = false;  // the file or its folder cannot be written: values are read, writes are refused
  Failure failure = Failure::None;
  std::string reason;  // why it failed, or why it is read-only; names the path
  /// Set by OpenSqliteFileRecovering when it moved a damaged file aside: where to, and what was wrong.
  std::filesystem::path moved_to;
  std::string damage;
};

/// Opens path and checks it without moving anything: the whole file passes integrity_check and has
/// exactly the layout's tables and marks, or it is empty and gets them. The check and the building of
/// a new file happen under the file's write lock, so processes opening one path at once all end on the
/// same complete file; none ever sees a half-built one. Holds a shared lock on the file's folder
/// throughout, so a damaged file is never moved aside (which takes the exclusive one) in the middle of
/// an opening: every step looks at the same file. Switches the file to write-ahead logging.
/// A file that cannot be written (or whose folder cannot be) is opened read-only.
SqliteOpening OpenSqliteFile(const std::filesystem::path& path, const SqliteLayout& layout);

/// OpenSqliteFile with the checks and recovery every file of the game gets:
///  - refused with StoreRefused, nothing on disk touched: a path that is a folder, a device or any other
///    non-regular file, a symbolic link whose target lies outside the link's folder, a named location
///    whose folder does not exist or is not a folder, a location on a kernel file system (/proc, /sys:
///    they keep no files, so every save would be lost);
///  - a default location's folders are created; when that fails the result is Unavailable;
///  - a file proven damaged (Failure::Damaged) is logged as an error naming it and renamed, with its
///    -wal, -shm and -journal, to "<name>.corrupt-<UTC time>" (never deleted), and a fresh file is
///    opened in its place. The move happens under the exclusive lock on the folder, once no opening
///    there is in progress. Two processes finding the same damage move it once: the second sees that
///    the path now holds another file and opens that one;
///  - every other failure leaves the file where it is; the result says why (Unavailable).
/// A symbolic link inside its folder is followed: the file it names is checked and, if damaged, moved.
SqliteOpening OpenSqliteFileRecovering(const StoreLocation& location, const SqliteLayout& layout);

/// Why OpenSqliteFileRecovering would refuse location, as the one sentence of its StoreRefused
/// ("<what> PATH: why; refusing to use it (nothing was changed)"); empty when it would not. Only
/// looks, so a program can check every store's path before it makes any store.
std::string StorePathProblem(const StoreLocation& location, std::string_view what);

/// Whether the file an open connection reads and writes is still the one its path names. A file deleted
/// or renamed away while the game runs keeps taking the connection's writes, but whoever opens the path
/// next never sees them, and a deleted one takes them along when the connection closes; a path that
/// now names another file loses them the same way. One stat of the path: cheap enough before every
/// write. A connection to no file (in memory) is InPlace, and so is one whose path cannot be examined
/// just now (no permission on a folder): the file may well still be there.
enum class SqliteFileState { InPlace, Gone, Replaced };
SqliteFileState CheckSqliteFile(sqlite3* db);

/// What ReopenSqliteFileInPlace did.
struct SqliteReopening {
  /// The connection to use from now on (owned by the receiver). With reopened, the file's at the path;
  /// otherwise one still holding every row (in memory, or the old connection when even the copy
  /// failed), to be given to ReopenSqliteFileInPlace again at a later write. Null only when not even
  /// memory could be had: the rows are lost then (reason says so).
  sqlite3* db = nullptr;
  bool reopened = false;
  size_t rows = 0;     // rows written into the file at the path
  std::string reason;  // why the path has no file of ours yet (!reopened)
  /// As in SqliteOpening: what lay at the path was damaged, so it was moved there.
  std::filesystem::path moved_to;
  std::string damage;
};

/// Gives the path a file again for a connection CheckSqliteFile no longer finds in place (or for the
/// in-memory connection an earlier call returned). Copies every row of the layout's tables into memory
/// and closes the connection, leaving alone the -wal and -shm files now at the path (they may belong
/// to another file; a stale log next to a fresh file is discarded by SQLite). Then opens the location
/// through OpenSqliteFileRecovering (a StoreRefused path, an unavailable or read-only file count as
/// "not yet") and writes the rows there, in rowid order, in one transaction: a row whose key the file
/// already holds replaces it, the file's other rows stay. Takes the connection over in every case; the
/// caller finalizes its statements on it first.
SqliteReopening ReopenSqliteFileInPlace(sqlite3* db, const StoreLocation& location, const SqliteLayout& layout);

/// The game's store: one SQLite file; each Set is its own committed transaction. One connection per object.
class SqliteStore final : public KeyValueStore {
 public:
  /// Opens or creates the file (its folder must exist) through OpenSqliteFile, moving nothing. Null,
  /// with the reason in *error, when it fails there.
  static std::unique_ptr<SqliteStore> Open(const std::filesystem::path& path, std::string* error = nullptr);
  /// Takes over a connection from OpenSqliteFile(Recovering) with the store's layout; null (reason in
  /// *error) when its statements cannot be prepared.
  /// The location's origin is kept for writing a fresh file there should the file vanish.
  static std::unique_ptr<SqliteStore> Adopt(SqliteOpening opening, const StoreLocation& path,
                                            std::string* error = nullptr);
  /// The layout of the game's store file.
  static const SqliteLayout& Layout();
  ~SqliteStore() override;
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  bool HasKey(std::string_view key) const override;
  int32_t GetInt(std::string_view key, int32_t fallback = 0) const override;
  /// On a read-only store the write is refused: the old value stays and nothing is logged (the store
  /// warned once, when it was opened). Otherwise as KeyValueStore::SetInt. A file deleted, renamed away
  /// or replaced while the store is open is noticed here (CheckSqliteFile): the store logs a warning
  /// and writes every value it holds into a fresh file at its path (ReopenSqliteFileInPlace), then the
  /// new value. When no file can be made there yet, one error says so and the values are kept in
  /// memory; each later write tries again.
  void SetInt(std::string_view key, int32_t value) override;
  std::string GetString(std::string_view key, std::string_view fallback = {}) const override;
  /// As SetInt.
  void SetString(std::string_view key, std::string_view value) override;
  std::vector<std::string> Keys() const override;

  /// The file this store reads and writes.
  const std::filesystem::path& path() const { return path_; }
  /// True when the file or its folder cannot be written; see SetInt.
  bool read_only() const { return read_only_; }

 private:
  explicit SqliteStore(StoreLocation path) : path_(std::move(path)) {}
  bool Prepare(std::string* error);
  void FinalizeStatements();
  /// Before a write: gives the path a file again when it no longer names this store's (see SetInt).
  void KeepFileInPlace();
  void Upsert(sqlite3_stmt* statement, std::string_view key, std::string_view what, int bound);

  StoreLocation path_;
  bool read_only_ = false;
  // The file vanished and none could be made at the path yet: the values live in memory.
  bool homeless_ = false;
  std::string lost_how_;  // "was deleted" or "was replaced by another file", while homeless
  sqlite3* db_ = nullptr;
  sqlite3_stmt* select_ = nullptr;  // kind, int_value, text_value of one key
  sqlite3_stmt* upsert_int_ = nullptr;
  sqlite3_stmt* upsert_text_ = nullptr;
  sqlite3_stmt* keys_ = nullptr;  // every key by rowid
};

/// Where the game's store lives: the --store PATH (or --store=PATH) flag (last one wins), then the
/// TARGETSHOT_STORE environment variable (both Named), then $XDG_DATA_HOME/targetshot/store.sqlite
/// (absolute XDG_DATA_HOME only), then $HOME/.local/share/targetshot/store.sqlite, else
/// targetshot/store.sqlite relative to the working folder (all Default). Empty values count as unset.
StoreLocation DefaultStorePath(int argc, const char* const* argv);

/// Opens the game's store at location through OpenSqliteFileRecovering, so the caller always gets a store:
///  - throws StoreRefused (nothing touched) for a location that must not be used, as described there;
///  - a damaged file is moved aside (kept, renamed "<name>.corrupt-<UTC time>") and a fresh store starts;
///  - a read-only file (or folder) gives a read-only SqliteStore: saved values are read, writes are
///    refused, and one warning says so;
///  - any other failure (busy in another process, no free descriptors, no permission, a fresh file that
///    cannot be made either) leaves the file untouched, logs why as an error and returns a MemoryStore
///    for this run.
std::unique_ptr<KeyValueStore> OpenStore(const StoreLocation& location);

}  // namespace engine
