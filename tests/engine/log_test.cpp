// The debug log's outputs: stderr from a level up, and a file that gets every line.
#include "engine/log.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace engine {
namespace {

namespace fs = std::filesystem;

// Gives the whole file as text, or an empty string if it can't be opened, so a missing log shows
// up as a failed comparison.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The log's settings and records are shared by the whole process. Each test therefore gets a fresh
// folder and empty records, and hands the default outputs back afterwards.
class LogOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "log_test-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so it needs a writable buffer, and the
    // string holds the real path only after the call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    Log::ClearRecords();
    Log::SetEcho(true);
  }
  void TearDown() override {
    Log::SetStderrLevel(LogLevel::Debug);
    // An empty path ends the file output, and this comes before the folder that holds the file is
    // removed.
    Log::SetFile({});
    Log::SetEcho(true);
    std::error_code ec;
    // The overload with an error code doesn't throw, so a failed clean-up can't end the test run.
    fs::remove_all(dir_, ec);
  }
  // What the lines printed on stderr.
  static std::string Stderr(void (*write)()) {
    ::testing::internal::CaptureStderr();
    write();
    return ::testing::internal::GetCapturedStderr();
  }
  fs::path dir_;
};

void WarningThenError() {
  Log::Warning("All good");
  Log::Error("the disk is full");
}

TEST_F(LogOutputTest, StderrGetsOnlyTheLevelAskedForAndTheFileAndRecordEveryLine) {
  const fs::path file = dir_ / "debug.log";
  ASSERT_TRUE(Log::SetFile(file));
  EXPECT_EQ(Stderr(WarningThenError), "[warning] All good\n[error] the disk is full\n");
  // The level limits stderr alone. The second warning is missing there but still reaches the file
  // and the records, hence the count of 2 below.
  Log::SetStderrLevel(LogLevel::Error);
  EXPECT_EQ(Stderr(WarningThenError), "[error] the disk is full\n");

  EXPECT_EQ(ReadText(file),
            "[warning] All good\n[error] the disk is full\n[warning] All good\n[error] the disk is full\n");
  EXPECT_EQ(Log::Count(LogLevel::Warning, "All good"), 2u);

  // Appended, never truncated: a later run adds to what an earlier one wrote.
  ASSERT_TRUE(Log::SetFile({}));
  // Written while no file is set, so it must not turn up when the same file is opened again.
  Log::Warning("not in the file");
  ASSERT_TRUE(Log::SetFile(file));
  Log::Warning("later");
  EXPECT_EQ(ReadText(file).find("not in the file"), std::string::npos);
  EXPECT_NE(ReadText(file).find("[error] the disk is full\n[warning] later\n"), std::string::npos);
}

// A refused path must not cost the log its working file. A folder and a path inside a missing
// folder both fail, and the line written afterwards still lands in the first file.
TEST_F(LogOutputTest, AFileThatCannotBeOpenedIsRefusedAndTheOldOneKept) {
  const fs::path file = dir_ / "debug.log";
  ASSERT_TRUE(Log::SetFile(file));
  std::string error;
  EXPECT_FALSE(Log::SetFile(dir_, &error));
  EXPECT_NE(error.find(dir_.string()), std::string::npos) << error;
  EXPECT_FALSE(Log::SetFile(dir_ / "no such folder" / "x.log", &error));
  // Keeps the next line off stderr; the file gets it all the same.
  Log::SetEcho(false);
  Log::Warning("still here");
  // Read while the log still has the file open, so a line must have been flushed by the time
  // Warning returns.
  EXPECT_EQ(ReadText(file), "[warning] still here\n");
}

}  // namespace
}  // namespace engine
