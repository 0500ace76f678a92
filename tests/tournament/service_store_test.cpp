// The tournament service's own store file: recovery from damage, refused paths, older files, read-only
// files, and a service that keeps running when no store can be had at all.
#include "tournament_local/service_store.h"

#include <gmock/gmock.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/store.h"
#include "engine/world.h"
#include "tournament_local/local_service.h"

namespace {

namespace fs = std::filesystem;
using engine::Log;
using engine::LogLevel;
using engine::StoreLocation;
using engine::StoreOrigin;
using tournament_local::MatchResult;
using tournament_local::ServiceStore;

// Owns one freshly made folder for as long as it lives. path_ stays empty when the folder could
// not be made, and the destructor then has nothing to remove.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "service_store_test-XXXXXX").string();
    // mkdtemp writes the unique name over the X's in place, so it needs the string's own writable
    // buffer. The path is taken only once the folder exists.
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) {
      // A test may have taken write permission from the folder, and without it the entries inside
      // could not be unlinked. The owner's rights come back first; errors go into ec, as a
      // destructor must not throw.
      fs::permissions(path_, fs::perms::owner_all, ec);
      fs::remove_all(path_, ec);
    }
  }
  // Two copies would share one folder, and the first to be destroyed would delete it under the
  // other.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// A file that cannot be opened reads as an empty string, the same as a file with nothing in it.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Truncates and rewrites the file in place, so a program that already has it open sees the new
// bytes. A test that wants a different file at the path must rename one over it instead.
void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Makes the file when it is missing, then runs all the statements in sql. The connection is closed
// before returning, so the caller can read the bytes or hand the path to the store. A failed
// ASSERT here leaves only this helper, not the test that called it.
void Sql(const fs::path& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* message = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
  sqlite3_free(message);
  sqlite3_close(db);
}

// Moved-aside main files in dir (their -wal and -shm not counted).
std::vector<fs::path> AsideFiles(const fs::path& dir) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    const size_t at = name.find(".corrupt-");
    // The marker is nine characters long, so at + 9 is the first character after it. A further
    // dash means a side file: "t.sqlite.corrupt-5" is counted, "t.sqlite.corrupt-5-wal" is not.
    if (at != std::string::npos && name.find('-', at + 9) == std::string::npos) found.push_back(entry.path());
  }
  return found;
}

// Runs body in a forked child; its exit code, or -1 when it did not exit normally (a crash).
int InChild(const std::function<int()>& body) {
  // The child has its own copy of the process, so dropping root or limiting SQLite's heap in body
  // never reaches the tests that follow. Log records made there are lost with it too: body must
  // check them itself and answer through its exit code.
  const pid_t pid = fork();
  if (pid < 0) return -1;
  // _exit skips the exit handlers and static destructors copied from the test runner, and does not
  // flush its buffered output a second time. Only the low eight bits reach the parent, so body
  // must return 0 to 255.
  if (pid == 0) _exit(body());
  int status = 0;
  // waitpid can return early when a signal arrives, so the wait is repeated until the child's
  // status is in.
  while (waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The one number a query answers, or -1 when it fails.
int64_t SqlNumber(const fs::path& path, const char* sql) {
  sqlite3* db = nullptr;
  int64_t value = -1;
  sqlite3_stmt* statement = nullptr;
  // Opened read-only so that the question cannot create a missing file or change the one being
  // examined. The value stays -1 unless the open, the prepare and the first step all succeed.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
    value = sqlite3_column_int64(statement, 0);
  // Runs on the failure paths as well: finalizing a null statement does nothing, and SQLite
  // usually hands back a connection that needs closing even when the open failed.
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return value;
}

// How SQLite would answer the lobby's best for a seed: "... USING COVERING INDEX ..." or a scan.
std::string BestForSeedPlan(const fs::path& path) {
  sqlite3* db = nullptr;
  std::string plan;
  sqlite3_stmt* statement = nullptr;
  // EXPLAIN QUERY PLAN only describes the query and does not run it. Column 3 of each row is the
  // readable detail, and the rows are joined with semicolons. The plan is empty when the file
  // cannot be opened or has no such table or columns.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db,
                         "EXPLAIN QUERY PLAN SELECT MAX(score) FROM results WHERE tournament = 'Hills' AND seed = 7",
                         -1, &statement, nullptr) == SQLITE_OK)
    while (sqlite3_step(statement) == SQLITE_ROW)
      plan += reinterpret_cast<const char*>(sqlite3_column_text(statement, 3)) + std::string(";");
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return plan;
}

// The tables as the first version made them.
constexpr const char* kFirstVersionTables =
    "CREATE TABLE progression (namespace TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL, "
    "PRIMARY KEY (namespace, key));"
    "CREATE TABLE results (id INTEGER PRIMARY KEY AUTOINCREMENT, tournament TEXT NOT NULL, "
    "seed INTEGER NOT NULL, level INTEGER NOT NULL, score INTEGER NOT NULL);";

// Each test gets a new fixture, and with it a new folder. The log is shared by the whole process,
// so its records are cleared before each test; otherwise the exact counts below would include
// lines from earlier ones.
class ServiceStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    Log::SetEcho(false);
    Log::ClearRecords();
  }
  void TearDown() override { Log::SetEcho(true); }
  fs::path File(const std::string& name = "tournament.sqlite") const { return dir_.path() / name; }

  TempDir dir_;
};

TEST_F(ServiceStoreTest, ADamagedFileIsMovedAsideAndAFreshStoreKeepsWhatFollows) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
  };
  // The cases go from bytes SQLite cannot read to valid databases that are not this store's. The
  // later ones matter because SQLite opens them without complaint: only the marks and the shape of
  // the tables tell them apart.
  const Case cases[] = {
      {"not a database", [](const fs::path& p) { WriteBytes(p, std::string(3000, '\x5a') + "not sqlite"); }},
      {"another program's database",
       [](const fs::path& p) { Sql(p, "CREATE TABLE players(id INTEGER PRIMARY KEY, name TEXT)"); }},
      // Neither is brought up to date as an older version of ours: both are moved aside untouched.
      {"marked as ours with a version this build does not know",
       [](const fs::path& p) {
         // The tables are right and the application mark is ours; only version 9 is wrong, against
         // the 2 that a current file carries. So the version alone must be enough to turn the file
         // away.
         Sql(p, (std::string(kFirstVersionTables) +
                 "PRAGMA application_id = 1414747218; PRAGMA user_version = 9;"
                 "INSERT INTO results (tournament, seed, level, score) VALUES ('Hills', 7, 11, 900);")
                    .c_str());
       }},
      {"another program's database with a results table",
       [](const fs::path& p) {
         Sql(p,
             "CREATE TABLE results(tournament TEXT, seed INTEGER, score INTEGER, player TEXT);"
             "INSERT INTO results VALUES ('Hills', 7, 900, 'someone')");
       }},
      {"progression table of the wrong shape",
       [](const fs::path& p) {
         Sql(p, "CREATE TABLE progression(key TEXT, value BLOB); INSERT INTO progression VALUES('a', 1)");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path path = dir.path() / "tournament.sqlite";
    c.make(path);
    // Taken before the store sees the file, to prove later that moving it aside changed no byte.
    const std::string damaged = ReadBytes(path);
    Log::ClearRecords();
    {
      std::string error;
      // The inner scope closes this store before the folder is examined and the path opened again,
      // so the second opening can find only what reached the disk.
      auto store = ServiceStore::Open(path, &error);
      ASSERT_NE(store, nullptr) << error;
      EXPECT_TRUE(Log::Contains(LogLevel::Error, path.string()));
      EXPECT_TRUE(Log::Contains(LogLevel::Error, "moved it to"));
      EXPECT_TRUE(store->Put("PlayerData", "A", "7"));
      EXPECT_TRUE(store->AddResult({"Flat", 42, 10, 1200}));
    }
    const auto aside = AsideFiles(dir.path());
    ASSERT_EQ(aside.size(), 1u);
    // Compared inside EXPECT_TRUE so that a failure prints the message and not thousands of raw
    // bytes.
    EXPECT_TRUE(ReadBytes(aside[0]) == damaged) << "the moved file differs from the damaged one";
    // The next run finds the fresh store, not memory.
    Log::ClearRecords();
    auto again = ServiceStore::Open(path);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Get("PlayerData", "A"), "7");
    EXPECT_EQ(again->RecentResults(5), (std::vector<MatchResult>{{"Flat", 42, 10, 1200}}));
    EXPECT_EQ(Log::Count(LogLevel::Error, ""), 0u);
  }
}

// A file of an older version opens with everything it holds and gains the index the lobby's bests
// are read through, in one step that later openings find done.
TEST_F(ServiceStoreTest, AnOlderVersionsFileIsBroughtUpToDateAndKeepsItsResults) {
  struct Case {
    const char* name;
    const char* marks;
  };
  const Case cases[] = {
      {"version 1", "PRAGMA application_id = 1414747218; PRAGMA user_version = 1;"},
      {"from before the marks", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path path = dir.path() / "tournament.sqlite";
    Sql(path, (std::string(kFirstVersionTables) + c.marks +
               "INSERT INTO progression VALUES ('PlayerData', 'A', '5');"
               "INSERT INTO results (tournament, seed, level, score) VALUES ('Hills', 7, 11, 900), "
               "('Hills', 7, 11, 1400), ('Hills', 8, 11, 2000), ('Flat', 7, 10, 300);")
                  .c_str());
    // Shows that the file really starts without a usable index; otherwise finding one at the end
    // would prove nothing about the upgrade.
    ASSERT_EQ(BestForSeedPlan(path).find("INDEX"), std::string::npos) << BestForSeedPlan(path);
    Log::ClearRecords();
    // The first run upgrades the file and adds one result; the second must find the work done.
    // Hence 4 results and then 5, and a best for seed 7 of 1400 and then 1500, while the best over
    // all seeds stays 2000 from seed 8.
    for (int run = 0; run < 2; ++run) {
      SCOPED_TRACE(run);
      auto store = ServiceStore::Open(path);
      ASSERT_NE(store, nullptr);
      EXPECT_FALSE(store->readOnly());
      EXPECT_EQ(store->Get("PlayerData", "A"), "5");
      EXPECT_EQ(store->RecentResults(10).size(), 4u + run);
      EXPECT_EQ(store->BestScore("Hills", 7), run == 0 ? 1400 : 1500);
      EXPECT_EQ(store->BestScore("Hills"), 2000);
      if (run == 0) {
        EXPECT_TRUE(store->AddResult({"Hills", 7, 11, 1500}));
      }
    }
    EXPECT_EQ(SqlNumber(path, "PRAGMA user_version"), 2);
    EXPECT_EQ(SqlNumber(path, "PRAGMA application_id"), 1414747218);
    EXPECT_EQ(SqlNumber(path, "SELECT count(*) FROM results"), 5);
    const std::string plan = BestForSeedPlan(path);
    // Covering means the index alone holds the tournament, seed and score the query needs, so the
    // table's rows are never read.
    EXPECT_NE(plan.find("COVERING INDEX"), std::string::npos) << plan;
    EXPECT_TRUE(AsideFiles(dir.path()).empty());
    EXPECT_EQ(Log::Count(LogLevel::Error, ""), 0u);
    EXPECT_EQ(Log::Count(LogLevel::Info, "brought up to version 2"), 1u) << "once, by the first opening";
  }
}

// A new file has the index from the start.
TEST_F(ServiceStoreTest, ANewFileReadsBestsThroughItsIndex) {
  // The store is a temporary, closed at the end of this statement, so the questions below are put
  // to a finished file.
  ASSERT_NE(ServiceStore::Open(File()), nullptr);
  EXPECT_EQ(SqlNumber(File(), "PRAGMA user_version"), 2);
  EXPECT_NE(BestForSeedPlan(File()).find("COVERING INDEX"), std::string::npos) << BestForSeedPlan(File());
}

// Files written before the store marked itself keep their progress.
TEST_F(ServiceStoreTest, AnOlderUnmarkedFileIsKept) {
  Sql(File(),
      "CREATE TABLE IF NOT EXISTS progression (namespace TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL, "
      "PRIMARY KEY (namespace, key));"
      "CREATE TABLE IF NOT EXISTS results (id INTEGER PRIMARY KEY AUTOINCREMENT, tournament TEXT NOT NULL, "
      "seed INTEGER NOT NULL, level INTEGER NOT NULL, score INTEGER NOT NULL);"
      "INSERT INTO progression VALUES ('PlayerData', 'A', '5');"
      "INSERT INTO results (tournament, seed, level, score) VALUES ('Hills', 7, 11, 900);");
  for (int run = 0; run < 2; ++run) {
    auto store = ServiceStore::Open(File());
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->Get("PlayerData", "A"), "5");
    EXPECT_EQ(store->BestScore("Hills"), 900);
  }
  EXPECT_TRUE(AsideFiles(dir_.path()).empty());
  EXPECT_EQ(Log::Count(LogLevel::Error, ""), 0u);
}

TEST_F(ServiceStoreTest, PathsThatMustNotBeUsedAreRefusedAndOnlyTheDefaultFolderIsMade) {
  fs::create_directories(File("folder") / "inner");
  WriteBytes(File("folder") / "inner" / "keep.txt", "precious");
  // The first two are the same existing folder, once with the default origin and once named
  // outright: neither may be used as a file. The third is a named file whose parent folder is
  // missing, and that folder must not be made.
  const StoreLocation refused[] = {
      File("folder"),
      {File("folder"), StoreOrigin::Named},
      {File("missing") / "tournament.sqlite", StoreOrigin::Named},
  };
  for (const StoreLocation& location : refused) {
    SCOPED_TRACE(location.string());
    EXPECT_THROW(ServiceStore::Open(location), engine::StoreRefused);
  }
  EXPECT_EQ(ReadBytes(File("folder") / "inner" / "keep.txt"), "precious");
  EXPECT_FALSE(fs::exists(File("missing")));
  EXPECT_TRUE(AsideFiles(dir_.path()).empty());

  // The same kind of missing parent, but with the default origin: here both folder levels are made
  // and the store is usable.
  auto store = ServiceStore::Open(File("made") / "deeper" / "tournament.sqlite");
  ASSERT_NE(store, nullptr);
  EXPECT_TRUE(store->Put("PlayerData", "A", "1"));
}

TEST_F(ServiceStoreTest, AReadOnlyFileIsReadAndWritesFailWithoutALineEach) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
  };
  const Case cases[] = {
      {"the current version",
       [](const fs::path& p) {
         auto store = ServiceStore::Open(p);
         ASSERT_NE(store, nullptr);
         ASSERT_TRUE(store->Put("PlayerData", "A", "3"));
       }},
      // Not brought up to date (it cannot be written), and not taken for another program's either.
      {"version 1",
       [](const fs::path& p) {
         Sql(p, (std::string(kFirstVersionTables) + "PRAGMA application_id = 1414747218; PRAGMA user_version = 1;"
                                                    "INSERT INTO progression VALUES ('PlayerData', 'A', '3');")
                    .c_str());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path file = dir.path() / "tournament.sqlite";
    c.make(file);
    // The folder loses its write bit as well as the file, so nothing can be created beside the
    // file or renamed. The execute bits stay because without them the file could not be reached,
    // and the bits for others matter when the child runs as another user.
    const fs::perms rx = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
                         fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(dir.path(), rx);
    const std::string before = ReadBytes(file);
    const int result = InChild([&] {
      // Root writes through permission bits.
      if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) return 100;
      auto store = ServiceStore::Open(file);
      if (!store) return 1;
      int bits = 0;
      if (!store->readOnly()) bits |= 2;
      if (store->Get("PlayerData", "A") != "3") bits |= 4;
      // AddResult is tried only after Put has failed, so a correct run makes six refused writes,
      // and the check below allows one warning for all of them.
      for (int i = 0; i < 3; ++i)
        if (store->Put("PlayerData", "A", "9") || store->AddResult({"Flat", 1, 10, 5})) bits |= 8;
      if (store->Get("PlayerData", "A") != "3") bits |= 4;
      if (Log::Count(LogLevel::Warning, "read-only") != 1 || Log::Count(LogLevel::Error, "") != 0) bits |= 16;
      return bits;
    });
    fs::permissions(dir.path(), fs::perms::owner_all);
    if (result == 100) GTEST_SKIP() << "cannot drop root to make permissions count";
    EXPECT_EQ(result, 0) << "bits: 1 not opened, 2 not read-only, 4 value not read, 8 a write claimed success, "
                            "16 not exactly one warning and no error";
    // For the version 1 file this also shows that no upgrade was begun.
    EXPECT_TRUE(ReadBytes(file) == before);
    EXPECT_TRUE(AsideFiles(dir.path()).empty());
  }
}

// A file deleted, renamed away or replaced while the service runs would take every later result
// and value with it (or hide them from the next run): the store writes everything it holds into a
// fresh file at its path before the next write, and the results keep their numbers.
TEST_F(ServiceStoreTest, AFileThatGoesAwayWhileOpenIsWrittenAfreshWithEveryResultAndValue) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> misuse;
    bool damaged;  // what now lies at the path is not a store: moved aside, one error
  };
  const Case cases[] = {
      {"deleted", [](const fs::path& p) { fs::remove(p); }, false},
      {"deleted with its -wal and -shm",
       [](const fs::path& p) {
         // On POSIX an open file lives on without its name, so writes could keep succeeding into a
         // file that no path leads to.
         for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(p.string() + suffix);
       },
       false},
      {"renamed away", [](const fs::path& p) { fs::rename(p, p.parent_path() / "renamed.sqlite"); }, false},
      {"replaced by junk",
       [](const fs::path& p) {
         // Written beside the store and renamed over it, which puts a different file at the path.
         // Writing the junk straight to the path would damage the very file the store has open,
         // which is another case.
         WriteBytes(p.parent_path() / "junk", std::string(5000, '\x5a') + "not sqlite");
         fs::rename(p.parent_path() / "junk", p);
       },
       true},
  };
  const std::vector<MatchResult> before = {{"Hills", 7, 11, 900}, {"Flat", 8, 10, 300}};
  const std::vector<MatchResult> after = {{"Hills", 7, 11, 1500}, {"Ridge", 9, 12, 2100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path path = dir.path() / "tournament.sqlite";
    Log::ClearRecords();
    std::string error;
    auto store = ServiceStore::Open(path, &error);
    ASSERT_NE(store, nullptr) << error;
    // A value outside PlayerData, to show that the fresh file receives every namespace.
    ASSERT_TRUE(store->Put("Own", "Store id", "0123456789abcdef"));
    ASSERT_TRUE(store->Put("PlayerData", "A", "1"));
    for (const MatchResult& r : before) ASSERT_TRUE(store->AddResult(r));
    ASSERT_EQ(store->lastResultId(), 2);

    c.misuse(path);
    // The first write after the misuse is the one that must notice it. The PutAll that follows
    // changes A from 1 to 4 and adds C, so the checks can tell old values from new.
    EXPECT_TRUE(store->Put("PlayerData", "B", "2"));
    EXPECT_TRUE(store->PutAll("PlayerData", {{"A", "4"}, {"C", "3"}}));
    for (size_t i = 0; i < after.size(); ++i) {
      EXPECT_TRUE(store->AddResult(after[i]));
      EXPECT_EQ(store->lastResultId(), static_cast<int64_t>(3 + i)) << "the numbers go on from the old file's";
    }

    // What the next run finds at the path: everything, from before the misuse too, numbered as it was.
    auto check = [&](const char* when) {
      SCOPED_TRACE(when);
      auto reader = ServiceStore::Open(path, &error);
      ASSERT_NE(reader, nullptr) << error;
      EXPECT_EQ(reader->Get("Own", "Store id"), "0123456789abcdef");
      EXPECT_EQ(reader->Get("PlayerData", "A"), "4");
      EXPECT_EQ(reader->Get("PlayerData", "B"), "2");
      EXPECT_EQ(reader->Get("PlayerData", "C"), "3");
      const std::vector<MatchResult> results = reader->RecentResults(10);
      // Newest first. The expected rows are written without numbers, so the ids are gathered and
      // compared on their own.
      EXPECT_EQ(results, (std::vector<MatchResult>{after[1], after[0], before[1], before[0]}));
      std::vector<int64_t> ids;
      for (const MatchResult& r : results) ids.push_back(r.id);
      EXPECT_EQ(ids, (std::vector<int64_t>{4, 3, 2, 1}));
      EXPECT_EQ(reader->BestScore("Hills", 7), 1500);
    };
    check("while the store is open");
    EXPECT_EQ(SqlNumber(path, "PRAGMA user_version"), 2);
    EXPECT_NE(BestForSeedPlan(path).find("COVERING INDEX"), std::string::npos) << BestForSeedPlan(path);
    // Four writes followed the misuse but only the first found the file gone; the others went to
    // the fresh file without another warning.
    EXPECT_EQ(Log::Count(LogLevel::Warning, "while in use"), 1u);
    EXPECT_TRUE(Log::Contains(LogLevel::Warning, path.string()));
    EXPECT_EQ(Log::Count(LogLevel::Error, ""), c.damaged ? 1u : 0u);
    EXPECT_EQ(AsideFiles(dir.path()).size(), c.damaged ? 1u : 0u);
    if (fs::exists(dir.path() / "renamed.sqlite")) {
      auto renamed = ServiceStore::Open(dir.path() / "renamed.sqlite", &error);
      ASSERT_NE(renamed, nullptr) << error;
      // The renamed file stops at the moment of the rename: A is still 1 and only the first two
      // results are there, since everything later went to the fresh file.
      EXPECT_EQ(renamed->Get("PlayerData", "A"), "1") << "the renamed file lost what it held";
      EXPECT_EQ(renamed->RecentResults(10).size(), 2u);
    }

    // Closing leaves the fresh file whole, and the next result still gets the next number.
    store.reset();
    check("after the store closed");
    auto again = ServiceStore::Open(path, &error);
    ASSERT_NE(again, nullptr) << error;
    ASSERT_TRUE(again->AddResult({"Flat", 1, 10, 5}));
    EXPECT_EQ(again->lastResultId(), 5);
    EXPECT_EQ(Log::Count(LogLevel::Warning, "while in use"), 1u);
    EXPECT_EQ(Log::Count(LogLevel::Error, ""), c.damaged ? 1u : 0u);
  }
}

TEST_F(ServiceStoreTest, AFileDeletedAfterTheLastWriteIsWrittenAgainWhenTheStoreCloses) {
  {
    auto store = ServiceStore::Open(File());
    ASSERT_NE(store, nullptr);
    ASSERT_TRUE(store->Put("PlayerData", "A", "7"));
    ASSERT_TRUE(store->AddResult({"Flat", 42, 10, 1200}));
    // Nothing is written after this, so only closing the store can notice the loss. The log is
    // therefore read after the scope ends.
    fs::remove(File());
  }
  EXPECT_EQ(Log::Count(LogLevel::Warning, "was deleted while in use"), 1u);
  auto again = ServiceStore::Open(File());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->Get("PlayerData", "A"), "7");
  EXPECT_EQ(again->RecentResults(5), (std::vector<MatchResult>{{"Flat", 42, 10, 1200}}));
}

TEST_F(ServiceStoreTest, WhileNoFileCanBeMadeTheResultsWaitInMemoryWithOneError) {
  std::string error;
  auto store = ServiceStore::Open(File(), &error);
  ASSERT_NE(store, nullptr) << error;
  ASSERT_TRUE(store->AddResult({"Flat", 1, 10, 100}));
  fs::remove(File());
  fs::create_directory(File());  // a folder where the file was: the store refuses to touch it

  // Ten writes with no file to go to, and each must still report success because memory holds it.
  // With the result from before, six results are then readable, and A has the last value, 4.
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(store->AddResult({"Flat", 2, 10, 200 + i}));
    EXPECT_TRUE(store->Put("PlayerData", "A", std::to_string(i)));
  }
  EXPECT_EQ(Log::Count(LogLevel::Error, "no file can be written there now"), 1u) << "one error, not one a write";
  EXPECT_EQ(Log::Count(LogLevel::Error, ""), 1u);
  EXPECT_EQ(store->RecentResults(10).size(), 6u);
  EXPECT_EQ(store->Get("PlayerData", "A"), "4");
  EXPECT_TRUE(fs::is_empty(File())) << "the folder was touched";

  fs::remove(File());
  // The path is free again, so this write brings the waiting results to disk with it. Its number
  // is 7: one result before the folder, five during, and this one.
  EXPECT_TRUE(store->AddResult({"Flat", 3, 10, 300}));
  EXPECT_EQ(store->lastResultId(), 7);
  EXPECT_EQ(Log::Count(LogLevel::Warning, "kept in memory into a file there again"), 1u);
  store.reset();
  auto reader = ServiceStore::Open(File(), &error);
  ASSERT_NE(reader, nullptr) << error;
  EXPECT_EQ(reader->RecentResults(10).size(), 7u);
  EXPECT_EQ(reader->BestScore("Flat"), 300);
  EXPECT_EQ(reader->Get("PlayerData", "A"), "4");
  EXPECT_EQ(Log::Count(LogLevel::Error, ""), 1u);

  // Still no file when the store closes: what it kept is lost, and that is said.
  reader.reset();
  auto last = ServiceStore::Open(File(), &error);
  ASSERT_NE(last, nullptr) << error;
  fs::remove(File());
  fs::create_directory(File());
  EXPECT_TRUE(last->AddResult({"Flat", 4, 10, 400}));
  last.reset();
  // The log was not cleared in between, so this counts one error from each of the two stores that
  // met the folder.
  EXPECT_EQ(Log::Count(LogLevel::Error, "no file can be written there now"), 2u);
  EXPECT_EQ(Log::Count(LogLevel::Error, "kept in memory since are lost"), 1u);
  EXPECT_TRUE(fs::is_empty(File())) << "the folder was touched";
}

// A row a match would grow an in-memory store for as long as the process plays; what the lobby
// shows (the newest results, each tournament's best) is what stays.
// In memory only what the lobby can show is kept, so a long headless run stays flat; a file keeps
// the player's whole history.
TEST_F(ServiceStoreTest, ResultsKeepTheNewestAndEachTournamentsBest) {
  auto store = ServiceStore::OpenInMemory();
  ASSERT_NE(store, nullptr);
  const size_t kept = ServiceStore::kKeptResults;
  ASSERT_TRUE(store->AddResult({"Flat", 1, 10, 9000}));  // Flat's best, long before the newest
  ASSERT_TRUE(store->AddResult({"Hills", 2, 11, 50}));   // and Hills'
  // Scores here stay below 50, so the two rows above remain their tournaments' bests however many
  // follow. They must survive for that reason alone, being far older than the newest rows.
  for (size_t i = 0; i < 3 * kept; ++i)
    ASSERT_TRUE(store->AddResult({i % 2 ? "Flat" : "Hills", 100 + i, 10, static_cast<int32_t>(i % 50)}));
  // Asks for far more than should be left, so the size shows what the store holds and not the
  // limit of the question.
  const std::vector<MatchResult> all = store->RecentResults(10 * kept);
  ASSERT_EQ(all.size(), kept + 2);
  EXPECT_EQ(all[kept], (MatchResult{"Hills", 2, 11, 50}));
  EXPECT_EQ(all[kept + 1], (MatchResult{"Flat", 1, 10, 9000}));
  EXPECT_EQ(all.front().seed, 100 + 3 * kept - 1);
  // With 3 * kept rows added, the newest has i = 3 * kept - 1 and the last of the kept newest has
  // i = 2 * kept; the two old bests come after it.
  EXPECT_EQ(all[kept - 1].seed, 100 + 2 * kept);
  EXPECT_EQ(store->BestScore("Flat"), 9000);
  EXPECT_EQ(store->BestScore("Hills"), 50);
  EXPECT_EQ(Log::Count(LogLevel::Warning, ""), 0u);

  std::string error;
  auto file = ServiceStore::Open(File(), &error);
  ASSERT_NE(file, nullptr) << error;
  for (size_t i = 0; i < 2 * kept; ++i) ASSERT_TRUE(file->AddResult({"Flat", i, 10, 1}));
  EXPECT_EQ(file->RecentResults(10 * kept).size(), 2 * kept);
}

// When SQLite cannot even open a database in memory, the service still runs: it keeps nothing and says so.
TEST(LocalServiceWithoutAStore, RunsAndReportsEveryLostWrite) {
  const int result = InChild([] {
    Log::SetEcho(false);
    Log::ClearRecords();
    // Started before the limit is set, so that the library's own start-up is not what fails.
    sqlite3_initialize();
    sqlite3_hard_heap_limit64(1);  // every SQLite allocation fails from here
    sqlite3* probe = nullptr;
    const int rc = sqlite3_open(":memory:", &probe);
    sqlite3_close(probe);
    // An open that still works means the limit has no effect here and the test could show nothing.
    // 40 is above the largest sum of the bits (15), so the parent can tell this from a failure.
    if (rc == SQLITE_OK) return 40;
    engine::World world;
    tournament_local::ServiceOptions options;  // no file: memory
    tournament_local::LocalTournamentService service(world, options, {{"Flat", 10, false, 42}});
    int bits = 0;
    if (!Log::Contains(LogLevel::Error, "in-memory")) bits |= 1;
    if (service.store().Put("PlayerData", "A", "1")) bits |= 2;
    if (service.store().Get("PlayerData", "A").has_value() || !service.RecentResults().empty()) bits |= 4;
    if (!Log::Contains(LogLevel::Error, "cannot write")) bits |= 8;
    return bits;
  });
  if (result == 40) GTEST_SKIP() << "this SQLite does not enforce a heap limit";
  EXPECT_EQ(result, 0) << "-1 crashed; bits: 1 not reported, 2 a write claimed success, 4 a value appeared, "
                          "8 the lost write not reported";
}

}  // namespace
