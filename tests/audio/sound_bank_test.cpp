// The synthesised sound bank: every clip the game asks for exists as audible, finite PCM of a
// length that suits its use.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "audio/sound_bank.h"
#include "engine/world.h"

namespace {

// One row of the table: the resource path to load and the length it may have in seconds, both
// bounds included. The path also becomes the suffix of the test's name.
struct ClipCase {
  const char* path;
  float minSeconds;
  float maxSeconds;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// ClipCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.path; }

class SoundBankTest : public ::testing::TestWithParam<ClipCase> {};

}  // namespace

TEST_P(SoundBankTest, IsAudibleFiniteAndOfASensibleLength) {
  const ClipCase& c = GetParam();
  const auto& paths = content::SoundPaths();
  EXPECT_NE(std::find(paths.begin(), paths.end(), c.path), paths.end()) << "not listed";

  // Through the resources, as the game loads it.
  engine::World world;
  content::RegisterSounds(world);
  const auto clip = world.resources().Load<engine::AudioClip>(c.path);
  ASSERT_NE(clip, nullptr);
  // Compares the two pointers, not the samples: an equal copy made a second time would fail here.
  EXPECT_EQ(clip, content::SynthesiseClip(c.path));  // made once, shared
  // For "Sound/Click" find gives 5, so substr(6) leaves "Click" as the expected name.
  EXPECT_EQ(clip->name(), std::string(c.path).substr(std::string(c.path).find('/') + 1));

  EXPECT_GE(clip->length(), c.minSeconds);
  EXPECT_LE(clip->length(), c.maxSeconds);
  const auto samples = clip->floatSamples();
  // Has to stop the test, since the mean below divides by the sample count.
  ASSERT_FALSE(samples.empty());
  double energy = 0;
  float peak = 0;
  size_t bad = 0;
  for (float s : samples) {
    // Counted and left out of the sums: a single NaN would turn the energy into NaN and hide what
    // the other samples hold.
    if (!std::isfinite(s)) {
      ++bad;
      continue;
    }
    peak = std::max(peak, std::abs(s));
    energy += static_cast<double>(s) * s;
  }
  EXPECT_EQ(bad, 0u) << "NaN or infinite samples";
  EXPECT_LE(peak, 1.0f);
  EXPECT_GE(peak, 0.2f) << "too quiet to hear";
  // Root mean square over the whole clip, which the peak check cannot replace: one sample of 0.2
  // among 44100 zeros passes the peak but gives about 0.00095 here.
  EXPECT_GT(std::sqrt(energy / static_cast<double>(samples.size())), 0.005) << "next to silent";
}

INSTANTIATE_TEST_SUITE_P(EveryClipTheGameNames, SoundBankTest,
                         ::testing::Values(ClipCase{"Music/LoadTheme", 10, 60}, ClipCase{"Music/MenuTheme", 10, 60},
                                           ClipCase{"Music/GameTheme", 10, 60}, ClipCase{"Sound/Click", 0.02f, 0.3f},
                                           ClipCase{"Sound/Tick", 0.02f, 0.2f}, ClipCase{"Sound/Shot", 0.3f, 2},
                                           ClipCase{"Sound/BulletFly", 0.5f, 3}, ClipCase{"Sound/Hit", 0.2f, 2},
                                           ClipCase{"Sound/Bullseye", 0.2f, 2.5f}, ClipCase{"Sound/Miss", 0.2f, 1.5f},
                                           ClipCase{"Sound/Reload", 0.2f, 1.5f}, ClipCase{"Sound/Zoom", 0.05f, 1},
                                           ClipCase{"Sound/ReelSpin", 0.5f, 4}, ClipCase{"Sound/ReelStop", 0.1f, 1},
                                           ClipCase{"Sound/BoostWin", 0.3f, 3}, ClipCase{"Sound/Warning", 0.1f, 1.5f},
                                           ClipCase{"Sound/TimeUp", 0.3f, 3}, ClipCase{"Sound/LevelComplete", 0.5f, 4},
                                           ClipCase{"Sound/Collect", 0.2f, 2}, ClipCase{"Sound/Swoosh", 0.1f, 1},
                                           ClipCase{"Sound/Wind", 1, 10}, ClipCase{"Sound/Birds", 0.5f, 5}),
                         [](const ::testing::TestParamInfo<ClipCase>& clip) {
                           std::string name = clip.param.path;
                           // A slash is not allowed in a test name, so "Music/LoadTheme" becomes
                           // "Music_LoadTheme". A path listed twice would give two equal names,
                           // which GoogleTest refuses.
                           std::replace(name.begin(), name.end(), '/', '_');
                           return name;
                         });
