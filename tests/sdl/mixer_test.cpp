// Sound through SDL2_mixer on the dummy audio driver: what the mixer outputs is measured after
// mixing, so volume and mute are checked on the actual samples. Clips hold a constant level, which
// survives resampling and makes a mix of two voices their sum whatever their phase.
#include <gtest/gtest.h>

#include <SDL2/SDL_mixer.h>

#include <atomic>
#include <cmath>

#include "engine/audio.h"
#include "sdl_fixture.h"

namespace sdltest {
namespace {

std::atomic<int> g_mixes{0};
std::atomic<float> g_level{0};

// Runs on the audio thread after every mix: the mean magnitude of that buffer, 0..1.
void MeasureLevel(void*, Uint8* stream, int length) {
  double sum = 0;
  const auto* samples = reinterpret_cast<const int16_t*>(stream);
  const int count = length / 2;
  for (int i = 0; i < count; ++i) sum += std::abs(static_cast<int>(samples[i]));
  g_level = count > 0 ? static_cast<float>(sum / count / 32767.0) : 0.0f;
  ++g_mixes;
}

struct ClipCase {
  const char* name;
  int rate;
  int channels;
  bool asFloat;
};

/// One second at a constant level.
std::shared_ptr<engine::AudioClip> Level(const ClipCase& c, float level = 0.5f) {
  std::vector<float> wave(static_cast<size_t>(c.rate) * static_cast<size_t>(c.channels), level);
  if (c.asFloat) return std::make_shared<engine::AudioClip>(c.name, c.rate, c.channels, std::move(wave));
  std::vector<int16_t> pcm;
  for (float s : wave) pcm.push_back(static_cast<int16_t>(std::lround(s * 32767)));
  return std::make_shared<engine::AudioClip>(c.name, c.rate, c.channels, std::move(pcm));
}

class MixerTest : public SdlTest, public ::testing::WithParamInterface<ClipCase> {
 protected:
  void SetUp() override {
    engine::Log::SetEcho(false);
    sdl::WindowOptions o = Small();
    o.audio = true;
    Start(o);
    ASSERT_TRUE(platform->audioOpen()) << "the dummy audio driver should open";
    Mix_SetPostMix(MeasureLevel, nullptr);
  }
  void TearDown() override {
    Mix_SetPostMix(nullptr, nullptr);
    SdlTest::TearDown();
  }

  /// Steps a frame, then lets the mixer run a few buffers; returns the level of the latest one.
  float Listen() {
    platform->Frame(1.0 / 60.0);
    const int start = g_mixes;
    const Uint32 deadline = SDL_GetTicks() + 3000;
    while (g_mixes < start + 3 && SDL_GetTicks() < deadline) SDL_Delay(5);
    EXPECT_GE(g_mixes, start + 3) << "the mixer stopped mixing";
    return g_level.load();
  }
};

TEST_P(MixerTest, SourcePlaysItsClipAndVolumeAndMuteReachTheOutput) {
  auto* source = world.CreateObject("Speaker")->AddComponent<engine::AudioSource>();
  source->playOnAwake = false;
  source->loop = true;
  source->clip = Level(GetParam());
  EXPECT_NEAR(Listen(), 0, 1e-4f) << "silence before playing";

  source->Play();
  EXPECT_NEAR(Listen(), 0.5f, 0.02f);
  EXPECT_TRUE(source->isPlaying());

  source->SetVolume(0.5f);
  EXPECT_NEAR(Listen(), 0.25f, 0.02f);
  source->SetMute(true);
  EXPECT_NEAR(Listen(), 0, 1e-4f);
  source->SetMute(false);
  EXPECT_NEAR(Listen(), 0.25f, 0.02f);

  source->Stop();
  EXPECT_NEAR(Listen(), 0, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Formats, MixerTest,
                         ::testing::Values(ClipCase{"Int16Stereo44k", 44100, 2, false},
                                           ClipCase{"FloatMono22k", 22050, 1, true},
                                           ClipCase{"FloatStereo48k", 48000, 2, true}),
                         [](const auto& test) { return std::string(test.param.name); });

using MixerPlayTest = MixerTest;

TEST_F(MixerPlayTest, OneShotsMixOverTheClipAndEndWithIt) {
  auto* source = world.CreateObject("Speaker")->AddComponent<engine::AudioSource>();
  source->playOnAwake = false;
  source->loop = true;
  source->clip = Level({"Loop", 44100, 2, false});
  source->Play();
  source->PlayOneShot(Level({"Shot", 44100, 2, false}), 0.5f);
  EXPECT_NEAR(Listen(), 0.75f, 0.02f) << "0.5 from the clip plus 0.25 from the one-shot";
  EXPECT_EQ(source->oneShotCount(), 1);
  source->Stop();
  EXPECT_NEAR(Listen(), 0, 1e-4f);
}

TEST_F(MixerPlayTest, VoicesMoveBackToARecordingBackendWhenThePlatformCloses) {
  auto* source = world.CreateObject("Speaker")->AddComponent<engine::AudioSource>();
  source->playOnAwake = false;
  source->loop = true;
  source->clip = Level({"Loop", 44100, 1, true});
  source->Play();
  Listen();
  Mix_SetPostMix(nullptr, nullptr);
  platform.reset();
  engine::AudioSystem& audio = world.service<engine::AudioSystem>();
  ASSERT_NE(audio.recording(), nullptr);
  EXPECT_EQ(audio.recording()->Active().size(), 1u);
  EXPECT_TRUE(source->isPlaying());
}

}  // namespace
}  // namespace sdltest
