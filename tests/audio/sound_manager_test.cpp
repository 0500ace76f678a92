// The sound manager: start-up settings and volumes, the channel rules of the switches, ambience,
// the music cross-fade, haptics and the translation pass.
#include <gtest/gtest.h>

#include "app/save_manager.h"
#include "audio/random_sounds_controller.h"
#include "audio/settings_switch.h"
#include "audio/sound_manager.h"
#include "engine/audio.h"
#include "engine/haptics.h"
#include "engine/log.h"
#include "engine/store.h"
#include "engine/ui.h"
#include "engine/world.h"

using engine::World;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// A constant 0.1 at 1000 samples a second, so 0.05 s gives 50 samples. The default of 30 s
// outlasts the fades below, so a theme does not run out in the middle of one.
std::shared_ptr<engine::AudioClip> Tone(const std::string& name, float seconds = 30) {
  return std::make_shared<engine::AudioClip>(name, 1000, 1,
                                             std::vector<float>(static_cast<size_t>(seconds * 1000), 0.1f));
}

// Each test has a World of its own, with its own store, resources and recorded plays. Values a
// test wants the manager to start with must go into the store before Start.
struct SoundTest : ::testing::Test {
  World world;

  // GameStarted is static, so a callback set by one test would still answer in the next.
  void TearDown() override { RandomSoundsController::GameStarted = nullptr; }

  /// A scene holding the saved-values facade (first-run defaults) and a sound manager, started.
  SoundManager& Start(const std::function<void(World&)>& extra = {}) {
    // extra runs last, so what it adds is in the scene before the first frame. Tests use it for
    // objects that must be present when the manager starts.
    world.RegisterScene("Scene", [extra](World& w) {
      w.CreateObject("SaveManager")->AddComponent<SaveManager>();
      w.CreateObject("SoundManager")->AddComponent<SoundManager>();
      if (extra) extra(w);
    });
    world.LoadSceneNow("Scene");
    // One frame lets the start-up work happen, so callers can check its results as soon as Start
    // returns.
    world.Step(kFrame);
    return *SoundManager::Instance;
  }
  /// Start() with an ambience controller whose one short clip comes every [minDelay, maxDelay] s.
  void StartWithAmbience(float minDelay, float maxDelay) {
    Start([minDelay, maxDelay](World& w) {
      auto* random = w.CreateObject("Ambience")->AddComponent<RandomSoundsController>();
      // The fields are filled in while the scene is being built, ahead of the first frame.
      random->Sounds = {Tone("Bird", 0.05f)};
      random->MinSoundDelay = minDelay;
      random->MaxSoundDelay = maxDelay;
    });
  }
  // Steps whole frames until game time has moved by the given amount. The small tolerance stops
  // rounding from adding a frame. With the time scale at 0 game time stands still and the loop
  // would not end, so the pause test counts frames instead.
  void StepSeconds(double seconds) {
    const double end = world.time().time + seconds;
    while (world.time().time + 1e-9 < end) world.Step(kFrame);
  }
  engine::RecordingAudioBackend& played() { return *world.service<engine::AudioSystem>().recording(); }
  // Adds up the recorded plays whose source has this name. Muted plays are recorded too, so this
  // counts starts, not audible sounds.
  int PlaysOn(const std::string& source) {
    int n = 0;
    for (const auto& p : played().plays) n += p.sourceName == source;
    return n;
  }
  // Builds a switch with its slider. The component exists before its type is set, so anything it
  // read on being added belongs to the default type.
  SettingsSwitch* AddSwitch(SettingsSwitch::Action type) {
    engine::GameObject* go = engine::ui::CreateUIObject(world, "Switch");
    auto* slider = go->AddComponent<engine::ui::Slider>();
    auto* toggle = go->AddComponent<SettingsSwitch>();
    toggle->ControllingSlider = slider;
    toggle->SwitchType = type;
    toggle->SetEnabled(false);  // read the store now that the type is set
    toggle->SetEnabled(true);
    return toggle;
  }
};

}  // namespace

TEST_F(SoundTest, AfterAnyStartTheStoredVolumesAreFiftyAndSeventyFive) {
  world.store().SetInt("FirstPlay", 1);
  world.store().SetInt("Music", 1);
  world.store().SetInt("Sound", 1);
  world.store().SetInt("MusicVolume", 20);
  world.store().SetInt("SoundVolume", 90);
  SoundManager& sound = Start();
  // The stored 20 and 90 must be gone. The store holds percentages and the manager fractions, so
  // 50 becomes 0.5 and 75 becomes 0.75.
  EXPECT_EQ(SaveManager::Load("MusicVolume"), 50);
  EXPECT_EQ(SaveManager::Load("SoundVolume"), 75);
  EXPECT_FLOAT_EQ(sound.MusicVolume, 0.5f);
  EXPECT_FLOAT_EQ(sound.SoundVolume, 0.75f);
  EXPECT_FLOAT_EQ(sound.PlayerSource->volume(), 0.75f);
  EXPECT_FLOAT_EQ(sound.EnvironmentSource->volume(), 0.75f);
  EXPECT_FLOAT_EQ(sound.Environment2Source->volume(), 1.0f);  // not managed
}

TEST_F(SoundTest, TheStoredSwitchesAreAppliedAtStart) {
  // Marks the first run as done, so that the values below are taken as stored instead of being
  // replaced by first-run defaults.
  world.store().SetInt("FirstPlay", 1);
  world.store().SetInt("Music", 0);
  world.store().SetInt("Sound", 1);
  world.store().SetInt("Haptic", 0);
  SoundManager& sound = Start();
  EXPECT_FALSE(sound.Music);
  EXPECT_TRUE(sound.MusicSource->mute());
  EXPECT_TRUE(sound.Sound);
  EXPECT_FALSE(sound.Haptic);

  // A switch is on only when its stored value is exactly 1: anything else, 2 included, is off.
  world.store().SetInt("Sound", 2);
  // Reads the store again without reloading the scene, so the changed value reaches the running
  // manager.
  SoundManager::Initialization();
  EXPECT_FALSE(sound.Sound);
  EXPECT_TRUE(sound.PlayerSource->mute());
}

TEST_F(SoundTest, ASettingsSwitchReadsOnlyAStoredOneAsOnAndOneWithoutATypeUsesTheDefaultKey) {
  Start();
  world.store().SetInt("Haptic", 2);
  EXPECT_FALSE(AddSwitch(SettingsSwitch::Action::Haptic)->Activated);

  world.store().SetInt("Default", 1);
  SettingsSwitch* untyped = AddSwitch(SettingsSwitch::Action::None);
  EXPECT_TRUE(untyped->Activated);  // read from "Default", which no other setting shares
  // Writes 0 under "Default" alone. The checks below show the other keys untouched, with the odd 2
  // under "Haptic" still a 2.
  untyped->Switch();
  EXPECT_EQ(SaveManager::Load("Default"), 0);
  EXPECT_EQ(SaveManager::Load("Music"), 1);
  EXPECT_EQ(SaveManager::Load("Sound"), 1);
  EXPECT_EQ(SaveManager::Load("Haptic"), 2);
}

TEST_F(SoundTest, TheMusicSwitchMutesMusicAndStopsNewAmbienceWhileEffectsPlayOn) {
  // Equal bounds make the random delay a fixed 0.2 s. There is room for about five plays in 1.05
  // s, and asking for four leaves slack for whole frames.
  StartWithAmbience(0.2f, 0.2f);
  RandomSoundsController::GameStarted = [] { return true; };
  RandomSoundsController::Instance->StartPlaying();
  StepSeconds(1.05);
  EXPECT_GE(PlaysOn("Environment2Source"), 4);

  SettingsSwitch* music = AddSwitch(SettingsSwitch::Action::Music);
  ASSERT_TRUE(music->Activated);
  music->Switch();
  EXPECT_EQ(SaveManager::Load("Music"), 0);
  EXPECT_TRUE(SoundManager::Instance->MusicSource->mute());
  // Later plays are measured against this count over an equal 1.05 s, in which at least four came
  // before the switch.
  const int before = PlaysOn("Environment2Source");
  StepSeconds(1.05);
  EXPECT_EQ(PlaysOn("Environment2Source"), before);

  SoundManager::PlayEnvironmentSound(Tone("Shot", 0.1f));
  ASSERT_NE(played().LastPlay("Shot"), nullptr);
  // The recorded volume takes the mute into account, so a value above 0 means the effect channel
  // is still heard.
  EXPECT_GT(played().LastPlay("Shot")->volume, 0.0f);
}

TEST_F(SoundTest, TheSoundSwitchMutesEnvironmentAndPlayerButNotAmbience) {
  Start();
  SettingsSwitch* sound = AddSwitch(SettingsSwitch::Action::Sound);
  sound->Switch();
  SoundManager& manager = *SoundManager::Instance;
  EXPECT_FALSE(manager.Sound);
  EXPECT_TRUE(manager.EnvironmentSource->mute());
  EXPECT_TRUE(manager.PlayerSource->mute());
  EXPECT_FALSE(manager.Environment2Source->mute());

  SoundManager::PlayPlayerSound(Tone("Hit", 0.1f));
  SoundManager::PlayEnvironment2Sound(Tone("Wind", 0.1f));
  // A play on a muted channel is still recorded, at volume 0: muting silences it but does not
  // suppress it.
  EXPECT_FLOAT_EQ(played().LastPlay("Hit")->volume, 0.0f);
  EXPECT_GT(played().LastPlay("Wind")->volume, 0.0f);
}

TEST_F(SoundTest, AmbienceNeedsARunningMatchAndAnUnpausedClock) {
  StartWithAmbience(0.1f, 0.3f);
  // GameStarted is not set yet, so even a controller told to play must stay quiet.
  RandomSoundsController::Instance->StartPlaying();
  StepSeconds(1);
  EXPECT_EQ(PlaysOn("Environment2Source"), 0);  // no referee: no match

  RandomSoundsController::GameStarted = [] { return true; };
  world.SetTimeScale(0.25f);  // slow motion is not "exactly 1"
  // Counted in game time, so at a quarter speed this runs for about 960 frames, far more than the
  // longest delay of 0.3 s needs.
  StepSeconds(4);
  EXPECT_EQ(PlaysOn("Environment2Source"), 0);
  world.SetTimeScale(1);
  // With at most 0.3 s between sounds, one second of normal time must bring at least one.
  StepSeconds(1);
  EXPECT_GE(PlaysOn("Environment2Source"), 1);
}

TEST_F(SoundTest, VibrateReachesTheDeviceOnlyWhileHapticsAreOn) {
  Start();
  auto* device = world.service<engine::Haptics>().recording();
  SoundManager::HapticOn(false);
  SoundManager::Vibrate(20);
  EXPECT_TRUE(device->calls.empty());
  SoundManager::HapticOn(true);
  SoundManager::Vibrate(20);
  // A single pulse: the call made while haptics were off is dropped, not kept for later.
  EXPECT_EQ(device->Pulses(), (std::vector<int64_t>{20}));
}

TEST_F(SoundTest, WithoutASoundManagerEveryOperationDoesNothing) {
  // The saved values are still needed without a sound manager, as the last check reads one of
  // them.
  world.CreateObject("SaveManager")->AddComponent<SaveManager>();
  // Must hold even after tests that had a manager in their own worlds, so Instance may not outlive
  // its object.
  ASSERT_FALSE(SoundManager::Instance);
  SoundManager::PlayPlayerSound(Tone("Hit"));
  SoundManager::PlayMusic(Tone("Theme"));
  SoundManager::ChangeMusicVolume(10);
  SoundManager::Vibrate(20);
  SoundManager::TranslateAllTexts();
  // One frame gives anything the calls might have put off a chance to show itself.
  world.Step(kFrame);
  EXPECT_TRUE(played().plays.empty());
  EXPECT_TRUE(world.service<engine::Haptics>().recording()->calls.empty());
  // The default, not the 10 passed above: without a manager the new volume is not stored.
  EXPECT_EQ(SaveManager::Load("MusicVolume"), 100);  // not saved either
}

TEST_F(SoundTest, PlayMusicFadesOutSwitchesAndFadesInToTheMusicVolume) {
  SoundManager& sound = Start();
  auto first = Tone("First");
  auto second = Tone("Second");
  SoundManager::PlayMusic(first);
  // Long enough for the first theme to finish its own fade, so the second starts from the full 0.5
  // checked below.
  StepSeconds(1.5);
  engine::AudioSource& channel = *sound.MusicSource;
  ASSERT_EQ(channel.clip, first);
  ASSERT_FLOAT_EQ(channel.volume(), 0.5f);

  SoundManager::PlayMusic(second);
  // Index 0 is the volume before any frame has run, so volumes[1] is the state after the first
  // one.
  std::vector<float> volumes{channel.volume()};
  // 150 frames are 2.5 s. Going from 0.5 to silence takes 20 steps of 0.025, and coming back takes
  // 20 more.
  for (int i = 0; i < 150; ++i) {
    world.Step(kFrame);
    volumes.push_back(channel.volume());
  }
  // The new clip starts at silence; the first fade-in step follows in the same frame.
  ASSERT_EQ(played().LastPlay()->clipName, "Second");
  EXPECT_FLOAT_EQ(played().LastPlay()->volume, 0.0f);
  EXPECT_FLOAT_EQ(volumes.back(), 0.5f);  // set exactly, not overshot
  // Down in steps of 0.025, then up again: the lowest frame shows one step above silence.
  const auto lowest = std::min_element(volumes.begin(), volumes.end());
  EXPECT_NEAR(*lowest, 0.025f, 1e-5f);
  // Sorted downwards as far as the lowest point and upwards from there. Equal neighbours pass, so
  // a frame without a step is allowed, but a jump the wrong way is not.
  EXPECT_TRUE(std::is_sorted(volumes.begin(), lowest, std::greater<float>()));
  EXPECT_TRUE(std::is_sorted(lowest, volumes.end()));
  // One step below 0.5: the fade begins in the first frame after the call.
  EXPECT_NEAR(volumes[1], 0.475f, 1e-5f);
}

TEST_F(SoundTest, AVolumeChangeDuringTheFadeMovesItsTargetAndAPauseHoldsIt) {
  SoundManager& sound = Start();
  SoundManager::PlayMusic(Tone("Theme"));
  StepSeconds(0.7);  // faded out, now fading in
  const float during = sound.MusicSource->volume();
  // Makes sure the fade is still under way. With the volume already at its target, the pause below
  // would prove nothing.
  ASSERT_LT(during, 0.5f);
  world.SetTimeScale(0);
  for (int i = 0; i < 30; ++i) world.Step(kFrame);  // game time stands still
  EXPECT_FLOAT_EQ(sound.MusicSource->volume(), during);
  world.SetTimeScale(1);
  SoundManager::ChangeMusicVolume(80);
  // 80 lies above the volume reached so far, yet it applies immediately instead of being faded to.
  EXPECT_FLOAT_EQ(sound.MusicSource->volume(), 0.8f);  // at once
  SoundManager::ChangeMusicVolume(30);
  StepSeconds(2);
  // The fade must settle on the latest volume: ending at 0.5 or 0.8 would mean it kept an older
  // target.
  EXPECT_FLOAT_EQ(sound.MusicSource->volume(), 0.3f);
}

// ---------------------------------------------------------------- translation

namespace {

// Entries are separated by a line holding "#", and each line gives a language code and a quoted
// text closed by a semicolon. The English text is what the widgets in these tests start with.
const char* kTable =
    "EN=\"Play\";\nRU=\"Играть\";\nDE=\"Spielen\";\nES=\"Jugar\";\n"
    "#\nEN=\"Sound\";\nRU=\"Звук\";\nES=\"Sonido\";\n";  // no German line

struct TranslationTest : SoundTest {
  // Makes a text widget in the current world. It is deactivated after its text is set, so a hidden
  // widget differs from a shown one in nothing but its active state.
  engine::ui::Text* Widget(const std::string& text, bool active = true, bool rich = false) {
    engine::GameObject* go = engine::ui::CreateUIObject(world, "Text");
    auto* widget = go->AddComponent<engine::ui::Text>();
    widget->text = text;
    widget->richText = rich;
    go->SetActive(active);
    return widget;
  }
  // Runs before the test body, so a test can still replace or remove the table ahead of Start.
  void SetUp() override {
    world.resources().Add<engine::TextAsset>("Localization",
                                             std::make_shared<engine::TextAsset>(engine::TextAsset{kTable}));
  }
};

}  // namespace

TEST_F(TranslationTest, GermanReplacesMatchingTextsShownOrHiddenAndLeavesOthersAlone) {
  world.store().SetInt("FirstPlay", 1);
  world.store().SetInt("Language", 2);
  // Filled in by the scene callback, which captures them by reference. They are valid once Start
  // has returned, as the scene is loaded inside it.
  engine::ui::Text *play, *hidden, *other, *missing, *rich, *plainRich;
  Start([&](World&) {  // the widgets belong to the scene the manager starts in
    play = Widget("Play");
    hidden = Widget("Play", false);
    other = Widget("Score");
    missing = Widget("Sound");
    rich = Widget("<b>Play</b>", true, true);
    // The rich-text flag alone does not keep a widget from being translated, as its text carries
    // no markup.
    plainRich = Widget("Play", true, true);
  });
  EXPECT_EQ(play->text, "Spielen");
  EXPECT_EQ(hidden->text, "Spielen");
  EXPECT_EQ(other->text, "Score");
  // The entry is still matched by its English text, and the missing translation shows as empty,
  // not as the English word.
  EXPECT_EQ(missing->text, "");          // the entry has no German text
  EXPECT_EQ(rich->text, "<b>Play</b>");  // markup: a rich-text widget
  EXPECT_EQ(plainRich->text, "Spielen");
}

TEST_F(TranslationTest, SetLanguageSavesItAndTranslatesAgain) {
  engine::ui::Text* play = nullptr;
  Start([&](World&) { play = Widget("Play"); });
  // First-run defaults leave the text in English.
  EXPECT_EQ(play->text, "Play");
  SoundManager::SetLanguage(LanguageInfo::ES);
  EXPECT_EQ(SaveManager::Load("Language"), 3);
  EXPECT_EQ(play->text, "Jugar");
  SoundManager::SetLanguage(LanguageInfo::RU);
  // The widget shows Spanish by now, so the pass cannot look for the English text on screen alone.
  // It must still know which entry the widget belongs to.
  EXPECT_EQ(play->text, "Играть");
}

TEST_F(TranslationTest, AMalformedLineStopsThePassBeforeAnyWidgetChanges) {
  world.resources().Add<engine::TextAsset>("Localization", std::make_shared<engine::TextAsset>(
                                                               engine::TextAsset{std::string(kTable) + "#\nDE=x\n"}));
  world.store().SetInt("FirstPlay", 1);
  // The entry for "Play" has good Spanish text ahead of the bad line, so an unchanged widget shows
  // that nothing is applied before the whole table has been read.
  world.store().SetInt("Language", 3);
  engine::ui::Text* play = nullptr;
  engine::Log::ClearRecords();
  // The error is expected, so it is kept off the output but still recorded for the check below.
  engine::Log::SetEcho(false);
  Start([&](World&) { play = Widget("Play"); });
  engine::Log::SetEcho(true);
  EXPECT_EQ(play->text, "Play");
  EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Error, "Localization: line 10"));
}

TEST_F(TranslationTest, WithoutTheTableNothingChanges) {
  // Takes away the table SetUp added, while the stored language still asks for German, so a
  // translation would be due if there were one.
  world.resources().Remove("Localization");
  world.store().SetInt("FirstPlay", 1);
  world.store().SetInt("Language", 2);
  engine::ui::Text* play = nullptr;
  Start([&](World&) { play = Widget("Play"); });
  EXPECT_EQ(play->text, "Play");
}
