#include "engine/store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <optional>

#include "engine/log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// A fresh folder under the system temp folder, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "store_test-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Bytes that no file format starts with, deterministic so a failure reproduces.
std::string Garbage(size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) {
    seed = seed * 1103515245u + 12345u;
    bytes[i] = static_cast<char>(seed >> 16);
  }
  return bytes;
}

// Every file under (or at) path by relative name, with its bytes: to prove nothing was lost in a move.
std::map<std::string, std::string> Snapshot(const fs::path& path) {
  std::map<std::string, std::string> files;
  if (fs::is_directory(path)) {
    for (const auto& entry : fs::recursive_directory_iterator(path))
      if (entry.is_regular_file()) files[fs::relative(entry.path(), path).string()] = ReadBytes(entry.path());
  } else {
    files["."] = ReadBytes(path);
  }
  return files;
}

// Runs plain SQL on a database file, for building files the store did not write.
void Sql(const fs::path& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.string().c_str(), &db), SQLITE_OK);
  char* message = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
  sqlite3_free(message);
  sqlite3_close(db);
}

// Quiet log, cleared per test; a temp folder for files.
class StoreFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty()) << "no temp folder";
    Log::SetEcho(false);
    Log::ClearRecords();
  }
  void TearDown() override { Log::SetEcho(true); }

  fs::path File(const std::string& name = "store.sqlite") const { return dir_.path() / name; }

  TempDir dir_;
};

// ---- Behaviour both backends share ----

struct MemoryBackend {
  static std::unique_ptr<KeyValueStore> Make(const fs::path&) { return std::make_unique<MemoryStore>(); }
};
struct SqliteBackend {
  static std::unique_ptr<KeyValueStore> Make(const fs::path& path) {
    std::string error;
    auto store = SqliteStore::Open(path, &error);
    EXPECT_NE(store, nullptr) << error;
    return store;
  }
};

template <class Backend>
class StoreTest : public StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    store_ = Backend::Make(File());
    ASSERT_NE(store_, nullptr);
  }
  void TearDown() override {
    // Shared behaviour never fails a write; anything logged as an error here is a bug.
    EXPECT_EQ(Log::Count(LogLevel::Error, ""), 0u);
    StoreFixture::TearDown();
  }

  std::unique_ptr<KeyValueStore> store_;
};

using Backends = ::testing::Types<MemoryBackend, SqliteBackend>;
TYPED_TEST_SUITE(StoreTest, Backends);

TYPED_TEST(StoreTest, AbsentKeyReadsFallback) {
  KeyValueStore& store = *this->store_;
  EXPECT_FALSE(store.HasKey("missing"));
  EXPECT_EQ(store.GetInt("missing"), 0);
  EXPECT_EQ(store.GetInt("missing", -7), -7);
  EXPECT_EQ(store.GetString("missing"), "");
  EXPECT_EQ(store.GetString("missing", "none"), "none");
  EXPECT_TRUE(store.Keys().empty());
}

TYPED_TEST(StoreTest, IntsAndStringsRoundTrip) {
  KeyValueStore& store = *this->store_;
  const int32_t ints[] = {0, 1, -1, 4200, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
  const std::string strings[] = {"", "Player One", "two\nlines\ttab", std::string("nul\0inside", 10),
                                 "\xF0\x9F\x8E\xAF cible \xC3\xA9t\xC3\xA9", std::string(100000, 'x')};
  for (size_t i = 0; i < std::size(ints); ++i) store.SetInt("int" + std::to_string(i), ints[i]);
  for (size_t i = 0; i < std::size(strings); ++i) store.SetString("str" + std::to_string(i), strings[i]);

  for (size_t i = 0; i < std::size(ints); ++i) {
    const std::string key = "int" + std::to_string(i);
    EXPECT_TRUE(store.HasKey(key));
    EXPECT_EQ(store.GetInt(key, 99), ints[i]) << key;
    EXPECT_EQ(store.GetString(key, "not a string"), "not a string") << key;
  }
  for (size_t i = 0; i < std::size(strings); ++i) {
    const std::string key = "str" + std::to_string(i);
    EXPECT_TRUE(store.HasKey(key));
    EXPECT_EQ(store.GetString(key, "fallback"), strings[i]) << key;
    EXPECT_EQ(store.GetInt(key, 99), 99) << key;
  }
}

TYPED_TEST(StoreTest, OverwriteKeepsFirstWriteOrder) {
  KeyValueStore& store = *this->store_;
  store.SetInt("b", 1);
  store.SetString("a", "first");
  store.SetInt("c", 3);
  store.SetInt("b", 2);             // same kind
  store.SetInt("a", 10);            // string becomes int
  store.SetString("c", "now text");  // int becomes string
  store.SetInt("d", 4);

  EXPECT_THAT(store.Keys(), ElementsAre("b", "a", "c", "d"));
  EXPECT_EQ(store.GetInt("b"), 2);
  EXPECT_EQ(store.GetInt("a"), 10);
  EXPECT_EQ(store.GetString("a", "gone"), "gone");
  EXPECT_EQ(store.GetString("c"), "now text");
  EXPECT_EQ(store.GetInt("c", -1), -1);
}

TYPED_TEST(StoreTest, UnusualKeysRoundTripUnchanged) {
  KeyValueStore& store = *this->store_;
  const std::vector<std::string> keys = {
      "it's",
      "say \"hi\"",
      "two words",
      " padded ",
      "\xD0\xBA\xD0\xBB\xD1\x8E\xD1\x87",  // Cyrillic
      "\xF0\x9F\x8E\xAF",                  // emoji
      "'); DROP TABLE kv; --",
      "\"; DELETE FROM kv; --",
      "",
      std::string("a\0b", 3),
      "%",
      "_",
      "?1",
      "kv",
      "back\\slash",
  };
  for (size_t i = 0; i < keys.size(); ++i) store.SetInt(keys[i], static_cast<int32_t>(100 + i));

  EXPECT_THAT(store.Keys(), ElementsAreArray(keys));
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_TRUE(store.HasKey(keys[i])) << i;
    EXPECT_EQ(store.GetInt(keys[i]), static_cast<int32_t>(100 + i)) << i;
  }
  // No truncation at NUL, no pattern matching, no case folding.
  EXPECT_FALSE(store.HasKey("a"));
  EXPECT_FALSE(store.HasKey("x"));
  EXPECT_FALSE(store.HasKey("KV"));
  EXPECT_FALSE(store.HasKey(std::string("a\0c", 3)));

  for (size_t i = 0; i < keys.size(); ++i) store.SetString(keys[i], keys[i] + "!");
  for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(store.GetString(keys[i]), keys[i] + "!") << i;
  EXPECT_THAT(store.Keys(), ElementsAreArray(keys));
  // An empty view (null data) is the empty key, not "no key".
  EXPECT_EQ(store.GetString(std::string_view{}), "!");
}

// ---- SQLite: persistence and failure ----

using SqliteStoreTest = StoreFixture;

int32_t ShotValue(int32_t i) { return i * 7919 - 100000; }

TEST_F(SqliteStoreTest, ValuesPersistAcrossReopen) {
  std::string error;
  {
    auto store = SqliteStore::Open(File(), &error);
    ASSERT_NE(store, nullptr) << error;
    store->SetInt("best", 120);
    store->SetString("name", "it's me");
    store->SetInt("coins", 5);
    store->SetInt("best", 150);
  }
  {
    auto store = SqliteStore::Open(File(), &error);
    ASSERT_NE(store, nullptr) << error;
    EXPECT_EQ(store->GetInt("best"), 150);
    EXPECT_EQ(store->GetString("name"), "it's me");
    EXPECT_EQ(store->GetInt("coins"), 5);
    store->SetInt("level", 3);
    store->SetString("coins", "text");
  }
  auto store = SqliteStore::Open(File(), &error);
  ASSERT_NE(store, nullptr) << error;
  EXPECT_THAT(store->Keys(), ElementsAre("best", "name", "coins", "level"));
  EXPECT_EQ(store->GetInt("level"), 3);
  EXPECT_EQ(store->GetString("coins"), "text");
  EXPECT_EQ(Log::Count(LogLevel::Error, ""), 0u);
}

// Kills and reaps a forked child if the test leaves early.
class Child {
 public:
  explicit Child(pid_t pid) : pid_(pid) {}
  ~Child() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      Wait();
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  int Wait() {
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_;
};

bool ReadInt(int fd, int32_t* value) {
  char* out = reinterpret_cast<char*>(value);
  size_t got = 0;
  while (got < sizeof *value) {
    const ssize_t n = read(fd, out + got, sizeof *value - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  return true;
}

TEST_F(SqliteStoreTest, KilledWriterLosesNoAcknowledgedWrite) {
  constexpr int32_t kWrites = 200;
  constexpr int32_t kKillAt = 150;
  int acks[2], hold[2];
  ASSERT_EQ(pipe(acks), 0);
  ASSERT_EQ(pipe(hold), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Child: only the store and raw syscalls, then _exit.
    close(acks[0]);
    close(hold[1]);
    auto store = SqliteStore::Open(File());
    if (!store) _exit(3);
    for (int32_t i = 0; i < kWrites; ++i) {
      store->SetInt("shot/" + std::to_string(i), ShotValue(i));
      store->SetInt("count", i + 1);
      const int32_t done = i + 1;
      if (write(acks[1], &done, sizeof done) != static_cast<ssize_t>(sizeof done)) _exit(4);
    }
    // Keep the connection open (no clean close, no checkpoint) until the kill.
    char c;
    while (read(hold[0], &c, 1) < 0 && errno == EINTR) {
    }
    _exit(5);
  }
  Child child(pid);
  close(acks[1]);
  close(hold[0]);

  int32_t acked = 0;
  for (int32_t n = 0; acked < kKillAt && ReadInt(acks[0], &n);) acked = n;
  kill(pid, SIGKILL);
  const int status = child.Wait();
  // Acknowledgements sent before the kill landed count too.
  for (int32_t n = 0; ReadInt(acks[0], &n);) acked = n;
  close(acks[0]);
  close(hold[1]);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child ended with status " << status;
  ASSERT_GE(acked, kKillAt);
  RecordProperty("acknowledged_before_kill", acked);

  std::string error;
  auto store = SqliteStore::Open(File(), &error);
  ASSERT_NE(store, nullptr) << error;
  for (int32_t i = 0; i < acked; ++i) EXPECT_EQ(store->GetInt("shot/" + std::to_string(i), -1), ShotValue(i)) << i;
  EXPECT_GE(store->GetInt("count"), acked);
  // A write may also land just before its acknowledgement; if present it must be whole.
  for (int32_t i = acked; i < kWrites; ++i) {
    const std::string key = "shot/" + std::to_string(i);
    if (store->HasKey(key)) {
      EXPECT_EQ(store->GetInt(key), ShotValue(i)) << i;
    }
  }
  EXPECT_EQ(Log::Count(LogLevel::Error, ""), 0u);
}

TEST_F(SqliteStoreTest, FailedWriteIsLoggedAndKeepsTheOldValue) {
  {
    auto store = SqliteStore::Open(File());
    ASSERT_NE(store, nullptr);
    store->SetInt("before", 1);
    store->SetString("big", "old");
  }
  // A file size limit stands in for a full disk; in a child so the limit cannot leak into other tests.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    auto store = SqliteStore::Open(File());
    if (!store) _exit(10);
    rlimit original{};
    getrlimit(RLIMIT_FSIZE, &original);
    signal(SIGXFSZ, SIG_IGN);
    rlimit small = original;
    small.rlim_cur = 32 * 1024;
    if (setrlimit(RLIMIT_FSIZE, &small) != 0) _exit(11);
    store->SetString("big", std::string(256 * 1024, 'z'));
    setrlimit(RLIMIT_FSIZE, &original);
    int result = 0;
    if (!Log::Contains(LogLevel::Error, "'big'")) result |= 1;
    if (!Log::Contains(LogLevel::Error, File().string())) result |= 2;
    if (store->GetString("big") != "old") result |= 4;
    store->SetInt("after", 2);  // the store keeps working once there is room again
    if (store->GetInt("after") != 2) result |= 8;
    _exit(result);
  }
  Child child(pid);
  const int status = child.Wait();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << "bits: 1 no error logged, 2 path not named, 4 old value lost, "
                                       "8 store broken afterwards, 10+ setup";

  std::string error;
  auto store = SqliteStore::Open(File(), &error);
  ASSERT_NE(store, nullptr) << error;
  EXPECT_EQ(store->GetInt("before"), 1);
  EXPECT_EQ(store->GetInt("after"), 2);
  EXPECT_EQ(store->GetString("big"), "old");
}

// ---- OpenStore: damaged files are moved aside, never lost ----

struct DamageCase {
  const char* name;
  std::function<void(const fs::path&)> make;  // puts something bad at the path
};

// "<name>.corrupt-YYYYMMDDTHHMMSSZ"
bool IsAsideName(const std::string& file, const std::string& name) {
  const std::string prefix = name + ".corrupt-";
  if (file.size() != prefix.size() + 16 || file.compare(0, prefix.size(), prefix) != 0) return false;
  const std::string stamp = file.substr(prefix.size());
  for (size_t i = 0; i < stamp.size(); ++i) {
    const bool digit = stamp[i] >= '0' && stamp[i] <= '9';
    if (i == 8 ? stamp[i] != 'T' : i == 15 ? stamp[i] != 'Z' : !digit) return false;
  }
  return true;
}

void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.name; }

class DamagedStoreTest : public StoreFixture, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedStoreTest, MovesItAsideAndStartsFresh) {
  const fs::path path = File();
  GetParam().make(path);
  const auto before = Snapshot(path);
  const bool had_wal = fs::exists(path.string() + "-wal");
  const std::string wal_bytes = had_wal ? ReadBytes(path.string() + "-wal") : "";

  auto store = OpenStore(path);
  ASSERT_NE(store, nullptr);
  EXPECT_NE(dynamic_cast<SqliteStore*>(store.get()), nullptr) << "expected a fresh file store";
  EXPECT_TRUE(Log::Contains(LogLevel::Error, path.string()));
  EXPECT_TRUE(Log::Contains(LogLevel::Error, "damaged"));
  EXPECT_FALSE(store->HasKey("best"));
  store->SetInt("best", 77);
  EXPECT_EQ(store->GetInt("best"), 77);

  std::vector<fs::path> aside;
  for (const auto& entry : fs::directory_iterator(dir_.path()))
    if (IsAsideName(entry.path().filename().string(), "store.sqlite")) aside.push_back(entry.path());
  ASSERT_EQ(aside.size(), 1u);
  // Plain comparisons: printing a mismatch of binary files helps nobody.
  EXPECT_TRUE(Snapshot(aside[0]) == before) << "moved file differs from the damaged one";
  if (had_wal) {
    EXPECT_TRUE(ReadBytes(aside[0].string() + "-wal") == wal_bytes) << "its -wal was not kept beside it";
  }
  EXPECT_FALSE(fs::exists(path.string() + "-wal") && ReadBytes(path.string() + "-wal") == wal_bytes && had_wal)
      << "the old -wal is still next to the fresh store";

  // The fresh store is a real file at the original path.
  store.reset();
  std::string error;
  auto reopened = SqliteStore::Open(path, &error);
  ASSERT_NE(reopened, nullptr) << error;
  EXPECT_EQ(reopened->GetInt("best"), 77);
}

void DamagePages(const fs::path& path) {
  {
    auto store = SqliteStore::Open(path);
    ASSERT_NE(store, nullptr);
    for (int i = 0; i < 300; ++i) store->SetString("key" + std::to_string(i), std::string(40, 'v'));
  }
  // Keep the 100-byte header (so it still looks like a database) and wreck every page after the first.
  std::string bytes = ReadBytes(path);
  ASSERT_GT(bytes.size(), 8192u);
  const std::string junk = Garbage(bytes.size() - 4096, 7);
  bytes.replace(4096, junk.size(), junk);
  WriteBytes(path, bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedStoreTest,
    ::testing::Values(
        DamageCase{"Garbage", [](const fs::path& p) { WriteBytes(p, Garbage(5000, 1)); }},
        DamageCase{"GarbageWithLeftoverLog",
                   [](const fs::path& p) {
                     WriteBytes(p, Garbage(5000, 2));
                     WriteBytes(p.string() + "-wal", Garbage(3000, 3));
                   }},
        DamageCase{"DamagedPages", DamagePages},
        DamageCase{"OtherProgramsDatabase",
                   [](const fs::path& p) {
                     Sql(p, "CREATE TABLE players(id INTEGER PRIMARY KEY, name TEXT); "
                            "INSERT INTO players(name) VALUES('someone');");
                   }},
        DamageCase{"TableWithWrongColumns",
                   [](const fs::path& p) {
                     Sql(p, "CREATE TABLE kv(key TEXT PRIMARY KEY, value BLOB); "
                            "INSERT INTO kv VALUES('best', 5);");
                   }},
        DamageCase{"FolderInTheWay",
                   [](const fs::path& p) {
                     fs::create_directories(p / "inner");
                     WriteBytes(p / "inner" / "keep.txt", "precious");
                   }}),
    [](const ::testing::TestParamInfo<DamageCase>& param_info) { return std::string(param_info.param.name); });

TEST_F(SqliteStoreTest, OpenStoreCreatesMissingFolders) {
  const fs::path path = dir_.path() / "a" / "b" / "store.sqlite";
  auto store = OpenStore(path);
  ASSERT_NE(dynamic_cast<SqliteStore*>(store.get()), nullptr);
  store->SetInt("x", 1);
  EXPECT_TRUE(fs::is_regular_file(path));
  EXPECT_EQ(Log::Count(LogLevel::Error, ""), 0u);
}

// When the file cannot even be moved aside, the game still gets a store and the file stays as it was.
TEST_F(SqliteStoreTest, FallsBackToMemoryWhenTheFileCannotBeReplaced) {
  struct Case {
    const char* name;
    fs::path path;
    fs::path file;  // what is put there and must be left untouched
  };
  // A name so long that the ".corrupt-..." suffix makes it too long to rename to.
  const fs::path long_name = File(std::string(240, 'n'));
  const Case cases[] = {
      {"unrenamable", long_name, long_name},
      {"folder is a file", File("plain") / "store.sqlite", File("plain")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Log::ClearRecords();
    const std::string bytes = Garbage(2000, 9);
    WriteBytes(c.file, bytes);

    auto store = OpenStore(c.path);
    ASSERT_NE(store, nullptr);
    EXPECT_NE(dynamic_cast<MemoryStore*>(store.get()), nullptr);
    EXPECT_TRUE(Log::Contains(LogLevel::Error, c.path.string()));
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "in-memory"));
    store->SetInt("best", 3);
    EXPECT_EQ(store->GetInt("best"), 3);
    EXPECT_TRUE(ReadBytes(c.file) == bytes) << "file was changed";
  }
}

// ---- Where the store lives ----

class DefaultStorePathTest : public ::testing::Test {
 protected:
  static constexpr const char* kVariables[] = {"TARGETSHOT_STORE", "XDG_DATA_HOME", "HOME"};

  void SetUp() override {
    Log::SetEcho(false);
    for (const char* name : kVariables) {
      const char* value = std::getenv(name);
      saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
    }
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) Set(name.c_str(), value ? value->c_str() : nullptr);
    Log::SetEcho(true);
  }
  static void Set(const char* name, const char* value) {
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }

  std::map<std::string, std::optional<std::string>> saved_;
};

TEST_F(DefaultStorePathTest, FlagThenEnvironmentThenXdgThenHome) {
  struct Case {
    const char* name;
    std::vector<const char*> args;  // after the program name
    const char* store_env;
    const char* xdg;
    const char* home;
    const char* expected;
  };
  const Case cases[] = {
      {"flag beats all", {"--store", "/flag/s.db"}, "/env/s.db", "/xdg", "/home/u", "/flag/s.db"},
      {"flag with =", {"-v", "--store=/eq/s.db"}, "/env/s.db", "/xdg", "/home/u", "/eq/s.db"},
      {"last flag wins", {"--store", "/one.db", "--store=/two.db"}, nullptr, nullptr, "/home/u", "/two.db"},
      {"flag without value", {"--store"}, "/env/s.db", "/xdg", "/home/u", "/env/s.db"},
      {"empty flag", {"--store="}, "/env/s.db", "/xdg", "/home/u", "/env/s.db"},
      {"look-alike flag", {"--storex=/no.db"}, "/env/s.db", "/xdg", "/home/u", "/env/s.db"},
      {"environment beats xdg", {}, "/env/s.db", "/xdg", "/home/u", "/env/s.db"},
      {"empty environment", {}, "", "/xdg", "/home/u", "/xdg/targetshot/store.sqlite"},
      {"xdg beats home", {}, nullptr, "/xdg", "/home/u", "/xdg/targetshot/store.sqlite"},
      {"relative xdg ignored", {}, nullptr, "rel/data", "/home/u", "/home/u/.local/share/targetshot/store.sqlite"},
      {"home", {}, nullptr, nullptr, "/home/u", "/home/u/.local/share/targetshot/store.sqlite"},
      {"nothing set", {}, nullptr, nullptr, nullptr, "targetshot/store.sqlite"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Set("TARGETSHOT_STORE", c.store_env);
    Set("XDG_DATA_HOME", c.xdg);
    Set("HOME", c.home);
    std::vector<const char*> argv = {"targetshot"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(DefaultStorePath(static_cast<int>(argv.size()), argv.data()), fs::path(c.expected));
  }
}

}  // namespace
}  // namespace engine
