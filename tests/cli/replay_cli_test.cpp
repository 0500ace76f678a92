// The replay options of both programs, run as children: --record is checked before any match
// (never a device, a link or a folder that cannot be made), --replay refuses a file no recording
// can hold before a window opens, and a window watching a replay can always be closed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "child.h"
#include "engine/replay.h"
#include "progression/saved_values.h"
#include "support/crafted_replays.h"

namespace {

using cli_test::ChildTest;
using cli_test::Outcome;
namespace fs = std::filesystem;

class ReplayCliTest : public ChildTest {
 protected:
  void SetUp() override {
    ChildTest::SetUp();
    ASSERT_FALSE(cli_test::TargetshotSimExe().empty()) << "set TARGETSHOT_SIM_EXE to the targetshot-sim executable";
  }
  // The scratch stores first, then args.
  std::vector<std::string> WithStores(const std::vector<std::string>& args) const {
    std::vector<std::string> all = Stores();
    all.insert(all.end(), args.begin(), args.end());
    return all;
  }
  Outcome Sim(const std::vector<std::string>& args) {
    program = cli_test::TargetshotSimExe();
    const Outcome run = Run(args);
    program = cli_test::TargetshotExe();
    return run;
  }
  // A match recorded by the simulator, read back.
  engine::Replay Recorded() {
    const Outcome run = Sim({"--record", (dir / "recorded.tsreplay").string()});
    EXPECT_EQ(run.status, 0) << run.err;
    engine::ReplayRead read = engine::ReadReplayFile(dir / "recorded.tsreplay", content::SavedValueProblem);
    EXPECT_TRUE(read.replay) << read.message;
    fs::remove(dir / "recorded.tsreplay");
    return read.replay.value_or(engine::Replay{});
  }
  void Write(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
};

// Like a bad --screenshot: one line naming the option, status 2, before the stores or a match.
TEST_F(ReplayCliTest, ARecordPathThatCannotTakeReplaysIsRefusedAtStartByBothPrograms) {
  const fs::path fifo = dir / "device";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const fs::path victim = dir / "victim";
  std::ofstream(victim) << "keep me";
  fs::create_symlink(victim, dir / "link.tsreplay");
  struct Case {
    std::string path;
    const char* problem;
  };
  const Case cases[] = {
      {fifo.string(), "not a regular file"},
      {(dir / "link.tsreplay").string(), "not a regular file"},
      {(dir / "missing" / "a.tsreplay").string(), "does not exist"},
      {(dir / "missing" / "deeper/").string(), "does not exist"},
  };
  for (const bool sim : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE((sim ? "targetshot-sim " : "targetshot ") + c.path);
      const Outcome run = sim ? Sim({"--record", c.path}) : Run(WithStores({"--bot", "steady", "--record", c.path}));
      EXPECT_EQ(run.status, 2);
      const auto lines = run.errLines();
      ASSERT_EQ(lines.size(), 1u) << run.err;
      EXPECT_EQ(lines[0].rfind(sim ? "targetshot-sim: --record cannot write '" : "targetshot: --record cannot write '",
                               0),
                0u)
          << lines[0];
      EXPECT_NE(lines[0].find(c.problem), std::string::npos) << lines[0];
      EXPECT_EQ(run.out, "");
    }
  }
  // Nothing was made or replaced.
  EXPECT_EQ(fs::symlink_status(fifo).type(), fs::file_type::fifo);
  EXPECT_EQ(cli_test::ReadAll(victim), "keep me");
  EXPECT_FALSE(fs::exists(dir / "missing"));
  EXPECT_FALSE(fs::exists(store()));
}

// What worked before still does: a folder that does not exist yet is made in one that does.
TEST_F(ReplayCliTest, ARecordFolderIsMadeInsideAFolderThatExists) {
  const Outcome run = Sim({"--record", "replays/", "--matches", "2", "--tournament-seed", "3"});
  ASSERT_EQ(run.status, 0) << run.err;
  for (const char* file : {"replays/3-1.tsreplay", "replays/3-2.tsreplay"}) {
    SCOPED_TRACE(file);
    const engine::ReplayRead read = engine::ReadReplayFile(dir / file, content::SavedValueProblem);
    EXPECT_TRUE(read.replay) << read.message;
  }
}

TEST_F(ReplayCliTest, AReplayFileNoRecordingCanHoldIsRefusedBeforeAWindowOpens) {
  const engine::Replay real = Recorded();
  ASSERT_FALSE(real.frames.empty());
  const std::vector<crafted::Crafted> all = crafted::CraftedReplays(real);
  struct Case {
    fs::path path;
    const char* message;
  };
  std::vector<Case> cases = {{dir, "it is a folder"}, {"/dev/zero", "not a regular file"}};
  for (const char* name : {"frame-time-nan", "time-scale-huge", "weapon-int-min", "red-dot-99"})
    for (const crafted::Crafted& c : all)
      if (c.name == name) {
        Write(dir / (c.name + ".tsreplay"), c.bytes);
        cases.push_back({dir / (c.name + ".tsreplay"), "the replay cannot be from a real match: "});
      }
  ASSERT_EQ(cases.size(), 6u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    const Outcome run = Run(WithStores({"--replay", c.path.string()}), {}, std::chrono::seconds(60));
    EXPECT_EQ(run.status, 2);
    const auto lines = run.errLines();
    ASSERT_EQ(lines.size(), 1u) << run.err;
    EXPECT_EQ(lines[0].rfind("targetshot: --replay " + c.path.string() + ": ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(c.message), std::string::npos) << lines[0];
    EXPECT_EQ(run.out, "");
  }
}

// At a pace so slow the next frame is days away the window still takes its events: closing it
// (here SIGTERM, which SDL turns into a quit) ends the run with the verdict so far.
TEST_F(ReplayCliTest, AWindowWatchingAReplayCanBeClosedWhateverThePace) {
  const engine::Replay real = Recorded();
  ASSERT_FALSE(real.frames.empty());
  Write(dir / "match.tsreplay", engine::EncodeReplay(real));
  terminateWhenOut = "replay: the match is entered";
  const Outcome run =
      Run(WithStores({"--replay", "match.tsreplay", "--replay-speed", "1e-9"}), {}, std::chrono::seconds(60));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("replay: recorded score " + std::to_string(real.header.score) + ", replayed score none"),
            std::string::npos)
      << run.out;
}

}  // namespace
