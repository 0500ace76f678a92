/*
 * Checks key-value stores through their shared interface: typed tests hold the in-memory and the
 * SQLite backend to the same expectations, and the SQLite tests after them cover killed writers,
 * failed writes, damaged files, permissions, competing processes and files that vanish while open.
 * Fixtures supply a fresh temp folder and a quiet, cleared log, whose records then serve as
 * evidence of what a store reported. Work that needs a sudden death, a process-wide limit or
 * dropped privileges runs in forked children, which report through their exit status, often as a
 * sum of bits. The final tests cover how a flag and environment variables decide the store's path
 * and origin.
 */
#include "engine/store.h"

#include <gmock/gmock.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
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
  // mkdtemp replaces the six X characters in place, which is why it gets the string's own writable
  // buffer. If it fails, path_ stays empty, and StoreFixture::SetUp turns that into a test
  // failure.
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "store_test-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempDir() {
    // The error_code overload reports a failed removal instead of throwing; an exception leaving a
    // destructor would end the whole test program.
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  // Two copies would share one folder, and the first to be destroyed would delete it under the
  // other.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::string ReadBytes(const fs::path& path) {
  // A file that cannot be opened reads as an empty string, the same as an empty file, so callers
  // that care compare against known content.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, std::string_view bytes) {
  // Truncation rewrites the existing file rather than making a new one, so links and open
  // descriptors still refer to it. Tests that need a different file under the same name write
  // elsewhere and rename.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Bytes that no file format starts with, deterministic so a failure reproduces.
std::string Garbage(size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) {
    // A linear congruential step; unsigned arithmetic wraps, so overflow is well defined. The byte
    // comes from bits 16 to 23 because the lowest bits of such a generator repeat after very short
    // cycles. With seed 1 the first step gives 1103527590, and shifting right by 16 gives 16838
    // (0x41C6), so the first byte is 0xC6.
    seed = seed * 1103515245u + 12345u;
    bytes[i] = static_cast<char>(seed >> 16);
  }
  return bytes;
}

// Every file under (or at) path by relative name, with its bytes: to prove nothing was lost in a move.
std::map<std::string, std::string> Snapshot(const fs::path& path) {
  std::map<std::string, std::string> files;
  // Folders and special files get no entry in the map, so an emptied folder or a moved pipe does
  // not show up here. A link to a regular file is read through to its target's bytes. A path that
  // is itself a file is stored under ".", which lets snapshots of one file taken under two names
  // compare equal.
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
  // A failed ASSERT returns from this helper alone; the calling test carries on with the failure
  // recorded.
  ASSERT_EQ(sqlite3_open(path.string().c_str(), &db), SQLITE_OK);
  char* message = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
  // message stays null when the SQL succeeds, and sqlite3_free accepts null. It is freed after the
  // expectation above has printed it.
  sqlite3_free(message);
  sqlite3_close(db);
}

// Quiet log, cleared per test; a temp folder for files.
class StoreFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes googletest skip the test body, so no test runs with an empty
    // folder path.
    ASSERT_FALSE(dir_.path().empty()) << "no temp folder";
    Log::SetEcho(false);
    // The log is shared by the whole process, so records left by an earlier test would otherwise
    // be counted by Log::Count and Log::Contains here.
    Log::ClearRecords();
  }
  void TearDown() override { Log::SetEcho(true); }

  fs::path File(const std::string& name = "store.sqlite") const { return dir_.path() / name; }

  // googletest builds a new fixture object for each test, so no test sees another's files. The
  // folder goes when the fixture is destroyed, after TearDown.
  TempDir dir_;
};

// ---- Behaviour both backends share ----

struct MemoryBackend {
  // Takes the path just to match SqliteBackend::Make, so StoreTest can call either one the same
  // way.
  static std::unique_ptr<KeyValueStore> Make(const fs::path&) { return std::make_unique<MemoryStore>(); }
};
struct SqliteBackend {
  static std::unique_ptr<KeyValueStore> Make(const fs::path& path) {
    std::string error;
    auto store = SqliteStore::Open(path, &error);
    // ASSERT macros need a void function, so this records the reason with EXPECT and returns the
    // null store; StoreTest::SetUp then stops on it.
    EXPECT_NE(store, nullptr) << error;
    return store;
  }
};

// Written once and instantiated per backend: the Backend type's static Make is the one point where
// the two runs differ, and the tests see just the KeyValueStore interface.
template <class Backend>
class StoreTest : public StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    // The base SetUp has to come first, since it confirms the folder that File() builds on and
    // clears the records that TearDown later counts.
    store_ = Backend::Make(File());
    ASSERT_NE(store_, nullptr);
  }
  void TearDown() override {
    // Shared behaviour never fails a write; anything logged as an error here is a bug.
    EXPECT_EQ(Log::Count(LogLevel::Error, ""), 0u);
    StoreFixture::TearDown();
  }

  // Belongs to the derived fixture, so it is destroyed before dir_ in the base: the database is
  // closed while its folder still exists.
  std::unique_ptr<KeyValueStore> store_;
};

using Backends = ::testing::Types<MemoryBackend, SqliteBackend>;
TYPED_TEST_SUITE(StoreTest, Backends);

TYPED_TEST(StoreTest, AbsentKeyReadsFallback) {
  // The fixture is a dependent base class in a typed test, so its members are found only through
  // this->.
  KeyValueStore& store = *this->store_;
  EXPECT_FALSE(store.HasKey("missing"));
  EXPECT_EQ(store.GetInt("missing"), 0);
  // Fallbacks that differ from the type's default show that the caller's value comes back, not a
  // fixed 0 or empty string.
  EXPECT_EQ(store.GetInt("missing", -7), -7);
  EXPECT_EQ(store.GetString("missing"), "");
  EXPECT_EQ(store.GetString("missing", "none"), "none");
  EXPECT_TRUE(store.Keys().empty());
}

TYPED_TEST(StoreTest, IntsAndStringsRoundTrip) {
  KeyValueStore& store = *this->store_;
  const int32_t ints[] = {0, 1, -1, 4200, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
  // The explicit length 10 (3 + 1 + 6) keeps the NUL and what follows it; built from the bare
  // literal, the string would end at "nul". The last entry is far larger than a 4096-byte database
  // page, so it cannot fit in a single one.
  const std::string strings[] = {"",
                                 "Player One",
                                 "two\nlines\ttab",
                                 std::string("nul\0inside", 10),
                                 "\xF0\x9F\x8E\xAF cible \xC3\xA9t\xC3\xA9",
                                 std::string(100000, 'x')};
  for (size_t i = 0; i < std::size(ints); ++i) store.SetInt("int" + std::to_string(i), ints[i]);
  for (size_t i = 0; i < std::size(strings); ++i) store.SetString("str" + std::to_string(i), strings[i]);

  for (size_t i = 0; i < std::size(ints); ++i) {
    const std::string key = "int" + std::to_string(i);
    EXPECT_TRUE(store.HasKey(key));
    // The fallback 99 is not among the stored values, so a lost entry cannot pass for a match.
    EXPECT_EQ(store.GetInt(key, 99), ints[i]) << key;
    // A key holding the other kind counts as present but reads as the fallback; nothing is
    // converted between numbers and text. The string loop below checks the opposite direction.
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
  // The keys are first written out of alphabetical order, so a store that sorted them would fail
  // the order check below.
  store.SetInt("b", 1);
  store.SetString("a", "first");
  store.SetInt("c", 3);
  store.SetInt("b", 2);              // same kind
  store.SetInt("a", 10);             // string becomes int
  store.SetString("c", "now text");  // int becomes string
  store.SetInt("d", 4);

  // "b" stays first although it was rewritten later, and "a" and "c" keep their places despite
  // changing kind. A store that replaced an entry by deleting and adding it again would move it to
  // the end.
  EXPECT_THAT(store.Keys(), ElementsAre("b", "a", "c", "d"));
  EXPECT_EQ(store.GetInt("b"), 2);
  EXPECT_EQ(store.GetInt("a"), 10);
  // Once "a" holds the number 10, its old text must be gone and not linger beside the new value.
  EXPECT_EQ(store.GetString("a", "gone"), "gone");
  EXPECT_EQ(store.GetString("c"), "now text");
  EXPECT_EQ(store.GetInt("c", -1), -1);
}

TYPED_TEST(StoreTest, UnusualKeysRoundTripUnchanged) {
  KeyValueStore& store = *this->store_;
  // Each key targets a shortcut a store might take: quotes and SQL text catch keys pasted into
  // statements, "%" and "_" catch pattern matching, "?1" looks like a bound parameter, "kv" is
  // also the name of a table, and the NUL and empty keys catch C string handling.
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
  // Giving each key its own number means that two keys confused with each other show up as a wrong
  // value, not just as a missing entry.
  for (size_t i = 0; i < keys.size(); ++i) store.SetInt(keys[i], static_cast<int32_t>(100 + i));

  EXPECT_THAT(store.Keys(), ElementsAreArray(keys));
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_TRUE(store.HasKey(keys[i])) << i;
    EXPECT_EQ(store.GetInt(keys[i]), static_cast<int32_t>(100 + i)) << i;
  }
  // No truncation at NUL, no pattern matching, no case folding.
  EXPECT_FALSE(store.HasKey("a"));
  // As LIKE patterns, the stored "%" and "_" would both match this single character.
  EXPECT_FALSE(store.HasKey("x"));
  EXPECT_FALSE(store.HasKey("KV"));
  EXPECT_FALSE(store.HasKey(std::string("a\0c", 3)));

  // Rewriting the numbers as text changes the kind under the same awkward keys, and the key order
  // must survive that too.
  for (size_t i = 0; i < keys.size(); ++i) store.SetString(keys[i], keys[i] + "!");
  for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(store.GetString(keys[i]), keys[i] + "!") << i;
  EXPECT_THAT(store.Keys(), ElementsAreArray(keys));
  // An empty view (null data) is the empty key, not "no key".
  EXPECT_EQ(store.GetString(std::string_view{}), "!");
}

// ---- SQLite: persistence and failure ----

using SqliteStoreTest = StoreFixture;

// Gives each shot its own number, so a value saved under the wrong key is noticed. Shot 0 is
// -100000, shot 12 is -4972 and shot 13 is 2947. The result is never 0 or -1, as neither 100000
// nor 99999 is a multiple of 7919, so those fallbacks stand for a missing shot without ambiguity.
int32_t ShotValue(int32_t i) { return i * 7919 - 100000; }

TEST_F(SqliteStoreTest, ValuesPersistAcrossReopen) {
  std::string error;
  {
    // The inner scope ends the store's life, so the next Open has to read from disk what this one
    // wrote.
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
    // Changing the kind of "coins" in a second session checks that its place in the key order
    // comes from the file and not from the memory of one run.
    store->SetString("coins", "text");
  }
  auto store = SqliteStore::Open(File(), &error);
  ASSERT_NE(store, nullptr) << error;
  // "coins" keeps its third place from the first session, and "level", first written in the
  // second, follows it.
  EXPECT_THAT(store->Keys(), ElementsAre("best", "name", "coins", "level"));
  EXPECT_EQ(store->GetInt("level"), 3);
  EXPECT_EQ(store->GetString("coins"), "text");
  EXPECT_EQ(Log::Count(LogLevel::Error, ""), 0u);
}

// Kills and reaps a forked child if the test leaves early.
class Child {
 public:
  explicit Child(pid_t pid) : pid_(pid) {}
  // Keeps a failed ASSERT in the parent from leaving a running or zombie child behind. After an
  // explicit Wait, pid_ is -1 and nothing happens here.
  ~Child() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      Wait();
    }
  }
  // A copy would hold the same pid and try to kill and reap the child a second time.
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  int Wait() {
    int status = 0;
    // A signal can interrupt waitpid before the child has ended, so EINTR means asking again.
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    // Once a child is reaped the system may give its pid to another process, so the destructor
    // must no longer signal it.
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_;
};

// Fills the value piece by piece, since a pipe may deliver fewer bytes than requested. Returns
// false at end of file or on an error, and the value may then be partly overwritten, so callers
// use it after a true result alone.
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

// For a forked child about to report a failure: its warnings and errors, which the quiet log keeps
// from the terminal, so the parent's failure message has a cause to go with it.
void PrintLoggedTrouble(const std::string& who) {
  // stderr is unbuffered, so the text is out before the child calls _exit, which does not flush
  // stdio buffers.
  for (const LogRecord& record : Log::Records())
    if (record.level >= LogLevel::Warning) std::fprintf(stderr, "%s: %s\n", who.c_str(), record.text.c_str());
}

TEST_F(SqliteStoreTest, KilledWriterLosesNoAcknowledgedWrite) {
  constexpr int32_t kWrites = 200;
  // Killing at 150 of 200 leaves the child a chance to be in the middle of later writes when the
  // signal lands.
  constexpr int32_t kKillAt = 150;
  // acks carries the child's progress to the parent. Nothing is sent through hold; the child
  // blocks on reading it, which keeps its store open.
  int acks[2], hold[2];
  ASSERT_EQ(pipe(acks), 0);
  ASSERT_EQ(pipe(hold), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Child: only the store and raw syscalls, then _exit.
    close(acks[0]);
    // With its own copy of the write end closed, the child's later read on hold ends if the parent
    // goes away, instead of waiting on itself.
    close(hold[1]);
    auto store = SqliteStore::Open(File());
    // The child leaves through _exit because returning would take it back into googletest with
    // copies of the parent's fixture, and destroying those would delete the folder the parent
    // still uses. The codes 3, 4 and 5 tell which step ended it.
    if (!store) _exit(3);
    for (int32_t i = 0; i < kWrites; ++i) {
      store->SetInt("shot/" + std::to_string(i), ShotValue(i));
      store->SetInt("count", i + 1);
      // Sent after both writes have returned, so acknowledging n promises that shots 0 to n-1 are
      // stored and that "count" has reached at least n.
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
  // While the parent holds a write end of acks, reading it can never reach end of file, and the
  // draining loop after the kill would hang.
  close(acks[1]);
  close(hold[0]);

  int32_t acked = 0;
  // Acknowledgements arrive in rising order, so the last one read is the highest. The loop also
  // stops at end of file, when the child died too early; the checks below then fail the test.
  for (int32_t n = 0; acked < kKillAt && ReadInt(acks[0], &n);) acked = n;
  kill(pid, SIGKILL);
  // Reaping first guarantees that the child's end of the pipe is closed, so the loop below reads
  // what is left and then sees end of file.
  const int status = child.Wait();
  // Acknowledgements sent before the kill landed count too.
  for (int32_t n = 0; ReadInt(acks[0], &n);) acked = n;
  close(acks[0]);
  close(hold[1]);
  // A child that ended by itself, for example with code 3 because Open failed, would leave little
  // to verify; the test counts just when the kill is what ended it.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child ended with status " << status;
  ASSERT_GE(acked, kKillAt);
  RecordProperty("acknowledged_before_kill", acked);

  std::string error;
  auto store = SqliteStore::Open(File(), &error);
  ASSERT_NE(store, nullptr) << error;
  for (int32_t i = 0; i < acked; ++i) EXPECT_EQ(store->GetInt("shot/" + std::to_string(i), -1), ShotValue(i)) << i;
  // A lower bound, not equality: the child may have stored 151 in "count" before the kill and not
  // yet acknowledged it, while acked is still 150.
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
    // The child opens its own store after the fork, because an SQLite connection must not be
    // carried from one process into another.
    auto store = SqliteStore::Open(File());
    if (!store) _exit(10);
    rlimit original{};
    getrlimit(RLIMIT_FSIZE, &original);
    // By default SIGXFSZ kills a process that writes past the size limit. Ignored, the write fails
    // with an error instead, which is what the store has to handle.
    signal(SIGXFSZ, SIG_IGN);
    rlimit small = original;
    // Lowers just the soft limit; a process may raise that again up to the hard limit without
    // privileges, which the restore below depends on. At 32 KiB there is no room for the 256 KiB
    // value.
    small.rlim_cur = 32 * 1024;
    if (setrlimit(RLIMIT_FSIZE, &small) != 0) _exit(11);
    store->SetString("big", std::string(256 * 1024, 'z'));
    setrlimit(RLIMIT_FSIZE, &original);
    // Each failed check sets its own bit, so one exit code can report several at once: 5 would
    // mean that no error was logged (1) and that the old value was lost (4).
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
  // The child left through _exit without closing its store, so finding "after" here also shows
  // that the write made once the limit was lifted had reached the disk.
  auto store = SqliteStore::Open(File(), &error);
  ASSERT_NE(store, nullptr) << error;
  EXPECT_EQ(store->GetInt("before"), 1);
  EXPECT_EQ(store->GetInt("after"), 2);
  EXPECT_EQ(store->GetString("big"), "old");
}

// ---- OpenStore: damaged files are moved aside, never lost ----

struct DamageCase {
  // Used as the last part of the test's name, so it has to consist of characters googletest
  // accepts there, such as letters and digits.
  const char* name;
  std::function<void(const fs::path&)> make;  // puts something bad at the path
};

// "<name>.corrupt-YYYYMMDDTHHMMSSZ"
bool IsAsideName(const std::string& file, const std::string& name) {
  const std::string prefix = name + ".corrupt-";
  // The stamp is 16 characters long: 8 digits, T, 6 digits, Z. Comparing the total length also
  // rejects companions such as "...Z-wal", which are 4 characters longer.
  if (file.size() != prefix.size() + 16 || file.compare(0, prefix.size(), prefix) != 0) return false;
  const std::string stamp = file.substr(prefix.size());
  for (size_t i = 0; i < stamp.size(); ++i) {
    const bool digit = stamp[i] >= '0' && stamp[i] <= '9';
    // Position 8 must be T and position 15 must be Z; the other fourteen must be digits.
    if (i == 8 ? stamp[i] != 'T' : i == 15 ? stamp[i] != 'Z' : !digit) return false;
  }
  return true;
}

// googletest finds this by argument-dependent lookup when it prints a parameter; without it, a
// failure would show the struct's raw bytes.
void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.name; }

// StoreFixture already derives from testing::Test, so the second base adds nothing but the
// parameter.
class DamagedStoreTest : public StoreFixture, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedStoreTest, MovesItAsideAndStartsFresh) {
  const fs::path path = File();
  GetParam().make(path);
  // Has to be taken before OpenStore, which puts a fresh store under the same name.
  const auto before = Snapshot(path);
  const bool had_wal = fs::exists(path.string() + "-wal");
  const std::string wal_bytes = had_wal ? ReadBytes(path.string() + "-wal") : "";

  auto store = OpenStore(path);
  ASSERT_NE(store, nullptr);
  // OpenStore may also return a MemoryStore, so a non-null result alone does not show that a file
  // is in use.
  EXPECT_NE(dynamic_cast<SqliteStore*>(store.get()), nullptr) << "expected a fresh file store";
  EXPECT_TRUE(Log::Contains(LogLevel::Error, path.string()));
  EXPECT_TRUE(Log::Contains(LogLevel::Error, "damaged"));
  // The TableWithWrongColumns case has a row for "best", so this also checks that nothing from the
  // damaged file leaks into the fresh store.
  EXPECT_FALSE(store->HasKey("best"));
  store->SetInt("best", 77);
  EXPECT_EQ(store->GetInt("best"), 77);

  std::vector<fs::path> aside;
  for (const auto& entry : fs::directory_iterator(dir_.path()))
    if (IsAsideName(entry.path().filename().string(), "store.sqlite")) aside.push_back(entry.path());
  // Matching by full name shape counts the main file and leaves out its -wal, so one damaged store
  // gives exactly one entry.
  ASSERT_EQ(aside.size(), 1u);
  // Plain comparisons: printing a mismatch of binary files helps nobody.
  EXPECT_TRUE(Snapshot(aside[0]) == before) << "moved file differs from the damaged one";
  if (had_wal) {
    EXPECT_TRUE(ReadBytes(aside[0].string() + "-wal") == wal_bytes) << "its -wal was not kept beside it";
  }
  // The fresh store may have a -wal of its own under this name, so existence proves nothing. The
  // test fails just when the file there still has the old bytes.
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
    // 300 values of 40 bytes are 12000 bytes before keys and overhead, so the data has to spread
    // over more than two 4096-byte pages.
    for (int i = 0; i < 300; ++i) store->SetString("key" + std::to_string(i), std::string(40, 'v'));
  }
  // Keep the 100-byte header (so it still looks like a database) and wreck every page after the first.
  std::string bytes = ReadBytes(path);
  // Ensures there are pages to wreck beyond the first, and keeps the subtraction below from
  // wrapping around.
  ASSERT_GT(bytes.size(), 8192u);
  const std::string junk = Garbage(bytes.size() - 4096, 7);
  // The junk is as long as what it replaces, so the file keeps its size and a length check alone
  // would not reveal the damage.
  bytes.replace(4096, junk.size(), junk);
  WriteBytes(path, bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedStoreTest,
    ::testing::Values(DamageCase{"Garbage", [](const fs::path& p) { WriteBytes(p, Garbage(5000, 1)); }},
                      DamageCase{"GarbageWithLeftoverLog",
                                 [](const fs::path& p) {
                                   // Different seeds for the two files mean that the -wal and the
                                   // main file cannot be mistaken for each other when compared.
                                   WriteBytes(p, Garbage(5000, 2));
                                   WriteBytes(p.string() + "-wal", Garbage(3000, 3));
                                 }},
                      DamageCase{"DamagedPages", DamagePages},
                      DamageCase{"OtherProgramsDatabase",
                                 [](const fs::path& p) {
                                   // A sound database without the store's table: refusing it takes
                                   // a look at the schema, as no page is broken.
                                   Sql(p,
                                       "CREATE TABLE players(id INTEGER PRIMARY KEY, name TEXT); "
                                       "INSERT INTO players(name) VALUES('someone');");
                                 }},
                      DamageCase{"TableWithWrongColumns",
                                 [](const fs::path& p) {
                                   // The table has the name kv, so finding that name is not
                                   // enough; its columns have to be checked as well.
                                   Sql(p,
                                       "CREATE TABLE kv(key TEXT PRIMARY KEY, value BLOB); "
                                       "INSERT INTO kv VALUES('best', 5);");
                                 }}),
    [](const ::testing::TestParamInfo<DamageCase>& param_info) { return std::string(param_info.param.name); });

TEST_F(SqliteStoreTest, OpenStoreCreatesMissingFolders) {
  // Neither "a" nor "b" exists yet. Missing folders are made for a plain path like this one, while
  // a path marked StoreOrigin::Named is refused in the same situation by a later test.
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
  // The long name has 240 characters and the ".corrupt-" suffix with its stamp adds 9 + 16, making
  // 265, beyond the usual limit of 255. The name itself, even with "-wal" added, still fits, so
  // moving aside is the step that fails. In the second case the parent is a plain file, so no
  // folder can be made there.
  const Case cases[] = {
      {"unrenamable", long_name, long_name},
      {"folder is a file", File("plain") / "store.sqlite", File("plain")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, the second case could pass on an error logged by the first.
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

// Runs body in a forked child and returns its exit code (-1 when it did not exit normally). The child
// shares nothing with later tests: limits, privileges and descriptors it changes die with it.
int InChild(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid < 0) return -1;
  // An exit status keeps 8 bits, so bodies must return 0 to 255. Variables captured by reference
  // are the child's own copies; the exit code is what reaches the caller.
  if (pid == 0) _exit(body());
  Child child(pid);
  const int status = child.Wait();
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The moved-aside store files under dir (their -wal and -shm not counted).
std::vector<std::string> AsideFiles(const fs::path& dir) {
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    const size_t at = name.find(".corrupt-");
    // ".corrupt-" is 9 characters long, so the search starts at the stamp, which has no dash of
    // its own. A dash found there belongs to a "-wal" or "-shm" ending, and the file is skipped.
    // Names are returned without their folder, so callers add it again.
    if (at != std::string::npos && name.find('-', at + 9) == std::string::npos) found.push_back(name);
  }
  return found;
}

// Gives key "k" + i the value i * 1000, so "k4" is 4000 and "k9" is 9000. The store is closed on
// return, and tests may then treat the file as finished.
void FillStore(const fs::path& path, int keys) {
  auto store = SqliteStore::Open(path);
  ASSERT_NE(store, nullptr);
  for (int i = 0; i < keys; ++i) store->SetInt("k" + std::to_string(i), i * 1000);
}

// Nothing that is not a regular file of the store's own folder is ever opened, moved or created.
TEST_F(SqliteStoreTest, PathsThatMustNotBeUsedAreRefusedUntouched) {
  // Stands for everything outside the store's folder; its content is compared before and after to
  // show that no link was followed out of it.
  TempDir elsewhere;
  const fs::path outside = elsewhere.path() / "other.sqlite";
  WriteBytes(outside, Garbage(3000, 4));
  WriteBytes(elsewhere.path() / "notes.txt", "precious");
  fs::create_directories(File("docs") / "inner");
  WriteBytes(File("docs") / "inner" / "keep.txt", "precious");
  WriteBytes(File("plain"), "a file, not a folder");
  // Opening a pipe for reading normally blocks until a writer appears, so a store that opened it
  // without looking first could hang here.
  ASSERT_EQ(mkfifo(File("pipe").c_str(), 0600), 0);
  fs::create_symlink(outside, File("link-out"));
  fs::create_symlink(elsewhere.path(), File("link-folder"));
  // The target does not exist, so a store that followed this link and created its file would leave
  // a new one outside its own folder.
  fs::create_symlink(elsewhere.path() / "missing.sqlite", File("link-dangling-out"));

  struct Case {
    const char* name;
    StoreLocation location;
  };
  const Case cases[] = {
      {"folder", File("docs")},
      {"named folder", {File("docs"), StoreOrigin::Named}},
      {"pipe", File("pipe")},
      {"link out of its folder", File("link-out")},
      {"link to a folder", File("link-folder")},
      {"dangling link out of its folder", File("link-dangling-out")},
      {"named, folder missing", {File("missing") / "store.sqlite", StoreOrigin::Named}},
      {"named, folder is a file", {File("plain") / "store.sqlite", StoreOrigin::Named}},
  };
  // A device node of our own (never a system one: a store that moved it aside would break the machine).
  std::vector<Case> more;
  // Creating a device node usually needs root. When it is not permitted, the case is left out and
  // the others still run.
  if (mknod(File("device").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0) more.push_back({"device", File("device")});
  // Names and kinds too: a moved pipe, device or link has no bytes to compare.
  auto entries = [&] {
    std::map<std::string, fs::file_type> names;
    for (const auto& entry : fs::directory_iterator(dir_.path()))
      names[entry.path().filename()] = entry.symlink_status().type();
    return names;
  };
  // Recorded once the pipe, links and device are in place, and compared after the last case, so
  // the checks below cover all the cases together.
  const auto names = entries();
  const auto here = Snapshot(dir_.path());
  const auto there = Snapshot(elsewhere.path());
  std::vector<Case> all(std::begin(cases), std::end(cases));
  all.insert(all.end(), more.begin(), more.end());
  for (const Case& c : all) {
    SCOPED_TRACE(c.name);
    try {
      // Expected to throw, so the next line is reached only when the path was accepted. An
      // exception of another type is not caught here and fails the test through googletest.
      OpenStore(c.location);
      ADD_FAILURE() << "not refused";
    } catch (const StoreRefused& refused) {
      // The message has to name the path, so that whoever chose it can tell which one was refused.
      EXPECT_THAT(refused.what(), ::testing::HasSubstr(c.location.string()));
    }
  }
  EXPECT_TRUE(entries() == names) << "a name in the store's folder was moved or made";
  EXPECT_TRUE(Snapshot(dir_.path()) == here) << "something in the store's folder changed";
  EXPECT_TRUE(Snapshot(elsewhere.path()) == there) << "something outside the store's folder changed";
  EXPECT_TRUE(fs::is_directory(File("docs") / "inner"));
  // A named path with a missing folder must not have that folder created.
  EXPECT_FALSE(fs::exists(File("missing")));
  EXPECT_THAT(AsideFiles(dir_.path()), ::testing::IsEmpty());
}

// A link within the folder is followed: the file it names is the store, and is what moves when damaged.
TEST_F(SqliteStoreTest, ALinkInsideItsFolderIsFollowed) {
  fs::create_directories(File("real"));
  const fs::path target = File("real") / "store.sqlite";
  FillStore(target, 3);
  // A relative target is resolved from the folder holding the link, not from the working
  // directory.
  fs::create_symlink(fs::path("real") / "store.sqlite", File("link"));
  {
    auto store = OpenStore(File("link"));
    ASSERT_NE(dynamic_cast<SqliteStore*>(store.get()), nullptr);
    EXPECT_EQ(store->GetInt("k2"), 2000);
  }
  const std::string garbage = Garbage(4000, 5);
  WriteBytes(target, garbage);
  auto store = OpenStore(File("link"));
  ASSERT_NE(dynamic_cast<SqliteStore*>(store.get()), nullptr);
  store->SetInt("fresh", 1);
  // The damaged file is expected beside the link's target in "real", so it kept its own folder
  // when it moved.
  const auto aside = AsideFiles(File("real"));
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_TRUE(ReadBytes(File("real") / aside[0]) == garbage);
  // Had the link been moved or overwritten instead, this name would no longer be a link, and the
  // fresh store would not be the file in "real".
  EXPECT_TRUE(fs::is_symlink(File("link")));
  store.reset();
  auto reopened = SqliteStore::Open(target);
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(reopened->GetInt("fresh"), 1);
}

// Opening needs descriptors; without any, the healthy file must stay where it is and keep its values.
TEST_F(SqliteStoreTest, NoFreeDescriptorsLeaveAHealthyStoreAlone) {
  FillStore(File(), 10);
  const auto before = Snapshot(dir_.path());
  const int result = InChild([&] {
    std::vector<int> held;
    // Each dup takes one more descriptor until none is left. EMFILE confirms that the limit was
    // the reason; a different error means the scene was not set up, reported as 20.
    for (int fd; (fd = dup(STDERR_FILENO)) >= 0;) held.push_back(fd);
    if (errno != EMFILE) return 20;
    auto store = OpenStore(File());
    for (int fd : held) close(fd);
    int bits = 0;
    if (!dynamic_cast<MemoryStore*>(store.get())) bits |= 1;
    if (!Log::Contains(LogLevel::Error, File().string())) bits |= 2;
    // Failing to open says nothing about the content, so the error must not call the file damaged;
    // that verdict goes with moving a file aside.
    if (Log::Contains(LogLevel::Error, "damaged")) bits |= 4;
    return bits;
  });
  EXPECT_EQ(result, 0) << "bits: 1 not in memory, 2 path not named, 4 called damaged, 20 setup";
  EXPECT_THAT(AsideFiles(dir_.path()), ::testing::IsEmpty());
  EXPECT_TRUE(Snapshot(dir_.path()) == before) << "the store's folder changed";
  auto store = OpenStore(File());
  ASSERT_NE(dynamic_cast<SqliteStore*>(store.get()), nullptr);
  EXPECT_EQ(store->GetInt("k9"), 9000);
}

// Root writes through any permission bits, so the read-only cases run as nobody when the tests run as root.
bool DropRoot() {
  if (geteuid() != 0) return true;
  // The order matters: changing groups needs the privileges that setuid gives up, so groups and
  // gid go first and the uid last. The closing geteuid confirms that root is really gone.
  return setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0 && geteuid() != 0;
}

TEST_F(SqliteStoreTest, AReadOnlyStoreIsReadAndRefusesWritesWithOneWarning) {
  struct Case {
    const char* name;
    fs::perms file, folder;
  };
  const fs::perms rx = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
                       fs::perms::others_read | fs::perms::others_exec;
  const fs::perms r = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  const fs::perms rwx = rx | fs::perms::owner_write;
  const Case cases[] = {
      {"read-only file, read-only folder", r, rx},
      {"writable file, read-only folder", r | fs::perms::owner_write, rx},
      {"read-only file, writable folder", r, rwx},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The reference's distance from the start of the array is the case's index, which gives case0,
    // case1 and case2.
    const fs::path folder = File(std::string("case") + std::to_string(&c - cases));
    fs::create_directories(folder);
    const fs::path path = folder / "store.sqlite";
    FillStore(path, 5);
    // Owned by nobody only for a writable file (so "writable" holds for the one who opens it).
    if (geteuid() == 0 && (c.file & fs::perms::owner_write) != fs::perms::none) {
      ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    }
    fs::permissions(path, c.file);
    // Restricted after FillStore, which has to create files in the folder.
    fs::permissions(folder, c.folder);
    // mkdtemp makes its folder accessible to its owner alone, so without this a child that gave up
    // root could not reach the store inside.
    fs::permissions(dir_.path(), rx | fs::perms::owner_write);
    const auto before = Snapshot(folder);

    const int result = InChild([&] {
      // Codes 100 and 101 lie above the largest sum of the bits below, 31, so a setup problem
      // cannot be read as a failed check.
      if (!DropRoot()) return 100;
      if (access(path.c_str(), R_OK) != 0) return 101;
      auto store = OpenStore(path);
      auto* file = dynamic_cast<SqliteStore*>(store.get());
      int bits = 0;
      if (!file || !file->read_only()) bits |= 1;
      if (!store || store->GetInt("k4") != 4000 || store->Keys().size() != 5u) bits |= 2;
      if (store) {
        // Five writes to an existing key and one to a new key make six refused writes, for which
        // exactly one warning is expected.
        for (int i = 0; i < 5; ++i) store->SetInt("k4", -i);
        store->SetString("name", "x");
        if (store->GetInt("k4") != 4000 || store->HasKey("name")) bits |= 4;
      }
      if (Log::Count(LogLevel::Warning, "read-only") != 1) bits |= 8;
      if (Log::Count(LogLevel::Error, "") != 0) bits |= 16;
      return bits;
    });
    // Permissions are restored before the skip and the checks below, which may leave the test
    // early; otherwise TempDir might be unable to empty the folder.
    fs::permissions(folder, rwx);
    fs::permissions(path, r | fs::perms::owner_write);
    if (result == 100) GTEST_SKIP() << "cannot drop root to make permissions count";
    EXPECT_EQ(result, 0) << "bits: 1 not a read-only file store, 2 values not read, 4 a write went through, "
                            "8 not exactly one warning, 16 errors logged, 101 setup";
    EXPECT_TRUE(Snapshot(folder) == before) << "the store's folder changed";
    auto reopened = SqliteStore::Open(path);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->GetInt("k4"), 4000);
  }
}

// quick_check reads every page but never compares an index with its table: a stale key index would
// hide a saved value (and let the next write add a second row with the same key).
TEST_F(SqliteStoreTest, AStaleKeyIndexIsDamage) {
  FillStore(File(), 10);  // closed, so everything is in the main file
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    // SQLite itself creates and names this index for the table's key, so its root page has to be
    // looked up in the schema table.
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE name = 'sqlite_autoindex_kv_1'", -1, &st,
                                 nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    const int root = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    // The index entry of "k6" now says "k5": still in order, so only a table-to-index comparison notices.
    std::string bytes = ReadBytes(File());
    // Pages are numbered from 1, so page n begins at 4096 * (n - 1); a root of 3 would begin at
    // byte 8192. Ten short keys fit in one page, so the root holds the entries directly.
    const size_t page = 4096 * static_cast<size_t>(root - 1);
    const size_t at = bytes.find("k6", page);
    // Also catches a failed search, since npos is larger than any offset in the file.
    ASSERT_LT(at, page + 4096);
    bytes[at + 1] = '5';
    WriteBytes(File(), bytes);
  }
  const std::string damaged = ReadBytes(File());
  std::string error;
  // Open reports damage and leaves the file where it is; moving it aside is done by OpenStore,
  // which is tested next.
  EXPECT_EQ(SqliteStore::Open(File(), &error), nullptr);
  EXPECT_THAT(error, ::testing::HasSubstr("integrity check"));
  EXPECT_TRUE(ReadBytes(File()) == damaged) << "the check changed the file";

  auto store = OpenStore(File());
  ASSERT_NE(dynamic_cast<SqliteStore*>(store.get()), nullptr);
  EXPECT_TRUE(Log::Contains(LogLevel::Error, "damaged"));
  const auto aside = AsideFiles(dir_.path());
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_TRUE(ReadBytes(dir_.path() / aside[0]) == damaged);
  EXPECT_TRUE(store->Keys().empty());
}

// Several processes start on one new path together: each must end on the same live file, see it
// complete, and keep its write in it; no one may judge it damaged or fall back to memory.
TEST_F(SqliteStoreTest, ProcessesOpeningANewPathTogetherShareOneStore) {
  constexpr int kProcesses = 6;
  constexpr int kTrials = 30;
  int bad_trials = 0;
  std::string first_failure;
  for (int trial = 0; trial < kTrials; ++trial) {
    const fs::path folder = File("trial" + std::to_string(trial));
    fs::create_directories(folder);
    const fs::path path = folder / "store.sqlite";
    // A starting gate: children block on reading it, and closing the last write end releases them
    // together, which makes it likely that their opens overlap.
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    std::vector<pid_t> pids;
    for (int p = 0; p < kProcesses; ++p) {
      const pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        // A child that kept its inherited write end would wait on itself for ever.
        close(gate[1]);
        char c;
        while (read(gate[0], &c, 1) < 0 && errno == EINTR) {
        }
        auto store = OpenStore(path);
        int bits = 0;
        if (!dynamic_cast<SqliteStore*>(store.get())) bits |= 1;
        store->SetInt("p" + std::to_string(p), p + 1);
        if (store->GetInt("p" + std::to_string(p)) != p + 1) bits |= 2;
        // Losing a race to create the file is normal, so not even a warning is accepted.
        if (Log::Count(LogLevel::Error, "") + Log::Count(LogLevel::Warning, "") != 0) bits |= 4;
        if (bits) PrintLoggedTrouble("trial " + std::to_string(trial) + " p" + std::to_string(p));
        _exit(bits);
      }
      pids.push_back(pid);
    }
    close(gate[0]);
    close(gate[1]);  // every child wakes at once
    // Collects problems as text instead of asserting, so the remaining children are still reaped
    // and the result shows how many of the 30 trials went wrong.
    std::string outcome;
    for (pid_t pid : pids) {
      Child child(pid);
      const int status = child.Wait();
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) outcome += " child status " + std::to_string(status);
    }
    std::string error;
    // Opened after the last child has ended, so it shows what reached the shared file rather than
    // what one process believed.
    auto store = SqliteStore::Open(path, &error);
    if (!store) {
      outcome += " reopen: " + error;
    } else {
      for (int p = 0; p < kProcesses; ++p)
        if (store->GetInt("p" + std::to_string(p)) != p + 1) outcome += " p" + std::to_string(p) + " lost";
    }
    if (!AsideFiles(folder).empty()) outcome += " a file was moved aside";
    if (!outcome.empty()) {
      ++bad_trials;
      if (first_failure.empty()) first_failure = "trial " + std::to_string(trial) + ":" + outcome;
    }
  }
  EXPECT_EQ(bad_trials, 0) << first_failure;
}

// Two processes finding the same damaged file move it once; the second uses the first one's fresh store.
TEST_F(SqliteStoreTest, ProcessesFindingOneDamagedFileMoveItOnce) {
  constexpr int kProcesses = 6;
  constexpr int kTrials = 15;
  std::string failures;
  for (int trial = 0; trial < kTrials; ++trial) {
    const fs::path folder = File("trial" + std::to_string(trial));
    fs::create_directories(folder);
    const fs::path path = folder / "store.sqlite";
    // The trial number is the seed, so the garbage differs between trials but stays the same from
    // run to run.
    WriteBytes(path, Garbage(5000, static_cast<unsigned>(trial)));
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    std::vector<pid_t> pids;
    for (int p = 0; p < kProcesses; ++p) {
      const pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        close(gate[1]);
        char c;
        while (read(gate[0], &c, 1) < 0 && errno == EINTR) {
        }
        auto store = OpenStore(path);
        const bool in_file = dynamic_cast<SqliteStore*>(store.get()) != nullptr;
        store->SetInt("p" + std::to_string(p), p + 1);
        // A read-only store or a failed write keeps the value from the file as surely as memory does.
        const bool saved = in_file && store->GetInt("p" + std::to_string(p)) == p + 1;
        if (!saved) PrintLoggedTrouble("trial " + std::to_string(trial) + " p" + std::to_string(p));
        // 1 means the store was not in a file, 2 that the value did not read back from it, and 0
        // that it did.
        _exit(!in_file ? 1 : !saved ? 2 : 0);
      }
      pids.push_back(pid);
    }
    close(gate[0]);
    close(gate[1]);
    for (pid_t pid : pids) {
      Child child(pid);
      const int status = child.Wait();
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        failures += " trial " + std::to_string(trial) +
                    (WIFEXITED(status) && WEXITSTATUS(status) == 2 ? " unsaved" : " memory");
    }
    // No file moved would mean the damage was missed or overwritten. Two would mean that a process
    // moved away the fresh store another had just made, along with its values.
    if (AsideFiles(folder).size() != 1u)
      failures += " trial " + std::to_string(trial) + ": " + std::to_string(AsideFiles(folder).size()) + " moved";
    auto store = SqliteStore::Open(path);
    for (int p = 0; store && p < kProcesses; ++p)
      if (store->GetInt("p" + std::to_string(p)) != p + 1) failures += " trial " + std::to_string(trial) + " lost";
  }
  EXPECT_EQ(failures, "");
}

// ---- A file that goes away while the store is open ----

TEST_F(SqliteStoreTest, CheckSqliteFileTellsWhetherThePathStillNamesTheOpenFile) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> change;
    SqliteFileState expected;
  };
  // The replacement is made by renaming a new file over the old one, so the path names a different
  // file while the open connection keeps the first. Writing into the path directly would have
  // changed the same file.
  const Case cases[] = {
      {"untouched", [](const fs::path&) {}, SqliteFileState::InPlace},
      {"deleted", [](const fs::path& p) { fs::remove(p); }, SqliteFileState::Gone},
      {"renamed away", [](const fs::path& p) { fs::rename(p, p.string() + ".old"); }, SqliteFileState::Gone},
      {"replaced",
       [](const fs::path& p) {
         WriteBytes(p.string() + ".new", "other");
         fs::rename(p.string() + ".new", p);
       },
       SqliteFileState::Replaced},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = File(std::string("check") + std::to_string(&c - cases) + ".sqlite");
    // Uses the raw opening beneath SqliteStore, because the check needs the database handle; the
    // caller closes it.
    SqliteOpening opening = OpenSqliteFile(path, SqliteStore::Layout());
    ASSERT_NE(opening.db, nullptr) << opening.reason;
    c.change(path);
    EXPECT_EQ(CheckSqliteFile(opening.db), c.expected);
    sqlite3_close(opening.db);
  }
  sqlite3* memory = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &memory), SQLITE_OK);
  // An in-memory database has no path that could stop matching, so it counts as being in place.
  EXPECT_EQ(CheckSqliteFile(memory), SqliteFileState::InPlace);
  sqlite3_close(memory);
}

// The shots a store at path holds, 0..count-1, each with its own value.
int ShotsAt(const fs::path& path, int count) {
  auto store = SqliteStore::Open(path);
  if (!store) return -1;
  int found = 0;
  // Adds 1 for each value that matches. The fallback -1 equals no ShotValue, so a missing shot
  // adds nothing. A store that does not open gives -1, which differs from an open store with no
  // shots.
  for (int i = 0; i < count; ++i) found += store->GetInt("shot/" + std::to_string(i), -1) == ShotValue(i);
  return found;
}

TEST_F(SqliteStoreTest, AFileThatGoesAwayWhileOpenIsWrittenAfreshWithEveryValue) {
  constexpr int kShots = 100;
  struct Case {
    const char* name;
    std::function<void(const fs::path& path)> misuse;
    bool replaced_by_store;  // another store of ours now lies at the path (its keys stay)
    bool damaged;            // what now lies there is not a store: moved aside, one error
  };
  // On a POSIX system, deleting or renaming an open file does not disturb the connection that
  // holds it: writes would go on succeeding into a file no longer found at the path, so the store
  // has to notice by itself.
  const Case cases[] = {
      {"deleted", [](const fs::path& p) { fs::remove(p); }, false, false},
      {"deleted with its -wal and -shm",
       [](const fs::path& p) {
         for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(p.string() + suffix);
       },
       false, false},
      {"its folder removed", [](const fs::path& p) { fs::remove_all(p.parent_path()); }, false, false},
      {"renamed away", [](const fs::path& p) { fs::rename(p, p.parent_path() / "renamed.sqlite"); }, false, false},
      {"replaced by a file that is not a store",
       [](const fs::path& p) {
         WriteBytes(p.parent_path() / "junk", Garbage(5000, 9));
         fs::rename(p.parent_path() / "junk", p);
       },
       false, true},
      {"replaced by another store",
       [](const fs::path& p) {
         // The other store is closed before the rename, so its main file is complete on its own.
         // Its "before" of -1 clashes with ours on purpose: the value 1 from the open store has to
         // win, while "theirs" stays.
         const fs::path other = p.parent_path() / "other.sqlite";
         {
           auto store = SqliteStore::Open(other);
           ASSERT_NE(store, nullptr);
           store->SetInt("theirs", 9);
           store->SetInt("before", -1);
         }
         fs::rename(other, p);
       },
       true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Log::ClearRecords();
    const fs::path folder = File(std::string("case") + std::to_string(&c - cases));
    fs::create_directories(folder);
    const fs::path path = folder / "store.sqlite";
    std::string error;
    auto store = SqliteStore::Open(path, &error);
    ASSERT_NE(store, nullptr) << error;
    store->SetInt("before", 1);
    store->SetString("name", "kept");

    c.misuse(path);
    for (int i = 0; i < kShots; ++i) store->SetInt("shot/" + std::to_string(i), ShotValue(i));

    // What the next run finds at the path: everything, the values from before the misuse too.
    EXPECT_EQ(ShotsAt(path, kShots), kShots);
    {
      // Opened while the first store is still open, so the values must already be on disk and not
      // wait for its close.
      auto reader = SqliteStore::Open(path, &error);
      ASSERT_NE(reader, nullptr) << error;
      EXPECT_EQ(reader->GetInt("before"), 1);
      EXPECT_EQ(reader->GetString("name"), "kept");
      // With the other store's keys mixed in, the combined order is not checked. Otherwise the
      // rewritten file must list keys in first-write order: before, name, shot/0, shot/1 and so
      // on.
      if (c.replaced_by_store) {
        EXPECT_EQ(reader->GetInt("theirs"), 9);
      } else {
        std::vector<std::string> order = {"before", "name"};
        for (int i = 0; i < kShots; ++i) order.push_back("shot/" + std::to_string(i));
        EXPECT_THAT(reader->Keys(), ElementsAreArray(order));
      }
    }
    EXPECT_EQ(store->GetInt("shot/99"), ShotValue(99));
    // One hundred writes follow the misuse, yet the switch to a new file is announced once.
    EXPECT_EQ(Log::Count(LogLevel::Warning, "while in use"), 1u);
    EXPECT_TRUE(Log::Contains(LogLevel::Warning, path.string()));
    EXPECT_EQ(Log::Count(LogLevel::Error, ""), c.damaged ? 1u : 0u);
    if (c.damaged) {
      EXPECT_EQ(AsideFiles(folder).size(), 1u);
    }
    // Exists in the "renamed away" case alone. The old file must still open and keep its values,
    // even though the store has moved on to a new one.
    if (fs::exists(folder / "renamed.sqlite")) {
      auto renamed = SqliteStore::Open(folder / "renamed.sqlite", &error);
      ASSERT_NE(renamed, nullptr) << error;
      EXPECT_EQ(renamed->GetString("name"), "kept") << "the renamed file lost what it held";
    }

    // Closing the store must leave the fresh file whole (its -wal has the old one's name).
    store.reset();
    EXPECT_EQ(ShotsAt(path, kShots), kShots);
    EXPECT_EQ(Log::Count(LogLevel::Error, ""), c.damaged ? 1u : 0u);
  }
}

TEST_F(SqliteStoreTest, AFileDeletedAfterTheLastWriteIsWrittenAgainWhenTheStoreCloses) {
  const fs::path path = File();
  {
    auto store = SqliteStore::Open(path);
    ASSERT_NE(store, nullptr);
    for (int i = 0; i < 10; ++i) store->SetInt("shot/" + std::to_string(i), ShotValue(i));
    // No write follows, so the store's destructor at the end of this scope is the last chance to
    // notice the loss and write the values again.
    fs::remove(path);
  }
  EXPECT_EQ(Log::Count(LogLevel::Warning, "was deleted while in use"), 1u);
  EXPECT_EQ(ShotsAt(path, 10), 10);
}

TEST_F(SqliteStoreTest, WhileNoFileCanBeMadeTheValuesWaitInMemoryForOne) {
  const fs::path path = File();
  std::string error;
  auto store = SqliteStore::Open(path, &error);
  ASSERT_NE(store, nullptr) << error;
  store->SetInt("before", 1);
  fs::remove(path);
  fs::create_directory(path);  // a folder where the file was: the store refuses to touch it

  for (int i = 0; i < 10; ++i) store->SetInt("shot/" + std::to_string(i), ShotValue(i));
  // Ten writes fail to reach a file, but the condition is reported when it begins and not repeated
  // for each of them.
  EXPECT_EQ(Log::Count(LogLevel::Error, "no file can be written there now"), 1u) << "one error, not one a write";
  EXPECT_EQ(Log::Count(LogLevel::Error, ""), 1u);
  EXPECT_EQ(store->GetInt("before"), 1);
  EXPECT_EQ(store->GetInt("shot/9"), ShotValue(9));
  EXPECT_TRUE(fs::is_empty(path)) << "the folder was touched";

  // fs::remove deletes a folder only when it is empty, which the check above has just shown.
  fs::remove(path);
  // The next write finds the path free again, and the file it makes must also receive the values
  // held in memory until then, as the reader below verifies.
  store->SetInt("after", 2);
  EXPECT_EQ(Log::Count(LogLevel::Warning, "kept in memory into a file there again"), 1u);
  store.reset();
  auto reader = SqliteStore::Open(path, &error);
  ASSERT_NE(reader, nullptr) << error;
  EXPECT_EQ(reader->GetInt("before"), 1);
  EXPECT_EQ(reader->GetInt("after"), 2);
  EXPECT_EQ(ShotsAt(path, 10), 10);
}

// ---- Where the store lives ----

class DefaultStorePathTest : public ::testing::Test {
 protected:
  // The variables these tests change; SetUp saves them and TearDown puts them back, because the
  // environment is shared by the whole process.
  static constexpr const char* kVariables[] = {"TARGETSHOT_STORE", "XDG_DATA_HOME", "HOME"};

  void SetUp() override {
    Log::SetEcho(false);
    for (const char* name : kVariables) {
      const char* value = std::getenv(name);
      // Copied into a string because later setenv calls may invalidate the pointer from getenv.
      // nullopt keeps "not set" apart from "set to empty", a difference the tests rely on.
      saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
    }
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) Set(name.c_str(), value ? value->c_str() : nullptr);
    Log::SetEcho(true);
  }
  // A null value removes the variable, while an empty string leaves it set but empty.
  static void Set(const char* name, const char* value) {
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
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
  // Rows go from the strongest source to the weakest, and a source that is empty or unusable gives
  // way to the next. For "relative xdg ignored", "rel/data" is not an absolute path, so the result
  // is built from HOME: /home/u/.local/share/targetshot/store.sqlite.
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
    // Unlike main's argv, this vector has no closing null, so the count alone marks its end; that
    // matters for a final "--store" without a value.
    EXPECT_EQ(DefaultStorePath(static_cast<int>(argv.size()), argv.data()), fs::path(c.expected));
  }
}

// Only a path the player chose is Named; the game's own choices may have their folders created.
TEST_F(DefaultStorePathTest, OnlyAChosenPathIsNamed) {
  struct Case {
    const char* name;
    std::vector<const char*> args;
    const char* store_env;
    StoreOrigin expected;
  };
  // An empty flag or variable counts as no choice, so the origin stays Default.
  const Case cases[] = {
      {"flag", {"--store", "/flag/s.db"}, nullptr, StoreOrigin::Named},
      {"flag with =", {"--store=/eq/s.db"}, nullptr, StoreOrigin::Named},
      {"environment", {}, "/env/s.db", StoreOrigin::Named},
      {"default", {}, nullptr, StoreOrigin::Default},
      {"empty flag and environment", {"--store="}, "", StoreOrigin::Default},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Set("TARGETSHOT_STORE", c.store_env);
    // XDG_DATA_HOME is left as it is: it can alter the default path but not the origin, which is
    // what gets compared here.
    Set("HOME", "/home/u");
    std::vector<const char*> argv = {"targetshot"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(DefaultStorePath(static_cast<int>(argv.size()), argv.data()).origin(), c.expected);
  }
}

}  // namespace
}  // namespace engine
