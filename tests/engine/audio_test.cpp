// Audio clips, sources and the recording backend.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/log.h"
#include "engine/world.h"

using engine::AudioClip;
using engine::AudioSource;
using engine::AudioSystem;
using engine::GameObject;
using engine::PlayRecord;
using engine::RecordingAudioBackend;
using engine::World;

namespace {

// Absolute tolerance for volumes and seconds. The checks that wrap a sum of many 0.1 s steps
// around a loop use the looser 1e-4f instead.
constexpr float kTol = 1e-5f;
constexpr int kRate = 1000;  // frames per second: lengths in ms are exact

/// A silent mono clip of the given length.
std::shared_ptr<AudioClip> Clip(std::string name, float seconds) {
  // Rounded, not truncated: a product such as 0.45f * 1000 may fall just under 450, and a cast
  // alone would then drop a frame and shorten the clip.
  const auto frames = static_cast<size_t>(std::lround(seconds * kRate));
  return std::make_shared<AudioClip>(std::move(name), kRate, 1, std::vector<float>(frames, 0.0f));
}

/// A world with one speaker object and its source (playOnAwake off, so tests decide when it plays).
class AudioTest : public ::testing::Test {
 protected:
  // The echo switch is global to the log, so TearDown has to turn it back on for tests outside
  // this fixture. Clearing playOnAwake after AddComponent is early enough because the source has
  // no clip yet; from then on, enabling the source or its object starts nothing by itself.
  void SetUp() override {
    engine::Log::SetEcho(false);
    speaker = world.CreateObject("Speaker");
    source = speaker->AddComponent<AudioSource>();
    source->playOnAwake = false;
  }
  void TearDown() override { engine::Log::SetEcho(true); }

  AudioSystem& audio() { return world.service<AudioSystem>(); }
  // Looks the backend up anew on each call, so after SetBackend it refers to the new one. It
  // dereferences recording() unchecked and therefore needs a recording backend to be installed.
  RecordingAudioBackend& rec() { return *audio().recording(); }
  void Steps(int count, double dt) {
    for (int i = 0; i < count; ++i) world.Step(dt);
  }

  // The two pointers below are borrowed from this world; a test that destroys the object or the
  // component must not use them afterwards.
  World world;
  GameObject* speaker = nullptr;
  AudioSource* source = nullptr;
};

}  // namespace

// Frames are samples divided by channels, and length is frames divided by rate: 44100 stereo
// samples make 22050 frames, which last 1 s at 22050 Hz. Five stereo samples hold two whole
// frames, so at 10 Hz the length is 0.2 s and the fifth sample does not count. A zero rate or
// channel count gives an empty clip instead of a division by zero.
TEST(AudioClip, LengthComesFromFramesAndSampleRate) {
  struct Case {
    const char* what;
    std::shared_ptr<AudioClip> clip;
    size_t frames;
    float length;
  };
  // This test does not use the fixture, so it silences and restores the echo itself. The clips
  // with bad parameters are built while the table is, hence before the table.
  engine::Log::SetEcho(false);
  const Case cases[] = {
      {"mono float", std::make_shared<AudioClip>("a", 8000, 1, std::vector<float>(4000)), 4000, 0.5f},
      {"stereo int16", std::make_shared<AudioClip>("b", 22050, 2, std::vector<int16_t>(44100)), 22050, 1.0f},
      {"partial frame ignored", std::make_shared<AudioClip>("c", 10, 2, std::vector<float>(5)), 2, 0.2f},
      {"empty", std::make_shared<AudioClip>("d", 44100, 1, std::vector<float>{}), 0, 0.0f},
      {"bad rate leaves it empty", std::make_shared<AudioClip>("e", 0, 1, std::vector<float>(100)), 0, 0.0f},
      {"bad channels leave it empty", std::make_shared<AudioClip>("f", 100, 0, std::vector<int16_t>(100)), 0, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.clip->frames(), c.frames);
    EXPECT_NEAR(c.clip->length(), c.length, kTol);
  }
  // Messages stay searchable with the echo off, and the error names the clip whose rate was
  // rejected.
  EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Error, "'e'"));
  engine::Log::SetEcho(true);
}

TEST(AudioClip, SamplesConvertBetweenFormats) {
  const AudioClip floats("f", 100, 2, std::vector<float>{0.0f, 1.0f, -1.0f, 0.5f, 2.0f, -3.0f});
  EXPECT_EQ(floats.format(), engine::SampleFormat::Float32);
  // Floats are clamped to -1..1 and scaled by 32767, so 0.5 becomes 16383.5 and rounds to 16384,
  // while 2.0 and -3.0 end at the limits. -1.0 gives -32767, not -32768.
  EXPECT_EQ(floats.ToInt16(), (std::vector<int16_t>{0, 32767, -32767, 16384, 32767, -32767}));  // clamped
  // Arguments are frame, then channel: frame 1, channel 1 of interleaved stereo is the sample at
  // index 3. Six samples make three frames, so frame 3 below is the first one out of range and
  // reads as silence.
  EXPECT_FLOAT_EQ(floats.Sample(1, 1), 0.5f);
  EXPECT_FLOAT_EQ(floats.Sample(3, 0), 0.0f);  // past the end

  const AudioClip ints("i", 100, 1, std::vector<int16_t>{-32768, 16384});
  // An int16 clip keeps its own format and holds no float copy. Sample() divides by 32768, which
  // maps -32768 to exactly -1 and 16384 to 0.5, and ToInt16() gives the stored values back
  // unscaled, so -32768 survives.
  EXPECT_TRUE(ints.floatSamples().empty());
  EXPECT_FLOAT_EQ(ints.Sample(0, 0), -1.0f);
  EXPECT_FLOAT_EQ(ints.Sample(1, 0), 0.5f);
  EXPECT_EQ(ints.ToInt16(), (std::vector<int16_t>{-32768, 16384}));
}

// Each case gets a fresh world, performs one action and compares the single resulting record with
// the wanted one. The frame and stopped fields are the same for all cases, so they are checked
// against constants and left out of the table.
TEST(AudioSource, PlaysAreRecordedWithWhatStartedThem) {
  struct Case {
    const char* what;
    std::function<void(World&, AudioSource&)> act;
    PlayRecord want;
  };
  const Case cases[] = {
      {"play a clip loaded by path",
       [](World& w, AudioSource& s) {
         // The record is expected to carry the clip's own name, Shot, and not the resource path it
         // was loaded by.
         w.resources().Add<AudioClip>("Sound/Shot", Clip("Shot", 0.5f));
         s.clip = w.resources().Load<AudioClip>("Sound/Shot");
         s.SetVolume(0.5f);
         s.Play();
       },
       {.clipName = "Shot", .sourceName = "Speaker", .volume = 0.5f, .loop = false, .oneShot = false}},
      {"looping play",
       [](World&, AudioSource& s) {
         s.clip = Clip("Music", 2);
         s.loop = true;
         s.Play();
       },
       {.clipName = "Music", .sourceName = "Speaker", .volume = 1, .loop = true, .oneShot = false}},
      {"one-shot scales the source volume",
       [](World&, AudioSource& s) {
         s.SetVolume(0.8f);
         // The scale argument multiplies the source's volume: 0.8 * 0.5 = 0.4.
         s.PlayOneShot(Clip("Hit", 0.2f), 0.5f);
       },
       {.clipName = "Hit", .sourceName = "Speaker", .volume = 0.4f, .loop = false, .oneShot = true}},
      {"muted play starts silent",
       [](World&, AudioSource& s) {
         s.clip = Clip("Tick", 0.1f);
         s.SetMute(true);
         s.Play();
       },
       {.clipName = "Tick", .sourceName = "Speaker", .volume = 0, .loop = false, .oneShot = false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World w;
    GameObject* go = w.CreateObject("Speaker");
    auto* s = go->AddComponent<AudioSource>();
    s->playOnAwake = false;
    // Two steps before the action make the expected frame stamp 2, so a record that left its frame
    // at zero would fail.
    w.Step(0.1);
    w.Step(0.1);
    c.act(w, *s);
    RecordingAudioBackend& r = *w.service<AudioSystem>().recording();
    // Fatal on purpose: the lines below index the first record, which must exist.
    ASSERT_EQ(r.plays.size(), 1u);
    const PlayRecord& got = r.plays[0];
    EXPECT_EQ(got.clipName, c.want.clipName);
    EXPECT_EQ(got.sourceName, c.want.sourceName);
    EXPECT_NEAR(got.volume, c.want.volume, kTol);
    EXPECT_EQ(got.loop, c.want.loop);
    EXPECT_EQ(got.oneShot, c.want.oneShot);
    EXPECT_EQ(got.frame, 2u);
    EXPECT_FALSE(got.stopped);
  }
}

TEST_F(AudioTest, PlayOnAwakeStartsTheClipWhenEnabledAndNotWithoutOne) {
  GameObject* music = world.CreateObject("Music");
  {
    engine::BuildScope build(world);  // fields set before the creation hooks, as scenes do
    // The hooks wait for the end of the scope, so the source wakes with its clip already assigned.
    // Without the scope it would wake inside AddComponent with no clip and play nothing, as the
    // Silent object below does.
    music->AddComponent<AudioSource>()->clip = Clip("Theme", 3);
  }
  world.CreateObject("Silent")->AddComponent<AudioSource>();  // plays on awake, but has no clip
  ASSERT_EQ(rec().plays.size(), 1u);
  EXPECT_EQ(rec().plays[0].clipName, "Theme");
  EXPECT_TRUE(music->GetComponent<AudioSource>()->isPlaying());

  // Deactivating stops the first voice, and activating starts a second one instead of resuming it.
  // That gives two Theme records, the first marked as stopped.
  music->SetActive(false);
  music->SetActive(true);  // every enable plays again
  EXPECT_EQ(rec().CountPlays("Theme"), 2);
  EXPECT_TRUE(rec().plays[0].stopped);
}

TEST_F(AudioTest, PlayRestartsStopEndsTheClipAndEveryOneShot) {
  source->clip = Clip("Loop", 1);
  source->loop = true;
  // Moves the world to frame 1 before anything plays. The next step makes it frame 2, where the
  // restart happens, and the one after that frame 3, where Stop() is called; the stopFrame checks
  // rely on this count.
  world.Step(0.1);
  source->Play();
  source->PlayOneShot(Clip("Shot", 5));
  world.Step(0.25);
  EXPECT_NEAR(source->time(), 0.25f, kTol);

  source->Play();  // restart: a new voice from 0, the one-shot goes on
  EXPECT_EQ(rec().CountPlays("Loop"), 2);
  EXPECT_TRUE(rec().plays[0].stopped);
  EXPECT_EQ(rec().plays[0].stopFrame, 2u);
  EXPECT_NEAR(source->time(), 0.0f, kTol);
  EXPECT_EQ(source->oneShotCount(), 1);

  world.Step(0.1);
  // Unlike a restart through Play(), Stop() also ends one-shots. The shot is 5 s long and has run
  // for 0.35 s, so its end at frame 3 can't come from its length.
  source->Stop();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(source->oneShotCount(), 0);
  EXPECT_TRUE(rec().Active().empty());
  EXPECT_EQ(rec().LastPlay("Shot")->stopFrame, 3u);
  EXPECT_EQ(audio().voiceCount(), 0u);
}

TEST_F(AudioTest, ClipsStopPlayingAfterTheirLengthOfRealTimeWhateverTheTimeScale) {
  // 0.45 s of clip against 0.1 s frames: playing after 4 frames, over after the 5th.
  for (float scale : {0.0f, 0.001f, 1.0f, 3.0f}) {
    SCOPED_TRACE(scale);
    World w;
    // Voices must advance by the dt given to Step, not by scaled time: at scale 0 scaled time
    // stands still, and at 3 the line would be over after two steps.
    w.SetTimeScale(scale);
    auto* s = w.CreateObject("Speaker")->AddComponent<AudioSource>();
    // Assigned after the source has already woken without a clip, so the default playOnAwake adds
    // no extra record and the explicit Play() is the first.
    s->clip = Clip("Line", 0.45f);
    s->Play();
    // 0.3 s is used up by three 0.1 s steps, so this voice must end in frame 3 while the longer
    // line plays on.
    s->PlayOneShot(Clip("Blip", 0.3f));
    RecordingAudioBackend& r = *w.service<AudioSystem>().recording();
    ASSERT_TRUE(s->isPlaying());
    for (int i = 0; i < 4; ++i) w.Step(0.1);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.4f, kTol);
    EXPECT_EQ(s->oneShotCount(), 0);
    EXPECT_EQ(r.LastPlay("Blip")->stopFrame, 3u);  // the mixer hears of the end in the frame it happens
    w.Step(0.1);
    EXPECT_FALSE(s->isPlaying());
    // A clip that runs out resets its time to 0 instead of staying at its length.
    EXPECT_NEAR(s->time(), 0.0f, kTol);
    EXPECT_TRUE(r.LastPlay("Line")->stopped);
    EXPECT_EQ(r.LastPlay("Line")->stopFrame, 5u);
  }
}

TEST_F(AudioTest, LoopingClipsPlayOnAndWrapTheirTime) {
  source->clip = Clip("Ambience", 0.5f);
  source->loop = true;
  source->Play();
  // 0.7 s into a 0.5 s loop leaves a position of 0.2 s. The single Ambience record shows that
  // wrapping does not start a new voice.
  Steps(7, 0.1);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_NEAR(source->time(), 0.2f, 1e-4f);
  EXPECT_EQ(rec().CountPlays("Ambience"), 1);  // one voice, looped by the mixer
}

TEST_F(AudioTest, VolumeAndMuteChangesReachThePlayingVoices) {
  source->clip = Clip("Music", 10);
  source->SetVolume(0.5f);
  source->Play();
  source->PlayOneShot(Clip("Shot", 10), 0.5f);
  // Voice ids are kept so that the loop can find the same two records again after each change.
  const engine::VoiceId music = rec().LastPlay("Music")->voice;
  const engine::VoiceId shot = rec().LastPlay("Shot")->voice;
  struct Case {
    const char* what;
    std::function<void()> act;
    float musicVolume, shotVolume;
  };
  // The cases build on one another and must run in this order: the unmute expects the 0.6 set
  // while muted, and the master case expects it still. A voice's volume is source volume times
  // one-shot scale times master volume, so with master 0.5 the music gets 0.6 * 0.5 = 0.3 and the
  // shot 0.6 * 0.5 * 0.5 = 0.15.
  const Case cases[] = {
      {"volume", [&] { source->SetVolume(0.25f); }, 0.25f, 0.125f},
      {"volume above 1 is clamped", [&] { source->SetVolume(3); }, 1, 0.5f},
      {"mute silences every voice", [&] { source->SetMute(true); }, 0, 0},
      {"volume while muted stays silent", [&] { source->SetVolume(0.6f); }, 0, 0},
      {"unmute brings the latest volume", [&] { source->SetMute(false); }, 0.6f, 0.3f},
      {"master volume multiplies", [&] { audio().SetMasterVolume(0.5f); }, 0.3f, 0.15f},
      {"negative volume is clamped", [&] { source->SetVolume(-1); }, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.act();
    // Volumes are read after a step, so a change has until the next frame to reach the backend.
    // Both clips last 10 s and outlive the seven steps.
    world.Step(0.1);
    EXPECT_NEAR(rec().Find(music)->currentVolume, c.musicVolume, kTol);
    EXPECT_NEAR(rec().Find(shot)->currentVolume, c.shotVolume, kTol);
  }
  // The getter returns the clamped value, not the -1 that was passed in.
  EXPECT_FLOAT_EQ(source->volume(), 0.0f);
  EXPECT_TRUE(source->isPlaying());  // a silent voice still plays
}

TEST_F(AudioTest, DisablingDeactivatingOrDestroyingTheSourceStopsItsVoices) {
  struct Case {
    const char* what;
    std::function<void(World&, GameObject& parent, GameObject& speakerObject, AudioSource&)> act;
  };
  const Case cases[] = {
      {"deactivate object", [](World&, GameObject&, GameObject& go, AudioSource&) { go.SetActive(false); }},
      {"deactivate parent", [](World&, GameObject& parent, GameObject&, AudioSource&) { parent.SetActive(false); }},
      {"disable source", [](World&, GameObject&, GameObject&, AudioSource& s) { s.SetEnabled(false); }},
      {"destroy object", [](World& w, GameObject&, GameObject& go, AudioSource&) { w.Destroy(&go); }},
      {"destroy source", [](World& w, GameObject&, GameObject&, AudioSource& s) { w.Destroy(&s); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World w;
    GameObject* parent = w.CreateObject("Rig");
    GameObject* go = w.CreateObject("Speaker", &parent->transform());
    auto* s = go->AddComponent<AudioSource>();
    s->clip = Clip("Breath", 5);
    // A loop and a 5 s one-shot can't run out within the two 0.1 s steps, so silence at the end
    // must come from the action.
    s->loop = true;
    s->Play();
    s->PlayOneShot(Clip("Load", 5));
    w.Step(0.1);
    // The destroy cases may leave go or s dangling, so nothing below touches them. The extra step
    // lets removal that waits for the frame to finish take effect before the voices are counted.
    c.act(w, *parent, *go, *s);
    w.Step(0.1);
    const RecordingAudioBackend& r = *w.service<AudioSystem>().recording();
    EXPECT_TRUE(r.Active().empty());
    EXPECT_EQ(w.service<AudioSystem>().voiceCount(), 0u);
  }
}

TEST_F(AudioTest, PlayOnADisabledSourceIsIgnored) {
  source->clip = Clip("Shot", 1);
  source->SetEnabled(false);
  source->Play();
  source->PlayOneShot(Clip("Hit", 1));
  // Swaps the reason for being inactive: the component is enabled again but its object is not, and
  // Play() must still do nothing.
  speaker->SetActive(false);
  source->SetEnabled(true);
  source->Play();
  EXPECT_TRUE(rec().plays.empty());
  EXPECT_FALSE(source->isPlaying());
  // An ignored one-shot leaves a warning that names both the call and the object.
  EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Warning, "AudioSource.PlayOneShot on 'Speaker'"));
}

TEST_F(AudioTest, PauseHoldsTheClipAndItsOneShots) {
  source->clip = Clip("Music", 1);
  source->Play();
  source->PlayOneShot(Clip("Hit", 0.5f));
  Steps(3, 0.1);
  source->Pause();
  Steps(10, 0.1);  // longer than either clip
  // A paused source reports not playing, unlike one held by the master pause. Its time stays at
  // the 0.3 s played so far, although ten more steps have gone by.
  EXPECT_FALSE(source->isPlaying());
  EXPECT_TRUE(source->isPaused());
  EXPECT_NEAR(source->time(), 0.3f, kTol);
  EXPECT_EQ(source->oneShotCount(), 1);
  EXPECT_TRUE(rec().plays[0].paused);
  EXPECT_TRUE(rec().plays[1].paused);

  source->UnPause();
  Steps(2, 0.1);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_NEAR(source->time(), 0.5f, kTol);
  EXPECT_EQ(source->oneShotCount(), 0);  // 0.3 + 0.2 s: the one-shot's 0.5 s are over
  EXPECT_FALSE(rec().plays[0].paused);
}

TEST_F(AudioTest, MasterPauseHoldsEveryVoiceButSourcesStillReportPlaying) {
  source->clip = Clip("Music", 1);
  source->Play();
  world.Step(0.2);
  audio().SetPaused(true);
  source->PlayOneShot(Clip("Click", 0.1f));  // started while paused: held at once
  Steps(5, 0.2);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_NEAR(source->time(), 0.2f, kTol);
  EXPECT_EQ(source->oneShotCount(), 1);
  EXPECT_TRUE(rec().plays[0].paused && rec().plays[1].paused);

  audio().SetPaused(false);
  // The held time is not caught up: the music goes from 0.2 to 0.4 s, and the 0.1 s click, which
  // had not advanced at all, ends within this step.
  world.Step(0.2);
  EXPECT_NEAR(source->time(), 0.4f, kTol);
  EXPECT_EQ(source->oneShotCount(), 0);
}

TEST_F(AudioTest, ABackendThatLostAVoiceEndsItEarly) {
  struct LosingBackend : RecordingAudioBackend {
    // Answering false tells the audio system that the mixer no longer has the voice. The initial 0
    // must match no voice in use, which the first isPlaying() check below confirms.
    std::optional<bool> IsPlaying(engine::VoiceId voice) const override { return voice != lost; }
    engine::VoiceId lost = 0;
  };
  auto owned = std::make_unique<LosingBackend>();
  // Taken before the move, since ownership passes to the audio system while the test still has to
  // change lost.
  LosingBackend* backend = owned.get();
  audio().SetBackend(std::move(owned));
  source->clip = Clip("Music", 10);
  source->Play();
  world.Step(0.1);
  EXPECT_TRUE(source->isPlaying());
  backend->lost = backend->plays[0].voice;
  world.Step(0.1);
  EXPECT_FALSE(source->isPlaying());
  // The system also calls Stop on a voice the backend reported as gone, so the record is closed.
  EXPECT_TRUE(backend->plays[0].stopped);
}

TEST_F(AudioTest, ANewBackendTakesOverPlayingVoicesWhereTheyAre) {
  struct TracingBackend : RecordingAudioBackend {
    explicit TracingBackend(std::shared_ptr<std::vector<engine::VoiceId>> log) : stops(std::move(log)) {}
    void Stop(engine::VoiceId voice) override {
      stops->push_back(voice);
      RecordingAudioBackend::Stop(voice);
    }
    // Shared with the test, so the log stays readable after the backend that wrote it has been
    // replaced.
    std::shared_ptr<std::vector<engine::VoiceId>> stops;
  };
  auto stops = std::make_shared<std::vector<engine::VoiceId>>();
  audio().SetBackend(std::make_unique<TracingBackend>(stops));
  source->clip = Clip("Music", 1);
  source->loop = true;
  source->SetVolume(0.5f);
  source->Play();
  const engine::VoiceId voice = rec().plays.at(0).voice;
  Steps(13, 0.1);  // 1.3 s into a 1 s loop
  auto next = std::make_unique<RecordingAudioBackend>();
  RecordingAudioBackend* fresh = next.get();
  audio().SetBackend(std::move(next));

  // The old backend is told to stop its voice exactly once, and the new one starts it under the
  // same id, so ids held by callers stay valid across the swap.
  EXPECT_EQ(*stops, (std::vector<engine::VoiceId>{voice}));
  ASSERT_EQ(fresh->plays.size(), 1u);
  EXPECT_EQ(fresh->plays[0].voice, voice);
  EXPECT_EQ(fresh->plays[0].clipName, "Music");
  // 1.3 s into a 1 s loop resumes at 0.3 s. The new record is stamped with frame 13, the moment of
  // the swap, not with the frame of the original Play().
  EXPECT_NEAR(fresh->plays[0].offset, 0.3f, 1e-4f);
  EXPECT_NEAR(fresh->plays[0].volume, 0.5f, kTol);
  EXPECT_TRUE(fresh->plays[0].loop);
  EXPECT_EQ(fresh->plays[0].frame, 13u);
  EXPECT_EQ(audio().recording(), fresh);
  EXPECT_TRUE(source->isPlaying());
}
