// The command-line parser on its own: what it refuses, what it keeps and what it passes on.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/game_options.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/store.h"
#include "tournament_local/service_options.h"

namespace {

using targetshot::Options;
using targetshot::ParseCommandLine;
using targetshot::ParseResult;

// Sets (or, given null, unsets) an environment variable for one scope.
class ScopedEnv {
 public:
  // The old value is copied into a string before anything is set, because a later setenv or
  // unsetenv may invalidate the pointer getenv returned.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    // The last argument 1 makes setenv replace a value that is already there; with 0 an inherited
    // variable would win over the test's.
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  // A variable that had no value before is unset again rather than left as an empty string, so
  // later tests in this process see the environment they started with.
  ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }
  // A copy would restore the variable a second time, perhaps after another scope had changed it.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  // Only the pointer is kept, so the name must outlive the object; the tests here pass string
  // literals.
  const char* name_;
  // Empty when the variable was not set, which differs from set to an empty string.
  std::optional<std::string> old_;
};

ParseResult Parse(std::vector<std::string_view> args) { return ParseCommandLine(args); }

// Parses a line that is expected to be accepted. EXPECT is used because ASSERT cannot return from
// a function with a result; on a refusal the parser's error is shown.
Options Good(std::vector<std::string_view> args) {
  ParseResult result = Parse(args);
  EXPECT_TRUE(result.options.has_value()) << result.error;
  // After a refusal the caller goes on with default options instead of reading an empty optional.
  return result.options.value_or(Options{});
}

// One refused command line with the two pieces of text its error must hold. The views point at
// string literals, so they stay valid for the whole test.
struct BadLine {
  std::vector<std::string_view> args;
  std::string_view option;  // the option the line must name
  std::string_view says;    // and a piece of what it wants
};

TEST(CommandLineTest, EveryMistakeIsOneLineNamingTheOptionAndWhatItWants) {
  // Many numbers sit just outside a limit: 18446744073709551616 is 2^64, 2147483648 is one past
  // the largest 32-bit int, and 3601, 16385 and 15 miss their ranges by one. 4294967296 is 2^32,
  // which cut down to 32 bits would become 0, so it shows the range is checked on the full number.
  const BadLine kBad[] = {
      {{"--tournament-sed", "5"}, "--tournament-sed", "did you mean --tournament-seed?"},
      {{"--widht=700"}, "--widht", "did you mean --width?"},
      {{"--tournament-whatever"}, "--tournament-whatever", "unknown option"},
      {{"-x"}, "-x", "unknown option"},
      {{"stray"}, "stray", "unexpected argument"},
      {{"--tournament-seed", "x"}, "--tournament-seed", "whole number"},
      {{"--tournament-seed=-1"}, "--tournament-seed", "whole number"},
      {{"--tournament-seed", "18446744073709551616"}, "--tournament-seed", "2^64-1"},
      {{"--tournament-fail-rate", "1.5"}, "--tournament-fail-rate", "from 0 to 1"},
      {{"--tournament-fail-rate=nan"}, "--tournament-fail-rate", "from 0 to 1"},
      {{"--tournament-fail-next", "-1"}, "--tournament-fail-next", "whole number"},
      {{"--tournament-fail-next", "2147483648"}, "--tournament-fail-next", "2147483647"},
      {{"--tournament-latency", "soon"}, "--tournament-latency", "seconds"},
      {{"--tournament-latency=3601"}, "--tournament-latency", "0 to 3600"},
      {{"--tournament-store="}, "--tournament-store", "file path"},
      {{"--width", "4294967296"}, "--width", "16 to 16384"},
      {{"--width", "16385"}, "--width", "16 to 16384"},
      {{"--height", "15"}, "--height", "16 to 16384"},
      {{"--height", "-960"}, "--height", "16 to 16384"},
      {{"--width", "720px"}, "--width", "whole number"},
      {{"--frames", "0"}, "--frames", "1 to 1000000000"},
      {{"--frames", "2.5"}, "--frames", "whole number"},
      {{"--seconds", "-1"}, "--seconds", "above 0"},
      {{"--seconds", "0"}, "--seconds", "above 0"},
      {{"--seconds", "nan"}, "--seconds", "above 0"},
      {{"--seconds", "inf"}, "--seconds", "above 0"},
      {{"--seconds", "2.5s"}, "--seconds", "such as 2.5"},
      {{"--seconds", "1e7"}, "--seconds", "1000000"},
      {{"--language", "FR"}, "--language", "EN, RU, DE or ES"},
      {{"--scene="}, "--scene", "scene name"},
      {{"--engine-seed", "0x"}, "--engine-seed", "0x hex"},
      {{"--store"}, "--store", "needs a value"},
      {{"--store", "--headless"}, "--store", "needs a value"},
      {{"--screenshot"}, "--screenshot", "needs a value"},
      {{"--headless=yes"}, "--headless", "takes no value"},
      {{"--headless", "--screenshot", "a.png"}, "--screenshot", "--headless"},
  };
  for (const BadLine& bad : kBad) {
    std::string line;
    // Joins the words for the trace, so a failure shows which row it came from, such as "--width
    // 720px ".
    for (std::string_view a : bad.args) line += std::string(a) + " ";
    SCOPED_TRACE(line);
    const ParseResult result = Parse(bad.args);
    EXPECT_FALSE(result.options.has_value());
    // rfind with position 0 can match only at the start, so this tests a prefix and does not
    // accept the text further along.
    EXPECT_EQ(result.error.rfind("targetshot: ", 0), 0u) << result.error;
    EXPECT_NE(result.error.find(bad.option), std::string::npos) << result.error;
    EXPECT_NE(result.error.find(bad.says), std::string::npos) << result.error;
    // Not even a trailing newline may be part of the error text.
    EXPECT_EQ(result.error.find('\n'), std::string::npos) << result.error;
  }
}

TEST(CommandLineTest, BothValueFormsWorkAndTheLastRepeatWins) {
  // The width comes twice, first as 600 in the space form and then as 720 in the = form, so the
  // later one must win whichever form either uses.
  const Options o = Good({"--width", "600", "--height=1280", "--width=720", "--frames", "10", "--scene=Demo"});
  EXPECT_EQ(o.width, 720);
  EXPECT_EQ(o.height, 1280);
  EXPECT_EQ(o.frames, 10u);
  EXPECT_EQ(o.scene, "Demo");
  // The = form carries values the space form would take for the next option.
  EXPECT_EQ(Good({"--scene=--odd"}).scene, "--odd");
}

TEST(CommandLineTest, LimitsAreInclusiveAndSecondsTakeDecimals) {
  // These are the very ends of the ranges named in the errors above: 16 and 16384 pass where 15
  // and 16385 are refused.
  const Options o = Good({"--width", "16", "--height", "16384", "--frames", "1000000000"});
  EXPECT_EQ(o.width, 16);
  EXPECT_EQ(o.height, 16384);
  EXPECT_EQ(o.frames, 1000000000u);
  EXPECT_DOUBLE_EQ(Good({"--seconds", "2.5"}).seconds, 2.5);
  EXPECT_DOUBLE_EQ(Good({"--seconds=0.1"}).seconds, 0.1);
  EXPECT_DOUBLE_EQ(Good({"--seconds", "1e2"}).seconds, 100);
  // The largest 64-bit value is accepted in hex and in decimal; one more is refused in the table
  // of mistakes.
  EXPECT_EQ(Good({"--engine-seed", "0xffffffffffffffff"}).engineSeed, UINT64_MAX);
  EXPECT_EQ(Good({"--engine-seed", "18446744073709551615"}).engineSeed, UINT64_MAX);
  // The language is kept as its place in the list EN, RU, DE, ES counted from 0, so ES is 3.
  EXPECT_EQ(Good({"--language", "ES"}).language, 3);
}

TEST(CommandLineTest, HelpStopsParsingAndAScreenshotDefaultsToSixtyFrames) {
  // --bogus would be refused by itself; it passes here because nothing after -h is looked at.
  EXPECT_TRUE(Good({"-h", "--bogus"}).help);
  EXPECT_TRUE(Good({"--help"}).help);
  // The 60 frames are only a default: the next line shows that a --frames given beside
  // --screenshot replaces it.
  EXPECT_EQ(Good({"--screenshot", "a.png"}).frames, 60u);
  EXPECT_EQ(Good({"--screenshot", "a.png", "--frames", "5"}).frames, 5u);
}

// The store and the tournament service re-read a command line; they get exactly what was checked,
// so a word taken as another option's value is never read as a flag of theirs.
TEST(CommandLineTest, StoreAndTournamentSettingsReachTheirReaders) {
  // Mixes both value forms, a value with a space in it and a flag without a value. --scene belongs
  // to neither reader, so it must not be passed on.
  const Options o =
      Good({"--scene", "Demo", "--store", "my saves.sqlite", "--tournament-seed=0x2a", "--tournament-latency", "0.5",
            "--tournament-fail-next", "3", "--tournament-store=t.db", "--tournament-rotate"});
  // Each option with a value arrives as a single word in the = form, whichever form was typed, and
  // in the order of the command line, since the vectors are compared element by element.
  const std::vector<std::string> expected = {"--store=my saves.sqlite",  "--tournament-seed=0x2a",
                                             "--tournament-latency=0.5", "--tournament-fail-next=3",
                                             "--tournament-store=t.db",  "--tournament-rotate"};
  EXPECT_EQ(o.passOn, expected);

  // Slot 0 stands for the program's name, as in a real argv. The other pointers refer to the
  // strings inside o.passOn, which must stay unchanged while argv is in use.
  std::vector<const char*> argv{"targetshot"};
  for (const std::string& a : o.passOn) argv.push_back(a.c_str());
  const auto service = tournament_local::ServiceOptions::FromCommandLine(static_cast<int>(argv.size()), argv.data());
  // 0x2a is 42, so the service reads hex from the passed-on word just as the parser does.
  EXPECT_EQ(service.seed, 42u);
  EXPECT_DOUBLE_EQ(service.latencySeconds, 0.5);
  EXPECT_EQ(service.failNext, 3);
  EXPECT_EQ(service.storePath, "t.db");
  EXPECT_TRUE(service.rotate);
  EXPECT_EQ(engine::DefaultStorePath(static_cast<int>(argv.size()), argv.data()), "my saves.sqlite");
}

TEST(CommandLineTest, TheEngineSeedIsFixedExceptForAWindowLaunch) {
  // A headless run and a screenshot get the default seed. A plain window launch gets no value at
  // all, which tells the caller that no seed is fixed.
  EXPECT_EQ(targetshot::FixedEngineSeed(Good({"--headless"})), engine::Random::kDefaultSeed);
  EXPECT_EQ(targetshot::FixedEngineSeed(Good({"--screenshot", "a.png"})), engine::Random::kDefaultSeed);
  EXPECT_EQ(targetshot::FixedEngineSeed(Good({})), std::nullopt);
  EXPECT_EQ(targetshot::FixedEngineSeed(Good({"--engine-seed", "7"})), 7u);
  // Zero is a seed like any other and must not be taken for "none given", even where the default
  // would otherwise apply.
  EXPECT_EQ(targetshot::FixedEngineSeed(Good({"--headless", "--engine-seed=0"})), 0u);
  // A repeat of the same 64 bits would mean the entropy source is not being read.
  EXPECT_NE(targetshot::FreshSeed(), targetshot::FreshSeed());
}

TEST(ServiceOptionsTest, ABadEnvironmentValueIsIgnoredWithAWarningNamingIt) {
  engine::Log::SetEcho(false);
  // Drops what earlier tests logged, so the Contains checks below can match only warnings from
  // this call.
  engine::Log::ClearRecords();
  // One bad and one good value together: the bad seed is dropped while the latency beside it still
  // counts.
  const ScopedEnv seed("TARGETSHOT_TOURNAMENT_SEED", "bogus"), latency("TARGETSHOT_TOURNAMENT_LATENCY", "0.25");
  const char* argv[] = {"targetshot", "--tournament-store=t.db"};
  const auto options = tournament_local::ServiceOptions::FromCommandLine(2, argv);
  EXPECT_EQ(options.seed, std::nullopt);
  EXPECT_DOUBLE_EQ(options.latencySeconds, 0.25);
  // The warning must hold both the variable's name and the rejected value in quotes.
  EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Warning, "TARGETSHOT_TOURNAMENT_SEED \"bogus\""));
  EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Warning, "whole number"));
}

// A store the player named is refused rather than given new folders; only the game's own default
// location is created.
TEST(ServiceOptionsTest, AStoreFromTheFlagOrTheEnvironmentIsNamedAndTheDefaultFollowsTheGameStore) {
  // With TARGETSHOT_STORE unset and XDG_DATA_HOME pointed at a made-up folder, the default
  // location does not depend on the machine running the test.
  const ScopedEnv noStore("TARGETSHOT_STORE", nullptr), data("XDG_DATA_HOME", "/nonexistent-data");
  const char* flag[] = {"targetshot", "--tournament-store=t.db"};
  EXPECT_TRUE(tournament_local::ServiceOptions::FromCommandLine(2, flag).storePath.named());
  {
    // Lives only in this block, so the variable is restored before the cases below, which need it
    // unset.
    const ScopedEnv env("TARGETSHOT_TOURNAMENT_STORE", "env.db");
    // A count of 1 hides the flag in the array, leaving the environment to decide.
    const auto fromEnv = tournament_local::ServiceOptions::FromCommandLine(1, flag);
    EXPECT_EQ(fromEnv.storePath, "env.db");
    EXPECT_TRUE(fromEnv.storePath.named());
  }
  // Clears a value inherited from the shell, which would otherwise take the place of the locations
  // derived below.
  const ScopedEnv noEnv("TARGETSHOT_TOURNAMENT_STORE", nullptr);
  const char* namedGame[] = {"targetshot", "--store=saves/game.sqlite"};
  const auto besideNamed = tournament_local::ServiceOptions::FromCommandLine(2, namedGame);
  // Without a tournament store of its own, the service puts one in the game store's folder:
  // saves/game.sqlite gives saves/tournament.sqlite. It counts as named because the player named
  // the path it follows.
  EXPECT_EQ(besideNamed.storePath, std::filesystem::path("saves") / "tournament.sqlite");
  EXPECT_TRUE(besideNamed.storePath.named());

  const auto besideDefault = tournament_local::ServiceOptions::FromCommandLine(1, flag);
  // No flag and no variable: the path is built under XDG_DATA_HOME and is not named, so this is
  // the one case here whose folders may be created.
  EXPECT_EQ(besideDefault.storePath, "/nonexistent-data/targetshot/tournament.sqlite");
  EXPECT_FALSE(besideDefault.storePath.named());
}

// Gives each test a new folder of its own and removes it afterwards, so no test sees another's
// files.
class ScreenshotProblemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp needs the six X's at the end and overwrites them in place, which is why the pattern
    // is a modifiable string and dir is taken from it only after the call.
    std::string pattern = (std::filesystem::temp_directory_path() / "targetshot-shot-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
};

TEST_F(ScreenshotProblemTest, RefusesWhatCannotBeWrittenAndLeavesNoProbeBehind) {
  // The temporary stream closes at the end of this statement, so the file is complete on disk
  // before the checks run.
  std::ofstream(dir / "plain") << "x";
  EXPECT_NE(targetshot::ScreenshotProblem(dir / "missing" / "shot.png").find("does not exist"), std::string::npos);
  EXPECT_NE(targetshot::ScreenshotProblem(dir).find("is a folder"), std::string::npos);
  EXPECT_NE(targetshot::ScreenshotProblem(dir / "plain" / "shot.png").find("is not a folder"), std::string::npos);

  // An empty string means there is no problem; otherwise the text says what is wrong.
  EXPECT_EQ(targetshot::ScreenshotProblem(dir / "new.png"), "");
  EXPECT_FALSE(std::filesystem::exists(dir / "new.png"));
}

TEST_F(ScreenshotProblemTest, AnExistingFileIsCheckedWithoutBeingEmptied) {
  std::ofstream(dir / "old.png") << "previous picture";
  EXPECT_EQ(targetshot::ScreenshotProblem(dir / "old.png"), "");
  // The size is enough to tell: opening the file in a truncating mode would have left 0 bytes
  // instead of 16.
  EXPECT_EQ(std::filesystem::file_size(dir / "old.png"), std::string("previous picture").size());
}

// A scratch folder of its own, like the screenshot checks.
class StorePathProblemTest : public ScreenshotProblemTest {};

// The check before anything opens refuses what the store's own opening would refuse, and no
// more, but for the kernel's file systems, where the opening would fall back to memory.
TEST_F(StorePathProblemTest, AStorePathIsRefusedExactlyWhenItsOpeningWouldRefuseIt) {
  namespace fs = std::filesystem;
  using engine::StoreLocation;
  using engine::StoreOrigin;
  fs::create_directories(dir / "a-folder");
  fs::create_directories(dir / "elsewhere");
  std::ofstream(dir / "plain") << "x";
  // Both links point at files that do not exist yet. The first stays within its own folder and is
  // accepted, the second leads into another folder and is refused.
  fs::create_symlink(dir / "target.sqlite", dir / "inside-link");
  fs::create_symlink(dir / "elsewhere" / "x.sqlite", dir / "a-folder" / "outside-link");
  struct Case {
    StoreLocation location;
    bool refused;
  };
  // The order matters for "missing": opening the default location creates that folder, after which
  // the named path in it would no longer be refused, so the named case comes first.
  const Case cases[] = {
      {{dir / "new.sqlite", StoreOrigin::Named}, false},
      {{dir / "a-folder", StoreOrigin::Named}, true},
      {{dir / "a-folder", StoreOrigin::Default}, true},
      {{dir / "missing" / "x.sqlite", StoreOrigin::Named}, true},
      {{dir / "missing" / "x.sqlite", StoreOrigin::Default}, false},  // a default location's folders are made
      {{dir / "plain" / "x.sqlite", StoreOrigin::Named}, true},
      {{"/dev/null", StoreOrigin::Named}, true},
      {{dir / "inside-link", StoreOrigin::Named}, false},
      {{dir / "a-folder" / "outside-link", StoreOrigin::Named}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.location.string() + (c.location.named() ? " (named)" : " (default)"));
    // The check has to run before OpenStore in each pass, because opening may create the very file
    // or folder the check is asked about.
    const std::string problem = engine::StorePathProblem(c.location, "store");
    EXPECT_EQ(!problem.empty(), c.refused) << problem;
    if (c.refused) {
      EXPECT_EQ(problem.rfind("store " + c.location.string() + ": ", 0), 0u) << problem;
      EXPECT_NE(problem.find("nothing was changed"), std::string::npos) << problem;
    }
    bool openingRefused = false;
    engine::Log::SetEcho(false);
    // Only StoreRefused counts as a refusal; any other exception escapes and fails the test. The
    // check and the opening are then compared with the same expected value, so they cannot drift
    // apart unnoticed.
    try {
      engine::OpenStore(c.location);
    } catch (const engine::StoreRefused&) {
      openingRefused = true;
    }
    engine::Log::SetEcho(true);
    EXPECT_EQ(openingRefused, c.refused);
  }
  for (const char* kernel : {"/proc/store.sqlite", "/proc/self/store.sqlite", "/sys/kernel/store.sqlite"}) {
    SCOPED_TRACE(kernel);
    // Here the origin makes no difference: even a default location, whose missing folders are
    // normally made, is refused.
    for (const StoreOrigin origin : {StoreOrigin::Named, StoreOrigin::Default}) {
      EXPECT_NE(engine::StorePathProblem({kernel, origin}, "store").find(kernel), std::string::npos);
      // The opening itself refuses it too, rather than keeping the values in memory.
      engine::Log::SetEcho(false);
      EXPECT_THROW(engine::OpenStore({kernel, origin}), engine::StoreRefused);
      engine::Log::SetEcho(true);
    }
  }

  // The service's replays go in a folder beside its store.
  EXPECT_EQ(targetshot::ReplayFolderProblem(dir / "t.sqlite"), "");
  // The folder's name comes from the store's: t.sqlite goes with t-replays. It is accepted both
  // while absent, as above, and once it exists.
  fs::create_directories(dir / "t-replays");
  EXPECT_EQ(targetshot::ReplayFolderProblem(dir / "t.sqlite"), "");
  // A plain file already has the name u.sqlite's replay folder would need, so the problem must
  // name it and say it is a file.
  std::ofstream(dir / "u-replays") << "x";
  EXPECT_NE(targetshot::ReplayFolderProblem(dir / "u.sqlite").find("u-replays, which is a file"), std::string::npos)
      << targetshot::ReplayFolderProblem(dir / "u.sqlite");
}

}  // namespace
