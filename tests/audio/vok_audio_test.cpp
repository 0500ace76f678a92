// The template's audio façade and the press-animated button: what reaches which channel of the
// sound manager, what is dropped, and the click sound of a real press and release.
#include <gtest/gtest.h>

#include "app/save_manager.h"
#include "audio/sound_manager.h"
#include "audio/ui_button.h"
#include "audio/vok_audio.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "headless/runner.h"
#include "scenes/ui_kit.h"

using engine::World;

namespace {

constexpr double kFrame = 1.0 / 60.0;

std::shared_ptr<engine::AudioClip> Tone(const std::string& name) {
  return std::make_shared<engine::AudioClip>(name, 1000, 1, std::vector<float>(500, 0.2f));
}

struct FacadeTest : ::testing::Test {
  World world;
  std::shared_ptr<engine::AudioClip> shot = Tone("Shot");
  std::shared_ptr<engine::AudioClip> theme = Tone("Theme");
  std::shared_ptr<engine::AudioClip> click = Tone("Click");

  void SetUp() override {
    world.resources().Add<engine::AudioClip>("Sound/Shot", shot);
    world.resources().Add<engine::AudioClip>("Music/Theme", theme);
    world.resources().Add<engine::AudioClip>("Sound/Theme", Tone("ThemeAsSound"));
    world.RegisterScene("Scene", [this](World& w) {
      w.CreateObject("SaveManager")->AddComponent<SaveManager>();
      w.CreateObject("SoundManager")->AddComponent<SoundManager>()->btnClick = click;
      w.CreateObject("AudioManager")->AddComponent<Vok_AudioManager>();
    });
    world.LoadSceneNow("Scene");
    world.Step(kFrame);
    played().Clear();
  }
  engine::RecordingAudioBackend& played() { return *world.service<engine::AudioSystem>().recording(); }
  Vok_AudioManager& facade() { return *Vok_AudioManager::Instance; }
  /// "clip@source" for every voice started, in order.
  std::vector<std::string> Plays() {
    std::vector<std::string> out;
    for (const auto& p : played().plays)
      out.push_back(p.clipName + "@" + p.sourceName + (p.oneShot ? "" : " (not one-shot)"));
    return out;
  }
};

using Voices = std::vector<std::string>;

}  // namespace

TEST_F(FacadeTest, ANamePlaysTheSoundClipOnTheEnvironmentChannelAndMusicIsDropped) {
  facade().Play("Shot");
  EXPECT_EQ(Plays(), (Voices{"Shot@EnvironmentSource"}));
  EXPECT_FLOAT_EQ(played().LastPlay("Shot")->volume, SoundManager::Instance->SoundVolume);

  // A music request loads from "Music/" and is then dropped: the sound manager owns that channel.
  facade().Play("Theme", true);
  facade().Play(theme, true, false, 0);
  facade().Play(Vok_AudioSetting{theme, false, true});
  EXPECT_EQ(Plays(), (Voices{"Shot@EnvironmentSource"}));
  EXPECT_EQ(SoundManager::Instance->MusicSource->clip, nullptr);

  // Not music: "Sound/" is where the name is looked up.
  facade().Play("Theme", false);
  facade().Play(Vok_AudioSetting{shot, true, false});
  EXPECT_EQ(Plays(), (Voices{"Shot@EnvironmentSource", "ThemeAsSound@EnvironmentSource", "Shot@EnvironmentSource"}));
}

TEST_F(FacadeTest, PlayOptionsHaveNoEffectAndMissingClipsDoNothing) {
  facade().Play(shot, false, true, 5);  // "only one" and a wait: still at once, every time
  facade().Play(shot, false, true, 5);
  EXPECT_EQ(Plays(), (Voices{"Shot@EnvironmentSource", "Shot@EnvironmentSource"}));

  played().Clear();
  facade().Play("NoSuchSound");
  facade().Play("Shot", true);  // there is no "Music/Shot"
  facade().Play(nullptr, false, false, 0);
  facade().Play(Vok_AudioSetting{});
  world.Step(kFrame);
  EXPECT_TRUE(played().plays.empty());
}

TEST_F(FacadeTest, PlayAudioAndTheButtonSoundGoThroughTheFacade) {
  auto* player = world.CreateObject("Gun")->AddComponent<Vok_PlayAudio>();
  player->audioClip = shot;
  player->Play();

  engine::GameObject* go = engine::ui::CreateUIObject(world, "Button");
  auto* button = go->AddComponent<engine::ui::Button>();
  auto* sound = go->AddComponent<GUI_ButtonPlaySound>();
  sound->audioClip = click;
  world.Step(kFrame);  // hooked when it starts
  button->Click();
  EXPECT_EQ(Plays(), (Voices{"Shot@EnvironmentSource", "Click@EnvironmentSource"}));

  // Removed, it no longer listens (and its button outlives it safely).
  world.Destroy(sound);
  world.Step(kFrame);
  button->Click();
  EXPECT_EQ(played().plays.size(), 2u);
}

TEST_F(FacadeTest, WithoutAFacadeThePlayersLogAndSkip) {
  world.Destroy(&facade().gameObject());
  world.Step(kFrame);
  ASSERT_FALSE(Vok_AudioManager::Instance);
  auto* player = world.CreateObject("Gun")->AddComponent<Vok_PlayAudio>();
  player->audioClip = shot;
  engine::Log::ClearRecords();
  engine::Log::SetEcho(false);
  player->Play();
  engine::Log::SetEcho(true);
  EXPECT_TRUE(played().plays.empty());
  EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Error, "no Vok_AudioManager"));
}

// ---------------------------------------------------------------- UIButton

namespace {

struct PressTest : FacadeTest {
  headless::Runner runner{world};

  engine::ui::Button* MakeButton(const std::string& name, engine::Vec2 at) {
    engine::GameObject* canvas = content::ui_kit::Canvas(world, "Canvas" + name);
    return content::ui_kit::Button(*canvas, name, name, at, {300, 120}, content::ui_kit::kAccent, {});
  }
  /// Presses the button's centre, runs a few frames, and returns its scale while held; then releases.
  float PressAndRelease(engine::ui::Button& button) {
    const engine::Rect r = engine::ui::RectTransformOf(button.gameObject()).ScreenRect();
    const engine::Vec2 centre{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    runner.pointer().Press(centre);
    runner.Run(3);
    const float held = button.transform().localScale().x;
    runner.pointer().Release(centre);
    runner.Run(3);
    return held;
  }
};

}  // namespace

TEST_F(PressTest, AReleasePlaysTheClickOnThePlayerChannelUnlessThePressAnimationIsOff) {
  engine::ui::Button* animated = MakeButton("Animated", {0, 300});
  engine::ui::Button* still = MakeButton("Still", {0, -300});
  still->gameObject().GetComponent<UIButton>()->pressAnimation = false;
  int clicks = 0;
  still->onClick.Subscribe([&] { ++clicks; });
  runner.Run(2);

  EXPECT_NEAR(PressAndRelease(*animated), 0.94f, 1e-5f);
  EXPECT_FLOAT_EQ(animated->transform().localScale().x, 1.0f);
  EXPECT_EQ(Plays(), (Voices{"Click@PlayerSource"}));

  EXPECT_FLOAT_EQ(PressAndRelease(*still), 1.0f);
  EXPECT_EQ(clicks, 1);  // the button itself still works
  EXPECT_EQ(played().plays.size(), 1u);

  // Muted sound: the click still goes to the player channel, at volume 0.
  SoundManager::SoundOn(false);
  PressAndRelease(*animated);
  ASSERT_EQ(played().plays.size(), 2u);
  EXPECT_EQ(played().plays.back().sourceName, "PlayerSource");
  EXPECT_FLOAT_EQ(played().plays.back().volume, 0.0f);
}
