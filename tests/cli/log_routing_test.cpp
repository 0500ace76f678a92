// The command-line programs' stderr: empty after a run that went well, with the game's log sent
// where TARGETSHOT_LOG says.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "child.h"

namespace {

using cli_test::ChildTest;
using cli_test::Outcome;
namespace fs = std::filesystem;

class SimLogTest : public ChildTest {
 protected:
  void SetUp() override {
    ChildTest::SetUp();
    program = cli_test::TargetshotSimExe();
    ASSERT_FALSE(program.empty()) << "set TARGETSHOT_SIM_EXE to the targetshot-sim executable";
  }
  fs::path replay() const { return dir / "match.tsreplay"; }
};

TEST_F(SimLogTest, ARunThatWentWellLeavesStderrEmpty) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* printed;
  };
  // In order: the first records the replay the second plays back.
  const Case cases[] = {
      {"a match", {"--record", replay().string()}, "score "},
      {"--verify", {"--verify", replay().string()}, "verified"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome run = Run(c.args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find(c.printed), std::string::npos) << run.out;
  }
}

TEST_F(SimLogTest, TheGamesLogGoesWhereTargetshotLogSays) {
  ASSERT_EQ(Run({"--record", replay().string()}).status, 0);
  const fs::path logFile = dir / "sim.log";
  const std::vector<std::string> verify = {"--verify", replay().string()};

  const Outcome loud = Run(verify, {{"TARGETSHOT_LOG", "stderr"}});
  EXPECT_EQ(loud.status, 0);
  EXPECT_NE(loud.err.find("[warning] All good"), std::string::npos) << loud.err;

  const Outcome filed = Run(verify, {{"TARGETSHOT_LOG", logFile.string()}});
  EXPECT_EQ(filed.status, 0);
  EXPECT_EQ(filed.err, "");
  EXPECT_NE(cli_test::ReadAll(logFile).find("[warning] All good"), std::string::npos);

  // A file that cannot be written is the user's to fix: one line, nothing played.
  const Outcome refused = Run(verify, {{"TARGETSHOT_LOG", dir.string()}});
  EXPECT_EQ(refused.status, 2);
  const auto lines = refused.errLines();
  ASSERT_EQ(lines.size(), 1u) << refused.err;
  EXPECT_EQ(lines[0].rfind("targetshot-sim: TARGETSHOT_LOG ", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find(dir.string()), std::string::npos) << lines[0];
  EXPECT_EQ(refused.out, "");
}

}  // namespace
