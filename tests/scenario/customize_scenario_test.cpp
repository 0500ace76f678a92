// The customisation window through the real "Game" scene and the headless runner's pointer: the
// match screen's button opens it only while the shooter waits and the match pauses meanwhile; a
// drag turns the display; browsing wraps around; a closed rifle shows as a black metallic
// silhouette and keeps the stored choice; the follow button makes rifle 1 openable at once, and
// once opened and selected the shooter holds it on the next aim; a red dot chosen while a closed
// rifle shows is stored but not drawn on that rifle; the novelty marker tells when something can
// be opened.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "art/sights.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "engine/particles.h"
#include "engine/render.h"
#include "engine/store.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "headless/runner.h"
#include "match/magistrate.h"
#include "progression/customize_controller.h"
#include "scenes/game_scene.h"
#include "scenes/match_arms.h"
#include "shooting/shooting_gun.h"
#include "shooting/shooting_player_controller.h"
#include "shooting/shooting_red_dot.h"
#include "tournament/custom_data.h"
#include "tournament_local/scripted_client.h"

namespace {

using engine::GameObject;
using engine::Vec2;

/// The "Game" scene on a portrait screen with the first-run choices stored (weapon 0 and red dot
/// 0 open and chosen) and whatever else the test stores before the scene loads.
struct CustomizeGame {
  engine::World world;
  headless::Runner runner{world};
  tournament_local::ScriptedTournamentClient client;

  explicit CustomizeGame(const std::vector<std::pair<std::string, int>>& stored = {}) {
    engine::Log::SetEcho(false);
    world.random().Seed(7);
    world.screen().width = 1080;
    world.screen().height = 2400;
    content::ShellOptions shell;
    shell.warmSounds = false;
    shell.addToBoot = [](engine::World& w) { w.CreateObject("CustomData")->AddComponent<CustomData>(); };
    content::RegisterAllScenes(world, shell);
    for (const char* key : {"Weapon_0_Opened", "RedDot_0_Opened"}) world.store().SetInt(key, 1);
    for (const auto& [key, value] : stored) world.store().SetInt(key, value);
    client.generator = tournament_local::Pcg32(4321);
    tournament::MatchInfo info;
    info.gameParameters["level"] = "10";
    client.matchInfo = info;
    tournament::TournamentClient::SetCurrent(&client);
    world.LoadSceneNow("Game");
  }
  ~CustomizeGame() { tournament::TournamentClient::SetCurrent(nullptr); }

  Magistrate* referee() const { return Magistrate::Instance.get(); }
  ShootingPlayerController* shooter() const { return ShootingPlayerController::instance().get(); }
  CustomizeController* controller() const {
    GameObject* window = referee() ? referee()->CustomizeWindow.get() : nullptr;
    return window ? window->GetComponent<CustomizeController>() : nullptr;
  }
  int Stored(const char* key) { return world.store().GetInt(key, 0); }
  int Plays(const char* clip) {
    engine::RecordingAudioBackend* rec = world.service<engine::AudioSystem>().recording();
    return rec ? rec->CountPlays(clip) : -1;
  }
  bool Shown(const char* name) {
    GameObject* go = world.Find(name);
    return go && go->activeInHierarchy();
  }
  /// A player's tap on the middle of the named object: down, two frames, up, two frames.
  bool Tap(const std::string& name) {
    GameObject* go = world.Find(name);
    if (!go || !go->activeInHierarchy()) return false;
    const engine::Rect r = engine::ui::RectTransformOf(*go).ScreenRect();
    const Vec2 at{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    runner.pointer().Press(at);
    runner.Run(2);
    runner.pointer().Release(at);
    runner.Run(2);
    return true;
  }
  bool StartMatch() {
    return runner.RunUntil([&] { return referee() && referee()->GameStarted(); }, 9 * 60) &&
           runner.RunUntil([&] { return shooter()->gamingStatus() == PlayerGamingStatus::Wait; }, 900);
  }
  /// Taps the match screen's button and lets the window pop open.
  bool Open() {
    if (!Tap("CustomizeButton")) return false;
    runner.Run(40);
    return controller() && controller()->isActiveAndEnabled();
  }
  /// Taps a closing button and waits for the room to close and the match to resume.
  bool Close(const std::string& button) {
    if (!Tap(button)) return false;
    return runner.RunUntil([&] { return !referee()->CustomizeRoom->activeSelf() && referee()->GameStarted(); }, 60);
  }

  /// The display's model children that are shown.
  std::vector<int> ShownModels() const {
    std::vector<int> out;
    CustomizeController* c = controller();
    engine::Transform* models = c && c->WeaponChoice ? c->WeaponChoice->transform().Find("Model") : nullptr;
    for (int i = 0; models && i < models->childCount(); ++i)
      if (models->GetChild(i)->gameObject().activeSelf()) out.push_back(i);
    return out;
  }
  /// Every material of display model n, inactive parts included.
  std::vector<const engine::Material*> ModelMaterials(int n) const {
    std::vector<const engine::Material*> out;
    engine::Transform* model = controller()->WeaponChoice->transform().Find("Model")->GetChild(n);
    for (engine::MeshRenderer* r : model->gameObject().GetComponentsInChildren<engine::MeshRenderer>(true))
      if (r->sharedMaterial) out.push_back(r->sharedMaterial.get());
    return out;
  }
  /// The red dots drawn on display model n.
  std::vector<int> DrawnRedDots(int n) const {
    std::vector<int> out;
    engine::Transform* dots = controller()->WeaponChoice->transform().Find("Model")->GetChild(n)->Find("RedDot");
    for (int i = 0; dots && i < dots->childCount(); ++i)
      if (dots->GetChild(i)->gameObject().activeSelf()) out.push_back(i);
    return out;
  }
};

bool IsSilhouette(const std::vector<const engine::Material*>& materials) {
  if (materials.empty()) return false;
  for (const engine::Material* m : materials)
    if (m->color.r != 0 || m->color.g != 0 || m->color.b != 0 || m->GetFloat("_Metallic") != 1) return false;
  return true;
}

TEST(CustomizeScenarioTest, OpensBetweenShotsPausesTheMatchAndBrowsesWithWrapAround) {
  CustomizeGame game;
  ASSERT_TRUE(game.StartMatch());
  const int rifles = static_cast<int>(content::MatchRifles().size());
  ASSERT_GE(rifles, 6);
  EXPECT_FALSE(game.Shown("CustomizeSignal")) << "nothing can be opened on a first run";

  // Mid-shot the button does nothing.
  const Vec2 middle{540, 1200};
  game.runner.pointer().Press(middle);
  ASSERT_TRUE(game.runner.RunUntil([&] { return game.shooter()->gamingStatus() == PlayerGamingStatus::Aim; }, 240));
  game.runner.pointer().Release(middle);
  ASSERT_TRUE(
      game.runner.RunUntil([&] { return game.shooter()->gamingStatus() == PlayerGamingStatus::BulletFly; }, 60));
  ASSERT_TRUE(game.Tap("CustomizeButton"));
  EXPECT_FALSE(game.referee()->CustomizeRoom->activeSelf()) << "opened while a shot was flying";
  ASSERT_TRUE(game.runner.RunUntil([&] { return game.shooter()->gamingStatus() == PlayerGamingStatus::Wait; }, 900));
  game.runner.Run(2);

  ASSERT_TRUE(game.Open());
  EXPECT_FALSE(game.referee()->GameStarted()) << "the window pauses the match";
  const float clock = game.referee()->GameTimer;
  game.runner.Run(60);
  EXPECT_EQ(game.referee()->GameTimer, clock) << "the clock stands while the window is open";
  EXPECT_FALSE(game.Shown("MatchCanvas")) << "the match screen steps aside";
  CustomizeController& c = *game.controller();
  ASSERT_TRUE(c.WeaponChoice);
  EXPECT_EQ(c.SelectedWeaponN, 0);
  EXPECT_EQ(game.ShownModels(), std::vector<int>{0});
  EXPECT_TRUE(game.Shown("SelectButton"));
  EXPECT_FALSE(IsSilhouette(game.ModelMaterials(0)));
  EXPECT_EQ(game.world.Find("WeaponName")->GetComponent<engine::ui::Text>()->text, "Hunter");

  // A drag turns the display about its upright axis, by the frame time x the drag's share of the
  // screen's width x 1080 degrees per frame; its tilt stays.
  {
    engine::Transform& display = c.WeaponChoice->transform();
    const engine::Rect r = engine::ui::RectTransformOf(*game.world.Find("WeaponDisplay")).ScreenRect();
    const Vec2 from{r.x + r.width * 0.5f, r.y + r.height * 0.8f};
    const float before = display.localEulerAngles().y;
    game.runner.pointer().Press(from);
    game.runner.Run(1);
    for (int i = 1; i <= 20; ++i) {
      game.runner.pointer().Move({from.x - 10.0f * static_cast<float>(i), from.y});
      game.runner.Run(1);
    }
    game.runner.pointer().Release();
    game.runner.Run(2);
    const float turned = std::fmod(display.localEulerAngles().y - before + 540.0f, 360.0f) - 180.0f;
    // 20 frames of 1/60 s x (10 px / 1080 px x 1080) each: 200 / 60 degrees.
    EXPECT_NEAR(turned, 200.0f / 60.0f, 0.5f);
    EXPECT_NEAR(display.localEulerAngles().x, 0, 1e-3f);
    EXPECT_EQ(c.SelectedWeaponN, 0) << "a drag is no browse";
  }

  // Back from the first rifle: the last one, closed, as a silhouette; the choice stays.
  ASSERT_TRUE(game.Tap("PreviousWeapon"));
  EXPECT_EQ(c.SelectedWeaponN, rifles - 1);
  EXPECT_EQ(game.ShownModels(), std::vector<int>{rifles - 1});
  EXPECT_EQ(game.Stored("Weapon"), 0);
  EXPECT_TRUE(IsSilhouette(game.ModelMaterials(rifles - 1)));
  EXPECT_EQ(c.WeaponColors.size(), game.ModelMaterials(rifles - 1).size()) << "every colour kept for the reveal";
  EXPECT_FALSE(game.Shown("SelectButton"));
  EXPECT_TRUE(game.Shown("Padlock"));
  EXPECT_FALSE(game.Shown("FollowButton"));
  EXPECT_TRUE(game.Shown(("LockedText" + std::to_string(rifles - 1)).c_str()));
  EXPECT_FALSE(game.Shown("LockedText1"));

  // The replaced display slides away and is gone within its 2 s.
  GameObject* stage = game.world.Find("WeaponChoiceParent");
  ASSERT_TRUE(stage);
  EXPECT_EQ(stage->transform().childCount(), 2);
  game.runner.Run(130);
  EXPECT_EQ(stage->transform().childCount(), 1);

  // On from the last rifle: the first again, which is open, so it is (still) the choice.
  ASSERT_TRUE(game.Tap("NextWeapon"));
  EXPECT_EQ(c.SelectedWeaponN, 0);
  EXPECT_FALSE(IsSilhouette(game.ModelMaterials(0)));
  ASSERT_TRUE(game.Tap("NextWeapon"));
  EXPECT_EQ(c.SelectedWeaponN, 1);
  EXPECT_TRUE(game.Shown("FollowButton")) << "rifle 1 unlocks by following the game";
  EXPECT_FALSE(game.Shown("Padlock"));
  EXPECT_EQ(game.Stored("Weapon"), 0);

  // Closing on a closed rifle keeps the stored one in the shooter's hands.
  ASSERT_TRUE(game.Close("CustomizeClose"));
  EXPECT_TRUE(game.Shown("MatchCanvas"));
  EXPECT_EQ(game.shooter()->gunController()->gameObject().name(), "Rifle" + content::MatchRifles()[0].name);
  EXPECT_EQ(game.shooter()->gamingStatus(), PlayerGamingStatus::Wait);
  game.runner.Run(30);
  EXPECT_LT(game.referee()->GameTimer, clock) << "the clock runs again";

  // It opens again, on the stored rifle, with a fresh display.
  ASSERT_TRUE(game.Open());
  EXPECT_EQ(c.SelectedWeaponN, 0);
  EXPECT_EQ(game.ShownModels(), std::vector<int>{0});
  EXPECT_EQ(stage->transform().childCount(), 1);
}

TEST(CustomizeScenarioTest, FollowingOpensRifleOneWhichTheShooterHoldsOnTheNextAim) {
  CustomizeGame game;
  ASSERT_TRUE(game.StartMatch());
  ASSERT_TRUE(game.Open());
  CustomizeController& c = *game.controller();
  ASSERT_TRUE(game.Tap("NextWeapon"));
  ASSERT_EQ(c.SelectedWeaponN, 1);
  ASSERT_TRUE(game.Tap("FollowButton"));
  EXPECT_EQ(game.Stored("Facebook_Subscribed"), 1);
  EXPECT_TRUE(game.Shown("OpenWeapon")) << "openable at once";
  EXPECT_FALSE(game.Shown("FollowButton"));
  EXPECT_EQ(game.Stored("Weapon"), 0);

  const int rings = game.Plays("Collect");
  ASSERT_TRUE(game.Tap("OpenWeapon"));
  EXPECT_EQ(game.Plays("Collect"), rings + 1) << "an opening rings";
  EXPECT_EQ(game.Stored("Weapon_1_Opened"), 1);
  EXPECT_EQ(game.Stored("Weapon"), 1);
  EXPECT_TRUE(game.Shown("SelectButton"));
  EXPECT_TRUE(c.Opening);
  const engine::Transform* effect = c.WeaponChoice->transform().Find("OpenEffect");
  ASSERT_TRUE(effect);
  EXPECT_TRUE(effect->gameObject().GetComponent<engine::ParticleSystem>()->isPlaying()) << "the sparks fly";
  // The reveal brings the rifle's own colours back, exactly, once it has run.
  const std::vector<MaterialInfo> captured = c.WeaponColors;
  ASSERT_FALSE(captured.empty());
  {
    // Two frames into the reveal the rifle is still nearly black.
    const std::vector<const engine::Material*> now = game.ModelMaterials(1);
    ASSERT_EQ(now.size(), captured.size());
    for (size_t i = 0; i < now.size(); ++i) {
      const engine::Color a = now[i]->color, b = captured[i].MaterialColor;
      EXPECT_LE(a.r + a.g + a.b, 0.2f * (b.r + b.g + b.b) + 1e-4f) << "material " << i;
    }
  }
  game.runner.Run(static_cast<uint64_t>(60 * (CustomizeController::kRevealSeconds + 0.3f)));
  EXPECT_FALSE(c.Opening);
  const std::vector<const engine::Material*> revealed = game.ModelMaterials(1);
  ASSERT_EQ(revealed.size(), captured.size());
  for (size_t i = 0; i < revealed.size(); ++i) {
    EXPECT_EQ(revealed[i]->color, captured[i].MaterialColor) << "material " << i;
    EXPECT_EQ(revealed[i]->GetFloat("_Metallic"), captured[i].MaterialMetallic) << "material " << i;
  }

  ASSERT_TRUE(game.Close("SelectButton"));
  const std::string sniper = "Rifle" + content::MatchRifles()[1].name;
  ASSERT_TRUE(game.shooter()->gunController());
  EXPECT_EQ(game.shooter()->gunController()->gameObject().name(), sniper);
  game.runner.Run(2);
  EXPECT_EQ(game.world.FindObjectsOfType<ShootingGun>().size(), 1u) << "the old rifle is gone";
  // The next aim raises the new rifle, with the stored sight on it.
  const Vec2 middle{540, 1200};
  game.runner.pointer().Press(middle);
  ASSERT_TRUE(game.runner.RunUntil([&] { return game.shooter()->gamingStatus() == PlayerGamingStatus::Aim; }, 240));
  ShootingGun* gun = game.shooter()->gunController();
  ASSERT_TRUE(gun && gun->gameObject().activeInHierarchy());
  EXPECT_EQ(gun->gameObject().name(), sniper);
  ASSERT_TRUE(game.shooter()->redDot());
  EXPECT_TRUE(game.shooter()->redDot()->transform().IsChildOf(gun->transform()));
  game.runner.pointer().Release(middle);
}

TEST(CustomizeScenarioTest, ARedDotChosenOnAClosedRifleIsStoredButNotDrawnOnIt) {
  CustomizeGame game({{"Miss_1_Achievement", 1}});
  ASSERT_TRUE(game.StartMatch());
  EXPECT_TRUE(game.Shown("CustomizeSignal")) << "red dot 1 can be opened";
  ASSERT_TRUE(game.Open());
  CustomizeController& c = *game.controller();
  EXPECT_TRUE(game.Shown("RedDotOpen1"));
  EXPECT_FALSE(game.Shown("RedDotOpen2"));
  EXPECT_TRUE(game.Shown("RedDotLockedText1"));
  EXPECT_FALSE(game.Shown("RedDotLockedText0"));
  ASSERT_TRUE(game.Tap("RedDotOpen1"));
  EXPECT_EQ(game.Stored("RedDot_1_Opened"), 1);
  EXPECT_EQ(game.Stored("RedDot"), 0) << "opening does not choose";
  EXPECT_FALSE(game.Shown("RedDotOpen1"));
  EXPECT_FALSE(c.CustomizeSignal->gameObject().activeSelf()) << "nothing is left to open";
  EXPECT_EQ(game.DrawnRedDots(0), std::vector<int>{0});

  // On the closed rifle 1: the choice is stored, but its silhouette carries no sight.
  ASSERT_TRUE(game.Tap("NextWeapon"));
  ASSERT_EQ(c.SelectedWeaponN, 1);
  ASSERT_TRUE(game.Tap("RedDot1"));
  EXPECT_EQ(game.Stored("RedDot"), 1);
  EXPECT_TRUE(game.DrawnRedDots(1).empty());
  const auto* face = game.world.Find("RedDot1")->GetComponent<engine::ui::Image>();
  EXPECT_EQ(face->sprite, c.RedDotsInfo[1].ChoosedSprite);
  EXPECT_EQ(game.world.Find("RedDot0")->GetComponent<engine::ui::Image>()->sprite, c.RedDotsInfo[0].ActiveSprite);
  // A closed red dot cannot be chosen.
  ASSERT_TRUE(game.Tap("RedDot2"));
  EXPECT_EQ(game.Stored("RedDot"), 1);

  // Back on the open rifle the chosen sight is drawn on it; closing arms the shooter with it.
  ASSERT_TRUE(game.Tap("PreviousWeapon"));
  EXPECT_EQ(game.DrawnRedDots(0), std::vector<int>{1});
  ASSERT_TRUE(game.Close("CustomizeClose"));
  ASSERT_TRUE(game.shooter()->redDot());
  EXPECT_EQ(game.shooter()->redDot()->gameObject().name(), "RedDot" + content::art::SightStyleName(1));
}

TEST(CustomizeScenarioTest, TheMarkerShowsWhenSomethingCanBeOpened) {
  struct Case {
    std::vector<std::pair<std::string, int>> stored;
    bool shown;
  };
  const Case cases[] = {
      {{}, false},
      {{{"Shoot_5_Achievement", 1}}, true},
      {{{"Shoot_5_Achievement", 1}, {"Weapon_2_Opened", 1}}, false},
      {{{"Facebook_Subscribed", 1}}, true},
      {{{"Max_5_Achievement", 1}}, true},
      {{{"Max_5_Achievement", 1}, {"RedDot_2_Opened", 1}}, false},
      {{{"Cash_5_Achievement", 2}}, false},  // a flag is set only when it is 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.empty() ? "first run" : c.stored.front().first);
    CustomizeGame game(c.stored);
    ASSERT_TRUE(game.StartMatch());
    EXPECT_EQ(game.Shown("CustomizeSignal"), c.shown);
  }
}

}  // namespace
