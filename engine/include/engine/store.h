#pragma once
// Persistent key-value store: 32-bit integers and a few strings under text keys (saves, settings).
// Use a store from one thread at a time.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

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
  /// being killed; a failed write is logged as an error (and the old value stays).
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

/// One SQLite file; each Set is its own committed transaction. Not copyable; one connection per object.
class SqliteStore final : public KeyValueStore {
 public:
  /// Opens or creates the file (its folder must exist). Null, with a reason in *error, when the file is
  /// not a database, fails its integrity check, has a foreign schema, or cannot be opened.
  static std::unique_ptr<SqliteStore> Open(const std::filesystem::path& path, std::string* error = nullptr);
  ~SqliteStore() override;
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  bool HasKey(std::string_view key) const override;
  int32_t GetInt(std::string_view key, int32_t fallback = 0) const override;
  void SetInt(std::string_view key, int32_t value) override;
  std::string GetString(std::string_view key, std::string_view fallback = {}) const override;
  void SetString(std::string_view key, std::string_view value) override;
  std::vector<std::string> Keys() const override;

  /// The file this store writes.
  const std::filesystem::path& path() const { return path_; }

 private:
  enum class OpenFailure { None, Damaged, Unavailable };
  friend std::unique_ptr<KeyValueStore> OpenStore(const std::filesystem::path& path);

  explicit SqliteStore(std::filesystem::path path) : path_(std::move(path)) {}
  static std::unique_ptr<SqliteStore> TryOpen(const std::filesystem::path& path, std::string* error,
                                              OpenFailure* failure);
  bool Prepare(std::string* error);
  void Upsert(sqlite3_stmt* statement, std::string_view key, std::string_view what, int bound);

  std::filesystem::path path_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* select_ = nullptr;       // kind, int_value, text_value of one key
  sqlite3_stmt* upsert_int_ = nullptr;
  sqlite3_stmt* upsert_text_ = nullptr;
  sqlite3_stmt* keys_ = nullptr;         // every key by rowid
};

/// Where the game's store lives: the --store PATH (or --store=PATH) flag (last one wins), then the
/// TARGETSHOT_STORE environment variable, then $XDG_DATA_HOME/targetshot/store.sqlite (absolute
/// XDG_DATA_HOME only), then $HOME/.local/share/targetshot/store.sqlite, else targetshot/store.sqlite
/// relative to the working folder. Empty values count as unset.
std::filesystem::path DefaultStorePath(int argc, const char* const* argv);

/// Opens the SQLite store at path, creating its folders. A damaged, foreign or unopenable file is
/// logged as an error naming it and renamed to "<name>.corrupt-<UTC timestamp>" (never deleted),
/// then a fresh store is opened at path. When even that fails (or the file is busy in another
/// process) the error is logged and a MemoryStore is returned, so the caller always gets a store.
std::unique_ptr<KeyValueStore> OpenStore(const std::filesystem::path& path);

}  // namespace engine
