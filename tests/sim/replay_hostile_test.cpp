// Replay files made hostile on purpose, from a real recorded match: each is refused with the
// sentence that says what no recording can hold, before anything of it is played; the ones that
// read (an edited score) never verify. The same files start the fuzz targets (fuzz/).
#include <gtest/gtest.h>

#include <optional>

#include "engine/log.h"
#include "engine/replay.h"
#include "progression/saved_values.h"
#include "scenes/shell_scenes.h"
#include "sim/match.h"
#include "sim/options.h"
#include "support/crafted_replays.h"
#include "tournament_local/local_service.h"
#include "tournament_local/replay_player.h"

namespace {

class HostileReplayTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    engine::Log::SetEcho(false);
    sim::SimOptions options;
    options.level = 12;
    options.tournamentSeed = 7;
    options.boosters = sim::BoosterUse::All;
    sim::Simulator simulator(options);
    simulator.service().recorder().onReplay = [](const engine::Replay& r, const tournament_local::MatchResult&) {
      real_ = r;
    };
    ASSERT_TRUE(simulator.PlayMatch().finished);
    engine::Log::SetEcho(true);
  }
  void SetUp() override {
    ASSERT_TRUE(real_) << "no match was recorded";
    engine::Log::SetEcho(false);
  }
  void TearDown() override { engine::Log::SetEcho(true); }

  static engine::ReplayRead Decode(const std::vector<uint8_t>& bytes) {
    return engine::DecodeReplay(bytes, content::SavedValueProblem);
  }

  static inline std::optional<engine::Replay> real_;
};

TEST_F(HostileReplayTest, EachCraftedFileIsRefusedWithItsReasonOrNeverVerifies) {
  for (const crafted::Crafted& c : crafted::CraftedReplays(*real_)) {
    SCOPED_TRACE(c.name);
    const engine::ReplayRead read = Decode(c.bytes);
    EXPECT_EQ(read.error, c.error) << read.message;
    if (c.error != engine::ReplayError::None) {
      EXPECT_FALSE(read.replay);
      EXPECT_NE(read.message.find(c.message), std::string::npos) << read.message;
      // One sentence: no line breaks, and no second one run on.
      EXPECT_EQ(read.message.find('\n'), std::string::npos) << read.message;
      EXPECT_EQ(read.message.find(". "), std::string::npos) << read.message;
      continue;
    }
    ASSERT_TRUE(read.replay) << read.message;
    const tournament_local::ReplayVerdict v =
        tournament_local::VerifyReplay(*read.replay, sim::RegisterSimScenes, content::kBootScene);
    EXPECT_EQ(v.verified, c.verifies) << v.Describe();
  }
}

TEST_F(HostileReplayTest, MoreFramesThanAMatchKeepsAreRefusedBeforeTheyAreRead) {
  const crafted::Crafted c = crafted::TooManyFrames(*real_);
  const engine::ReplayRead read = Decode(c.bytes);
  EXPECT_EQ(read.error, c.error) << read.message;
  EXPECT_NE(read.message.find(c.message), std::string::npos) << read.message;
}

// What the recorder keeps is what the decoder takes: a real recording is never refused.
TEST_F(HostileReplayTest, EverySavedValueOfARealRecordingIsOneTheGameGives) {
  for (const auto& [key, value] : real_->header.saved)
    EXPECT_EQ(content::SavedValueProblem(key, value), "") << key << " = " << value;
  const engine::ReplayRead read = Decode(engine::EncodeReplay(*real_));
  EXPECT_TRUE(read.replay) << read.message;
}

}  // namespace
