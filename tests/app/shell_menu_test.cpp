// The main menu and the empty room built from the real scenes: music, translation, Play before and
// after the tutorial, the settings window, and a real press on the Play button.
#include <gtest/gtest.h>

#include "app/main_menu_controller.h"
#include "app/save_manager.h"
#include "audio/settings_switch.h"
#include "audio/sound_manager.h"
#include "engine/log.h"
#include "engine/store.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "headless/runner.h"
#include "scenes/shell_scenes.h"
#include "tournament/zobrix_controller.h"
#include "tournament_local/scripted_client.h"
#include "tutorial/tutorial_controller.h"

using engine::World;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// Each test gets its own world and scripted client. The client is declared before the scoped
// registration that points at it, so on destruction the registration ends first and never refers
// to a dead client.
struct MenuTest : ::testing::Test {
  World world;
  tournament_local::ScriptedTournamentClient client;
  tournament::ScopedCurrentClient current{&client};

  void SetUp() override {
    content::RegisterShellScenes(world, content::ShellOptions{nullptr, false});
    // What the boot scene leaves behind: the saved-values facade with its first-run defaults.
    world.RegisterScene("Saves", [](World& w) {
      // The object has to outlive its scene: EnterMenu replaces "Saves" with the menu scene, and
      // the tests still read settings through SaveManager afterwards.
      w.CreateObject("SaveManager")->AddComponent<SaveManager>()->gameObject().DontDestroyOnLoad();
    });
    world.LoadSceneNow("Saves");
  }
  // The three frames let the scene's components start before a test looks at them. Values the menu
  // should read while starting, such as the language, must be stored before this call.
  void EnterMenu() {
    world.LoadSceneNow("MainMenu");
    for (int i = 0; i < 3; ++i) world.Step(kFrame);
  }
  // Needs a menu scene to be loaded, since the search result is dereferenced directly.
  MainMenuController& menu() { return *world.FindObjectOfType<MainMenuController>(); }
  // Finds a label by the name of its parent, because a button's text sits on a child object.
  // Inactive objects are searched too, which is how labels in the closed settings window are
  // found. The first match wins; null means no parent has that name.
  engine::ui::Text* TextOf(const char* object) {
    for (engine::ui::Text* t : world.FindObjectsOfType<engine::ui::Text>(true))
      if (t->transform().parent() && t->transform().parent()->gameObject().name() == object) return t;
    return nullptr;
  }
};

}  // namespace

TEST_F(MenuTest, TheMenuPlaysItsMusicAtHalfVolume) {
  EnterMenu();
  for (int i = 0; i < 120; ++i) world.Step(kFrame);  // past the cross-fade
  SoundManager* sound = SoundManager::Instance.get();
  ASSERT_TRUE(sound);
  EXPECT_EQ(SaveManager::Load("MusicVolume"), 50);
  ASSERT_TRUE(sound->MusicSource);
  EXPECT_EQ(sound->MusicSource->clip, menu().MenuMusic);
  EXPECT_TRUE(sound->MusicSource->isPlaying());
  EXPECT_NEAR(sound->MusicSource->volume(), 0.5f, 1e-5f);

  // A menu starting while its music already plays leaves it alone: no fade-out, no new start.
  auto& audio = *world.service<engine::AudioSystem>().recording();
  // Counted before the second controller exists, so a restart of the clip would show as a higher
  // count at the end.
  const int starts = audio.CountPlays(menu().MenuMusic->name());
  world.CreateObject("MenuAgain")->AddComponent<MainMenuController>()->MenuMusic = menu().MenuMusic;
  for (int i = 0; i < 60; ++i) {
    world.Step(kFrame);
    // Checked on each of the 60 frames, because a fade that dipped and recovered within the second
    // would pass a single check at the end.
    ASSERT_NEAR(sound->MusicSource->volume(), 0.5f, 1e-5f) << "frame " << i;
  }
  EXPECT_EQ(audio.CountPlays(menu().MenuMusic->name()), starts);
}

TEST_F(MenuTest, ARunBackFromAReplayPressesPlayOnceTheMenuIsUp) {
  // Without this stored 1, Play would open the tutorial and Launch would never be counted.
  SaveManager::Save("TutorialCompleted", 1);
  MainMenuController::ReturnToLobbyWhenShown(world);
  world.Step(kFrame);  // no menu yet: nothing happens, and the wait survives the load
  EXPECT_EQ(client.CallCount("Launch"), 0u);
  EnterMenu();
  EXPECT_EQ(client.CallCount("Launch"), 1u);
  for (int i = 0; i < 10; ++i) world.Step(kFrame);
  EXPECT_EQ(client.CallCount("Launch"), 1u) << "only once";
  // The object that carried the wait is gone, so a later menu cannot trigger another launch.
  EXPECT_FALSE(world.Find("LobbyReturn"));
}

TEST_F(MenuTest, AFreshInstallPressingPlayGetsTheTutorialNotTheLobby) {
  EnterMenu();
  menu().StartGame();
  EXPECT_TRUE(TutorialController::Instance);
  EXPECT_EQ(client.CallCount("Launch"), 0u);
}

TEST_F(MenuTest, OnlyAStoredOneCountsAsTheTutorialCompleted) {
  EnterMenu();
  // Written straight to the store. 2 is non-zero, so a mere truth test on the value would launch
  // the client here.
  world.store().SetInt("TutorialCompleted", 2);
  menu().StartGame();
  EXPECT_TRUE(TutorialController::Instance);
  EXPECT_EQ(client.CallCount("Launch"), 0u);
}

TEST_F(MenuTest, AfterTheTutorialPlayLaunchesTheTournamentClient) {
  EnterMenu();
  // The first press opens the tutorial, giving the next line one to complete; only the second
  // press may reach the client.
  menu().StartGame();
  TutorialController::CompleteTutorial();  // the skip button
  world.Step(kFrame);
  menu().StartGame();
  ASSERT_EQ(client.CallCount("Launch"), 1u);
  EXPECT_NE(dynamic_cast<ZobrixController*>(client.receiver.get()), nullptr);
  EXPECT_EQ(client.lobbyMusic, "LoadTheme");
  EXPECT_FLOAT_EQ(client.lobbyMusicVolume, 0.3f);
  engine::ui::GraphicRaycaster* raycaster = menu().UIGraphicRaycaster.get();
  ASSERT_NE(raycaster, nullptr);
  EXPECT_FALSE(raycaster->enabled());
  EXPECT_FALSE(raycaster->gameObject().activeSelf());  // the lobby covers the menu
}

TEST_F(MenuTest, DifficultyIsSaved) {
  EnterMenu();
  menu().SetGameDifficulty(2);
  EXPECT_EQ(SaveManager::Load("Difficulty"), 2);
}

TEST_F(MenuTest, WithGermanStoredTheMenuShowsGermanTextsIncludingTheHiddenWindow) {
  // Language 2 is German, and it is stored before the menu starts and translates its texts.
  world.store().SetInt("Language", 2);
  EnterMenu();
  EXPECT_EQ(TextOf("Play")->text, "Spielen");
  EXPECT_EQ(TextOf("Settings")->text, "Einstellungen");
  EXPECT_EQ(TextOf("Close")->text, "Schließen");  // in the settings window, still hidden
  EXPECT_EQ(world.Find("Title")->GetComponent<engine::ui::Text>()->text, "TARGET SHOT");  // a name, not translated
}

TEST_F(MenuTest, TheSettingsWindowOpensAndItsSwitchesShowTheStoredSettings) {
  world.store().SetInt("FirstPlay", 1);
  // Music differs from the other two settings, so switches that all showed one fixed state would
  // fail.
  world.store().SetInt("Music", 0);
  world.store().SetInt("Sound", 1);
  world.store().SetInt("Haptic", 1);
  EnterMenu();
  // Click calls the button directly, without pointer or hit testing; the pointer test below covers
  // that route.
  world.Find("Settings")->GetComponent<engine::ui::Button>()->Click();
  engine::GameObject* window = world.Find("SettingsWindow");
  ASSERT_NE(window, nullptr);
  auto* music = world.Find("MusicSwitch")->GetComponent<SettingsSwitch>();
  EXPECT_FALSE(music->Activated);
  EXPECT_FLOAT_EQ(music->ControllingSlider->value(), 0.0f);
  EXPECT_TRUE(world.Find("SoundSwitch")->GetComponent<SettingsSwitch>()->Activated);

  world.Find("MusicSwitch")->GetComponent<engine::ui::Button>()->Click();
  EXPECT_EQ(SaveManager::Load("Music"), 1);
  EXPECT_FALSE(SoundManager::Instance->MusicSource->mute());

  world.Find("Close")->GetComponent<engine::ui::Button>()->Click();
  // Half a second of frames: closing takes time, and the window is deactivated only at its end.
  for (int i = 0; i < 30; ++i) world.Step(kFrame);
  EXPECT_FALSE(window->activeSelf());
}

TEST_F(MenuTest, APressOnPlayWithThePointerOpensTheTutorial) {
  EnterMenu();
  headless::Runner runner(world);
  const engine::Vec2 play = world.Find("Play")->GetComponent<engine::ui::RectTransform>()->ScreenPosition();
  // Pressed on frame 1 and released on frame 3, so the button sees two separate events; the run of
  // 6 leaves frames for the release to take effect.
  runner.pointer().At(1, [play](engine::ScriptedPointer& p) { p.Press(play); });
  runner.pointer().At(3, [play](engine::ScriptedPointer& p) { p.Release(play); });
  runner.Run(6);
  EXPECT_TRUE(TutorialController::Instance);
  // The release played the button click on the player channel.
  EXPECT_GE(world.service<engine::AudioSystem>().recording()->CountPlays("Click"), 1);
}

TEST_F(MenuTest, TheEmptyRoomAsksTheLobbyForItsMusic) {
  // Loaded directly, without the menu, so the music request can only come from this room.
  world.LoadSceneNow("EmptyRoom");
  world.Step(kFrame);
  EXPECT_EQ(client.lobbyMusic, "LoadTheme");
}
