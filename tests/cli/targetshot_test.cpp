// The built targetshot executable, run as a child: exit statuses, what it prints, what it leaves on
// disk, and what it does with the stores it is given.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <limits>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "child.h"
#include "engine/random.h"
#include "engine/store.h"

namespace {

using cli_test::ChildTest;
using cli_test::Outcome;
namespace fs = std::filesystem;

// The first list is taken by value, so callers' lists such as a shared base line stay unchanged.
// The second list goes last, which matters because a later repeat of an option wins.
std::vector<std::string> With(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The seed in the "engine seed N" log line; empty when there is none.
std::string EngineSeedLogged(const Outcome& run) {
  // The match refers to characters inside run.err rather than copying them, and run outlives it.
  // The digits are returned as text, so seeds of any length compare without conversion.
  std::smatch m;
  return std::regex_search(run.err, m, std::regex("engine seed ([0-9]+)")) ? m[1].str() : std::string();
}

class TargetshotTest : public ChildTest {};

TEST_F(TargetshotTest, ABadCommandLineStopsWithStatusTwoOneLineAndNoFiles) {
  struct Case {
    std::vector<std::string> args;
    std::string option;
  };
  // Many of these lines ask for a headless run; those that don't must be refused before a window
  // opens.
  const Case kBad[] = {
      {{"--headless", "--tournament-sed", "5"}, "--tournament-sed"},
      {{"--headless", "--tournament-seed", "x"}, "--tournament-seed"},
      {{"--headless", "--tournament-fail-rate=2"}, "--tournament-fail-rate"},
      {{"--headless", "--tournament-latency", "-1"}, "--tournament-latency"},
      {{"--width", "4294967296"}, "--width"},
      {{"--headless", "--seconds", "nan"}, "--seconds"},
      {{"--frames", "0"}, "--frames"},
      {{"--language", "FR"}, "--language"},
      {{"--headless", "--store"}, "--store"},
      {{"--bogus"}, "--bogus"},
  };
  for (const Case& bad : kBad) {
    SCOPED_TRACE(bad.args.front() + " ... " + bad.args.back());
    // The stores come first, so each bad line is parsed after good options.
    const Outcome run = Run(With(Stores(), bad.args));
    EXPECT_EQ(run.status, 2);
    const auto lines = run.errLines();
    // This one is fatal because the next checks index lines[0]; it ends the whole test, not only
    // this round of the loop.
    ASSERT_EQ(lines.size(), 1u) << run.err;
    EXPECT_EQ(lines[0].rfind("targetshot: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(bad.option), std::string::npos) << lines[0];
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(Created(), std::vector<std::string>{}) << "a refused run wrote files";
  }
}

TEST_F(TargetshotTest, AGoodHeadlessLineRunsWithDecimalSecondsAndTheSettingsGiven) {
  // The tournament seed and latency are checked through the log, the language through the saved
  // store, so the settings are followed past parsing into the running program.
  const Outcome run = Run(With(Stores(), {"--headless", "--seconds", "0.1", "--tournament-seed=0x2a",
                                          "--tournament-latency", "0.5", "--language=DE"}));
  ASSERT_EQ(run.status, 0) << run.err;
  // Headless time advances 60 frames to the second, so 0.1 s gives 0.1 * 60 = 6 frames.
  EXPECT_NE(run.out.find("targetshot (headless): 6 frames"), std::string::npos) << run.out;
  // The hex seed 0x2a shows up as 42 in this name. The comma in the search text keeps a longer
  // number such as 420 from matching.
  EXPECT_NE(run.err.find("Morning Range 42,"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("latency 0.5"), std::string::npos) << run.err;
  EXPECT_TRUE(fs::exists(store()));
  EXPECT_TRUE(fs::exists(tournamentStore()));
  // DE is the third language, so its index is 2. The fallback of -1 cannot be mistaken for a real
  // language, so a missing key fails too.
  EXPECT_EQ(engine::OpenStore(store())->GetInt("Language", -1), 2);

  // --frames stops a headless run too, and the earlier of the two limits wins.
  const Outcome frames = Run(With(Stores(), {"--headless", "--frames", "3"}));
  EXPECT_NE(frames.out.find("targetshot (headless): 3 frames"), std::string::npos) << frames.out;
  // Here 0.05 s is 3 frames, which comes before the limit of 30, so the seconds decide.
  const Outcome both = Run(With(Stores(), {"--headless", "--frames", "30", "--seconds=0.05"}));
  EXPECT_NE(both.out.find("targetshot (headless): 3 frames"), std::string::npos) << both.out;
}

TEST_F(TargetshotTest, HelpListsEveryOptionOnStdout) {
  const Outcome run = Run({"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  for (const char* option :
       {"--headless", "--screenshot", "--frames", "--seconds", "--width", "--height", "--fullscreen", "--scene",
        "--language", "--store", "--engine-seed", "--tournament-seed", "--tournament-fail-rate",
        "--tournament-fail-next", "--tournament-latency", "--tournament-store"})
    EXPECT_NE(run.out.find(option), std::string::npos) << option;
}

TEST_F(TargetshotTest, AnUnknownSceneListsTheRegisteredOnesBeforeAnyStoreIsMade) {
  // The scene name is well formed, so the parser alone can't refuse it; it has to be compared with
  // the registered scenes, and that must happen before the stores are opened.
  const Outcome run = Run(With(Stores(), {"--headless", "--scene", "Nowhere"}));
  EXPECT_EQ(run.status, 2);
  const auto lines = run.errLines();
  ASSERT_EQ(lines.size(), 1u) << run.err;
  EXPECT_NE(lines[0].find("--scene"), std::string::npos);
  EXPECT_NE(lines[0].find("'Nowhere'"), std::string::npos);
  for (const char* scene : {"Boot", "MainMenu", "EmptyRoom", "Demo"})
    EXPECT_NE(lines[0].find(scene), std::string::npos) << lines[0];
  EXPECT_EQ(Created(), std::vector<std::string>{});
}

TEST_F(TargetshotTest, AScreenshotIsCheckedBeforeRenderingAndTheProbeLeavesNoFile) {
  // Two different failures: a file in a folder that doesn't exist, and a path that is itself a
  // folder.
  for (const fs::path& shot : {dir / "missing" / "shot.png", dir}) {
    SCOPED_TRACE(shot.string());
    const Outcome run = Run(With(Stores(), {"--screenshot", shot.string(), "--frames", "2"}));
    EXPECT_EQ(run.status, 2);
    const auto lines = run.errLines();
    ASSERT_EQ(lines.size(), 1u) << run.err;
    EXPECT_NE(lines[0].find("--screenshot"), std::string::npos) << lines[0];
    // Neither the window nor the stores were opened.
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(Created(), std::vector<std::string>{});
  }
  // The relative path is expected to land in dir, so this also relies on the child running with
  // dir as its working directory.
  const Outcome run = Run(With(Stores(), {"--screenshot", "shot.png", "--frames", "2"}));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_GT(fs::file_size(dir / "shot.png"), 0u);
}

// The probe before rendering cannot see a device that takes nothing: the write itself is checked.
TEST_F(TargetshotTest, AScreenshotThatCannotBeWrittenWholeFailsWithOneLine) {
  ASSERT_TRUE(fs::exists("/dev/full")) << "a Linux device whose every write fails with 'no space left'";
  const Outcome run = Run(With(Stores(), {"--screenshot", "/dev/full", "--frames", "2"}));
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(run.out.find("screenshot:"), std::string::npos) << "no success line: " << run.out;
  std::vector<std::string> ours;
  for (const std::string& line : run.errLines())
    if (line.rfind("targetshot: ", 0) == 0) ours.push_back(line);
  ASSERT_EQ(ours.size(), 1u) << run.err;
  EXPECT_NE(ours[0].find("/dev/full"), std::string::npos) << ours[0];
  EXPECT_NE(ours[0].find("No space left on device"), std::string::npos) << ours[0];
}

// Cosmetic randomness differs between launches of the window; a screenshot or a headless run
// repeats, and --engine-seed repeats any run.
TEST_F(TargetshotTest, OnlyAWindowLaunchDrawsAFreshEngineSeedAndItIsLogged) {
  // Neither --headless nor --screenshot is given, which makes this a window launch; the 0.2
  // seconds make it end by itself.
  const auto window = With(Stores(), {"--seconds", "0.2"});
  const Outcome first = Run(window), second = Run(window);
  ASSERT_EQ(first.status, 0) << first.err;
  ASSERT_EQ(second.status, 0) << second.err;
  // Without this check, a first run that logged no seed would still count as different from a
  // second run that did.
  ASSERT_NE(EngineSeedLogged(first), "") << first.err;
  EXPECT_NE(EngineSeedLogged(first), EngineSeedLogged(second));

  const Outcome fixed = Run(With(window, {"--engine-seed", "77"}));
  ASSERT_EQ(fixed.status, 0) << fixed.err;
  EXPECT_EQ(EngineSeedLogged(fixed), "77");

  // The log prints seeds in decimal, and so does to_string, so the two can be compared as text.
  const std::string fixedDefault = std::to_string(engine::Random::kDefaultSeed);
  const Outcome shot = Run(With(Stores(), {"--screenshot", "shot.png", "--frames", "1"}));
  EXPECT_EQ(EngineSeedLogged(shot), fixedDefault) << shot.err;
  const Outcome headless = Run(With(Stores(), {"--headless", "--seconds", "0.1"}));
  EXPECT_EQ(EngineSeedLogged(headless), fixedDefault) << headless.err;
  // 0x10 is 16: the seed is accepted in hex and logged in decimal.
  const Outcome headlessFixed = Run(With(Stores(), {"--headless", "--seconds", "0.1", "--engine-seed=0x10"}));
  EXPECT_EQ(EngineSeedLogged(headlessFixed), "16") << headlessFixed.err;
}

TEST_F(TargetshotTest, TheDemoRunCounterStopsAtTheLargestInt) {
  // One ordinary value and the limit: 41 must become 42, while 2147483647 must stay, since adding
  // one would overflow a signed 32-bit integer.
  for (const int32_t before : {41, std::numeric_limits<int32_t>::max()}) {
    SCOPED_TRACE(before);
    // The counter is written before the child starts, so the child finds it as a saved value from
    // earlier runs.
    engine::OpenStore(store())->SetInt("DemoRuns", before);
    // The demo's director counts a run after three seconds.
    const Outcome run = Run(With(Stores(), {"--headless", "--scene", "Demo", "--seconds", "3.5"}));
    ASSERT_EQ(run.status, 0) << run.err;
    // The limit is tested before adding, so the expected value itself is never computed by an
    // overflowing sum.
    const int32_t expected = before == std::numeric_limits<int32_t>::max() ? before : before + 1;
    EXPECT_EQ(engine::OpenStore(store())->GetInt("DemoRuns"), expected);
  }
}

// Both stores' paths and the replays' folder beside the service's store are checked before either
// store is made, so a refused one leaves everything as it was; a kernel file system (/proc, /sys)
// would have kept the progress in memory only, and is refused like a missing folder.
TEST_F(TargetshotTest, AStorePathThatMustBeRefusedStopsWithOneLineBeforeAnythingIsMade) {
  fs::create_directories(dir / "a-folder");
  std::ofstream(dir / "blocked-replays") << "a file where the replays' folder goes";
  struct Case {
    const char* name;
    std::string store;
    std::string tournamentStore;
    std::map<std::string, std::string> env;
    std::string named;  // the path the line names
  };
  const std::string good = store().string(), goodTournament = tournamentStore().string();
  const Case cases[] = {
      {"the game's store is a folder", (dir / "a-folder").string(), goodTournament, {}, "a-folder"},
      {"the service's store is a folder", good, (dir / "a-folder").string(), {}, "a-folder"},
      // A named file in a folder that does not exist is a typing mistake, not a wish for folders.
      {"the service's store in a folder that does not exist",
       good,
       (dir / "a-folder" / "typo" / "t.sqlite").string(),
       {},
       "typo"},
      {"the game's store on /proc",
       "/proc/targetshot-store.sqlite",
       goodTournament,
       {},
       "/proc/targetshot-store.sqlite"},
      {"the game's store on /sys", "/sys/targetshot-store.sqlite", goodTournament, {}, "/sys/targetshot-store.sqlite"},
      {"the game's store on /proc from the environment",
       "",
       goodTournament,
       {{"TARGETSHOT_STORE", "/proc/self/store.sqlite"}},
       "/proc/self/store.sqlite"},
      {"the service's store on /proc", good, "/proc/self/tournament.sqlite", {}, "/proc/self/tournament.sqlite"},
      {"the service's store on /sys", good, "/sys/kernel/tournament.sqlite", {}, "/sys/kernel/tournament.sqlite"},
      {"the service's replays' folder is a file", good, (dir / "blocked.sqlite").string(), {}, "blocked-replays"},
  };
  const std::vector<std::string> before = Created();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"--headless", "--seconds", "0.1", "--tournament-store", c.tournamentStore};
    if (!c.store.empty()) args.insert(args.end(), {"--store", c.store});
    const Outcome run = Run(args, c.env);
    EXPECT_EQ(run.status, 2);
    const auto lines = run.errLines();
    ASSERT_EQ(lines.size(), 1u) << run.err;
    EXPECT_EQ(lines[0].rfind("targetshot: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(c.named), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("nothing was changed"), std::string::npos) << lines[0];
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(Created(), before) << "a refused run made files";
  }
}

}  // namespace
