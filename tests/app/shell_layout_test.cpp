// How the shell's screens are put together, beyond what their texts measure: the settings window
// dims the whole screen from its first frame, switch knobs stay on their tracks, the menu's sight
// sits on its target, and the rooms the lobby leads to are never dead ends.
#include <gtest/gtest.h>

#include <string>

#include "app/save_manager.h"
#include "audio/settings_switch.h"
#include "engine/log.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "headless/runner.h"
#include "scenes/shell_scenes.h"
#include "tournament/custom_data.h"
#include "tournament_local/lobby_view.h"
#include "tournament_local/local_service.h"

namespace {

using engine::GameObject;
using engine::Rect;
using engine::Vec2;

Rect ScreenRectOf(GameObject& go) { return engine::ui::RectTransformOf(go).ScreenRect(); }
Vec2 CentreOf(const Rect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }
bool Inside(const Rect& inner, const Rect& outer, float slack = 0.01f) {
  return inner.x >= outer.x - slack && inner.y >= outer.y - slack &&
         inner.x + inner.width <= outer.x + outer.width + slack &&
         inner.y + inner.height <= outer.y + outer.height + slack;
}

struct ShellLayoutTest : ::testing::Test {
  engine::World world;
  tournament_local::LocalTournamentService service{world};  // store in memory
  headless::Runner runner{world};

  void SetUp() override {
    engine::Log::SetEcho(false);
    world.screen().width = 1080;
    world.screen().height = 2400;
    tournament::TournamentClient::SetCurrent(&service);
    content::ShellOptions shell;
    shell.addToBoot = [](engine::World& w) { w.CreateObject("CustomData")->AddComponent<CustomData>(); };
    shell.warmSounds = false;
    content::RegisterShellScenes(world, shell);
    world.LoadSceneNow(content::kBootScene);
  }
  void TearDown() override {
    tournament::TournamentClient::SetCurrent(nullptr);
    engine::Log::SetMinimumLevel(engine::LogLevel::Info);  // the boot quiets the process-wide log
  }

  void ReachMenu() {
    ASSERT_TRUE(runner.RunUntil([&] { return world.activeScene() == "MainMenu"; }, 900));
    runner.Run(30);
  }
  /// Presses and releases the pointer on the middle of a shown object; false when none is shown.
  bool Tap(GameObject* go) {
    if (!go || !go->activeInHierarchy()) return false;
    const Vec2 at = CentreOf(ScreenRectOf(*go));
    runner.pointer().Press(at);
    runner.Run(2);
    runner.pointer().Release(at);
    runner.Run(2);
    return true;
  }
  bool Tap(const std::string& name) { return Tap(world.Find(name)); }
  /// A shown text with exactly this content.
  bool Shows(const std::string& text) {
    for (engine::ui::Text* t : world.FindObjectsOfType<engine::ui::Text>(false))
      if (t->gameObject().activeInHierarchy() && t->text == text && engine::ui::EffectiveAlpha(t->gameObject()) > 0.5f)
        return true;
    return false;
  }
};

}  // namespace

TEST_F(ShellLayoutTest, TheSettingsBackdropCoversTheScreenFromTheFirstFrameAndFadesIn) {
  ReachMenu();
  ASSERT_TRUE(Tap("Settings"));
  GameObject* window = world.Find("SettingsWindow");
  ASSERT_TRUE(window && window->activeInHierarchy());
  GameObject* dim = world.Find("Dim");
  ASSERT_NE(dim, nullptr);
  const Rect screen{0, 0, 1080, 2400};
  auto dimAlpha = [&] { return dim->GetComponent<engine::ui::Image>()->color.a * engine::ui::EffectiveAlpha(*dim); };

  // The tap's frames are the window's first: the backdrop already spans the screen, still faint.
  EXPECT_TRUE(Inside(screen, ScreenRectOf(*dim))) << "the backdrop grows with the window";
  const float early = dimAlpha();
  EXPECT_GT(early, 0.0f);
  EXPECT_LT(early, 0.6f);
  runner.Run(2);
  EXPECT_GT(dimAlpha(), early) << "the backdrop fades in";
  EXPECT_TRUE(Inside(screen, ScreenRectOf(*dim)));
  runner.Run(40);
  EXPECT_NEAR(dimAlpha(), 0.6f, 1e-4f);

  // Closing fades it away with the panel and hides the window; it opens again as the first time.
  ASSERT_TRUE(Tap("Close"));
  runner.Run(30);
  EXPECT_FALSE(window->activeSelf());
  ASSERT_TRUE(Tap("Settings"));
  runner.Run(40);
  EXPECT_TRUE(world.Find("Panel")->activeInHierarchy());
  EXPECT_NEAR(dimAlpha(), 0.6f, 1e-4f);
}

TEST_F(ShellLayoutTest, SwitchKnobsStayOnTheirTracksOnAndOff) {
  ReachMenu();
  ASSERT_TRUE(Tap("Settings"));
  runner.Run(40);
  for (const char* name : {"MusicSwitch", "SoundSwitch", "HapticSwitch"}) {
    SCOPED_TRACE(name);
    GameObject* go = world.Find(name);
    ASSERT_NE(go, nullptr);
    SettingsSwitch* toggle = go->GetComponent<SettingsSwitch>();
    const auto* track = go->GetComponent<engine::ui::Button>()->targetGraphic.get();
    ASSERT_NE(track, nullptr);
    const Rect trackRect = ScreenRectOf(track->gameObject());
    for (float value : {0.0f, 1.0f}) {
      toggle->ControllingSlider->SetValue(value);
      const Rect knob = ScreenRectOf(toggle->ControllingSlider->handleRect->gameObject());
      EXPECT_GT(knob.width, 0);
      EXPECT_TRUE(Inside(knob, trackRect)) << "value " << value << ": knob " << knob.x << ".." << knob.x + knob.width
                                           << " on a track " << trackRect.x << ".." << trackRect.x + trackRect.width;
    }
  }
}

TEST_F(ShellLayoutTest, TheMenuSightIsCentredOnTheEmblemTarget) {
  ReachMenu();
  const Vec2 target = CentreOf(ScreenRectOf(*world.Find("Target")));
  const Vec2 sight = CentreOf(ScreenRectOf(*world.Find("Sight")));
  EXPECT_NEAR(sight.x, target.x, 0.5f);
  EXPECT_NEAR(sight.y, target.y, 0.5f);
}

TEST_F(ShellLayoutTest, TheProgressionRoomIsTranslatedAndItsBackButtonLeadsToTheLobby) {
  world.store().SetInt("Language", 3);  // Spanish
  ReachMenu();
  SaveManager::Save("TutorialCompleted", 1);
  ASSERT_TRUE(Tap("Play"));
  ASSERT_TRUE(service.screenTaken());

  tournament_local::LobbyView& lobby = *service.lobby();
  ASSERT_TRUE(Tap(&lobby.progressionButton()->gameObject()));
  EXPECT_FALSE(service.screenTaken());
  ASSERT_TRUE(runner.RunUntil([&] { return world.activeScene() == "AchievesRoom"; }, 180));
  runner.Run(40);
  EXPECT_TRUE(Shows("Insignias"));
  ASSERT_TRUE(Tap("BackButton"));
  ASSERT_TRUE(runner.RunUntil([&] { return world.activeScene() == "EmptyRoom"; }, 180))
      << "back through the empty room";
  EXPECT_TRUE(service.screenTaken()) << "and the lobby takes the screen again";
  EXPECT_TRUE(lobby.root()->activeInHierarchy());
}
