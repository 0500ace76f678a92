// Replays of whole matches: what the simulator and the window record verifies when played again
// headless, and a replay that is changed in what decides the match is caught.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <optional>

#include "engine/log.h"
#include "engine/replay.h"
#include "scenes/shell_scenes.h"
#include "sdl/platform.h"
#include "sim/match.h"
#include "support/crafted_replays.h"
#include "targetshot-sim/options.h"
#include "tournament_local/local_service.h"
#include "tournament_local/replay_player.h"

namespace {

using crafted::Press;

struct ReplayTest : ::testing::Test {
  void SetUp() override { engine::Log::SetEcho(false); }
  void TearDown() override { engine::Log::SetEcho(true); }
};

sim::SimOptions Options(int level, uint64_t seed) {
  sim::SimOptions o;
  o.level = level;
  o.tournamentSeed = seed;
  return o;
}

// Plays one match with the simulator and returns its replay.
engine::Replay Record(const sim::SimOptions& options, int* score = nullptr) {
  sim::Simulator simulator(options);
  std::optional<engine::Replay> replay;
  simulator.service().recorder().onReplay = [&](const engine::Replay& r, const tournament_local::MatchResult&) {
    replay = r;
  };
  const sim::MatchReport report = simulator.PlayMatch();
  EXPECT_TRUE(report.finished);
  if (score) *score = report.score;
  EXPECT_TRUE(replay);
  return replay.value_or(engine::Replay{});
}

tournament_local::ReplayVerdict Verify(const engine::Replay& replay) {
  return tournament_local::VerifyReplay(replay, sim::RegisterSimScenes, content::kBootScene);
}

// A rig that moves (its start drawn from the engine generator) and one that rises.
TEST_F(ReplayTest, AMatchRecordedHeadlessVerifiesFromItsFile) {
  for (const auto& [level, seed] : {std::pair{10, 2ull}, std::pair{12, 5ull}}) {
    sim::SimOptions options = Options(level, seed);
    options.boosters = sim::BoosterUse::All;
    int score = 0;
    const engine::Replay recorded = Record(options, &score);
    const std::vector<uint8_t> bytes = engine::EncodeReplay(recorded);
    EXPECT_LT(bytes.size(), 64u * 1024u);
    const engine::ReplayRead read = engine::DecodeReplay(bytes);
    ASSERT_TRUE(read.replay) << read.message;
    EXPECT_EQ(read.replay->header.score, score);
    const tournament_local::ReplayVerdict v = Verify(*read.replay);
    EXPECT_TRUE(v.verified) << "level " << level << ": " << v.Describe();
    EXPECT_EQ(v.replayedScore, score);
  }
}

TEST_F(ReplayTest, ASampleMovedByAPixelDuringAShotDepartsAtThatShot) {
  const engine::Replay recorded = Record(Options(10, 3));
  const auto [down, up] = Press(recorded, 2);
  ASSERT_GT(up, down);
  // The last sample the finger is held on before it lets go: the one the shot is aimed with.
  engine::Replay moved = recorded;
  moved.frames[up - 1].pointer.position.x += 1;
  const tournament_local::ReplayVerdict v = Verify(moved);
  EXPECT_FALSE(v.verified);
  ASSERT_TRUE(v.departedFrame) << v.Describe();
  EXPECT_GE(*v.departedFrame, up - 1);
  EXPECT_LE(*v.departedFrame, up + recorded.header.checkInterval);
  EXPECT_EQ(v.departedShot, 2) << v.Describe();
}

// A dropping rig: when its targets fall and which one comes next are the engine generator's.
TEST_F(ReplayTest, AnotherEngineSeedDoesNotVerify) {
  engine::Replay replay = Record(Options(10, 9));
  replay.header.engineRandom = engine::Random(replay.header.engineSeed + 1).state();
  const tournament_local::ReplayVerdict v = Verify(replay);
  EXPECT_FALSE(v.verified);
  EXPECT_TRUE(v.departedFrame);
}

// A server's ticket names its tournament, and the replay's header must carry that name.
TEST_F(ReplayTest, TheTournamentsNameGoesIntoTheReplay) {
  sim::SimOptions options = Options(11, 4);
  options.tournamentName = "Ridge Open";
  const engine::Replay replay = Record(options);
  EXPECT_EQ(replay.header.tournamentName, "Ridge Open");
  EXPECT_TRUE(Verify(replay).verified);
  EXPECT_EQ(Record(Options(11, 4)).header.tournamentName, "Sim Cup") << "the simulator's own name by default";
}
// Losing focus in a match opens its settings and holds it: a focus change is part of the input.
TEST_F(ReplayTest, AFocusLossIsPlayedBackWhereItWasRecorded) {
  const engine::Replay recorded = Record(Options(10, 3));
  const auto [down, up] = Press(recorded, 2);
  ASSERT_GT(up, down);
  engine::Replay lost = recorded;
  lost.frames[down].focus = {false, true};
  EXPECT_TRUE(engine::DecodeReplay(engine::EncodeReplay(lost)).replay->frames[down].focus == lost.frames[down].focus);
  const tournament_local::ReplayVerdict v = Verify(lost);
  EXPECT_FALSE(v.verified);
  ASSERT_TRUE(v.departedFrame) << v.Describe();
  EXPECT_GE(*v.departedFrame, down);
  EXPECT_EQ(v.departedShot, 2) << v.Describe();
}

// Frames of the simulator stepped through the real window and renderer, each with a real frame
// time that changes from frame to frame, the way a measured wall clock gives them.
class VaryingWindowDriver final : public sim::FrameDriver {
 public:
  explicit VaryingWindowDriver(sdl::Platform& platform) : platform_(platform) {}
  void Step() override {
    static constexpr std::array<double, 5> kSteps = {1.0 / 60, 0.020011, 1.0 / 72, 0.0213, 0.0174431};
    platform_.Frame(kSteps[n_++ % kSteps.size()]);
  }
  engine::PrimaryPointer& pointer() override { return platform_.pointer(); }

 private:
  sdl::Platform& platform_;
  size_t n_ = 0;
};

TEST_F(ReplayTest, AMatchRecordedInTheWindowVerifiesHeadless) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  std::optional<engine::Replay> replay;
  sim::MatchReport report;
  // The game keeps one world at a time: the recording one is gone before the replay's is made.
  {
    sim::Simulator simulator(Options(10, 4));
    sdl::WindowOptions window;
    window.width = 270;
    window.height = 480;
    std::optional<sdl::Platform> platform;
    try {
      platform.emplace(simulator.world(), window);
    } catch (const sdl::PlatformError& e) {
      GTEST_SKIP() << "no window here: " << e.what();
    }
    VaryingWindowDriver driver(*platform);
    simulator.SetDriver(&driver);
    simulator.service().recorder().onReplay = [&](const engine::Replay& r, const tournament_local::MatchResult&) {
      replay = r;
    };
    report = simulator.PlayMatch();
    simulator.SetDriver(nullptr);
    platform.reset();
  }
  ASSERT_TRUE(report.finished);
  ASSERT_TRUE(replay);
  EXPECT_EQ(replay->header.screenWidth, 270);
  bool varied = false;
  for (const engine::ReplayFrame& f : replay->frames) varied |= f.realDeltaSeconds != 1.0 / 60;
  EXPECT_TRUE(varied);
  const engine::ReplayRead read = engine::DecodeReplay(engine::EncodeReplay(*replay));
  ASSERT_TRUE(read.replay) << read.message;
  const tournament_local::ReplayVerdict v = Verify(*read.replay);
  EXPECT_TRUE(v.verified) << v.Describe();
  EXPECT_EQ(v.replayedScore, report.score);
}

TEST(ReplayOptionsTest, VerifyTakesFilesAndRecordTakesAPath) {
  const std::string_view verify[] = {"--verify", "a.tsreplay", "b.tsreplay", "--json"};
  const sim::SimParse v = sim::ParseSimCommandLine(verify);
  ASSERT_TRUE(v.options) << v.error;
  EXPECT_EQ(v.options->verify, (std::vector<std::string>{"a.tsreplay", "b.tsreplay"}));
  EXPECT_TRUE(v.options->json);
  const std::string_view none[] = {"--verify"};
  EXPECT_FALSE(sim::ParseSimCommandLine(none).options);
  const std::string_view both[] = {"--verify", "a.tsreplay", "--record", "out"};
  EXPECT_FALSE(sim::ParseSimCommandLine(both).options);
  const std::string_view record[] = {"--record", "out/"};
  const sim::SimParse r = sim::ParseSimCommandLine(record);
  ASSERT_TRUE(r.options) << r.error;
  EXPECT_EQ(r.options->record, "out/");
}

}  // namespace
