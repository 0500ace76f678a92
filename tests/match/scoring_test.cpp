// Shot scoring, outcomes and counters, winds, and the end of a match by shots.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "match_fixture.h"

namespace {

using match_test::MatchScene;
using match_test::SceneOptions;

// Drives a match scene without a real player and checks what one shot, one wind or one whole match
// leaves behind. Shots reach the game controller through Fired with a ring and a miss flag, while
// aim and boosters are set on the scene beforehand. Results are read back from the score record,
// status text, saved counters and played sounds. Wind tests feed fixed random values through the
// scene's client, so the order of draws matters. Scene.Start comes before a shot, and texts or
// icons that refresh over time need scene.Step first.
TEST(ShotPointsTest, FloatProductsRoundedUp) {
  struct Case {
    int ring;
    float aim;
    bool bonus;
    int points;
  };
  // The aim bonus grows in steps: 1.4 at 0.75 and 0.8, 1.3 at 0.5, 1.2 at 0.25 and 0.3, 1.1 at
  // 0.1, and nothing at 0 or below. Float rounding shows in ring 1 at 0.3, where 100 x 1.2f lands
  // just above 120 and becomes 121, while 900 x 1.2f rounds to exactly 1080.
  const Case cases[] = {
      {10, 0.8f, true, 1681},  // 1400 x 1.2f lies just above 1680
      {10, 0.8f, false, 1400},  {1, 0.3f, false, 121},    {9, 0.3f, false, 1080},   {12, 0.0f, false, 1200},
      {0, 0.9f, false, 0},      {1, 0.1f, false, 110},    {10, 0.75f, false, 1400}, {10, 0.5f, false, 1300},
      {10, 0.25f, false, 1200}, {10, -0.5f, false, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "ring " << c.ring << " aim " << c.aim << " bonus " << c.bonus);
    EXPECT_EQ(GameController::ShotPoints(c.ring, c.aim, c.bonus), c.points);
  }
}

struct OutcomeCase {
  const char* name;
  int ring;
  float aim;
  bool bonus;
  // Passed separately from the ring, because a shot may hit something and still score ring 0.
  bool miss;
  int points;
  const char* status;
  const char* sound;  // nullptr: none of the hit sounds
  // Keys that must be 1 after the shot. Any key of the full list that is absent here must still be
  // 0, and the order has no meaning.
  std::vector<const char*> counters;
};

TEST(FiredTest, OutcomesSetScoreStatusSoundAndCounters) {
  const char* allCounters[] = {"Shoot_Target", "Point_Target",    "BonusHit_Target",
                               "Miss_Target",  "Headshot_Target", "Wind_Target"};
  const char* hitSounds[] = {"Hit12", "Hit10", "Hit9", "Hit8", "Hit7"};
  const OutcomeCase cases[] = {
      {"ring 10 with bonus",
       10,
       0.8f,
       true,
       false,
       1681,
       "1681",
       "Hit10",
       {"Shoot_Target", "Point_Target", "BonusHit_Target"}},
      {"ring 1", 1, 0.3f, false, false, 121, "121", nullptr, {}},
      {"ring 9", 9, 0.3f, false, false, 1080, "1080", "Hit9", {}},
      {"ring 8", 8, 0.0f, false, false, 800, "800", "Hit8", {}},
      {"ring 7", 7, 0.0f, false, false, 700, "700", "Hit7", {}},
      {"ring 11", 11, 0.0f, false, false, 1100, "1100", nullptr, {}},
      {"headshot", 12, 0.0f, false, false, 1200, "HEADSHOT", "Hit12", {"Headshot_Target"}},
      {"miss", 0, 0.9f, false, true, 0, "MISS", nullptr, {"Miss_Target", "Shoot_Target"}},
      {"hit outside the rings", 0, 0.1f, false, false, 0, "MISS", nullptr, {"Miss_Target"}},
  };
  for (const OutcomeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh scene per case keeps counters and score at the result of a single shot.
    MatchScene scene;
    scene.Start();
    scene.shooter->useScoreBouns = c.bonus;
    scene.SetAim(c.aim);
    scene.game->Fired(scene.Shot(c.ring, c.miss));
    EXPECT_EQ(scene.record().gameScore, c.points);
    EXPECT_EQ(scene.statusText->text, c.status);
    for (const char* key : allCounters) {
      // The lambda compares through std::string, since comparing two const char* would compare
      // addresses.
      const bool expected = std::find_if(c.counters.begin(), c.counters.end(),
                                         [key](const char* k) { return std::string(k) == key; }) != c.counters.end();
      EXPECT_EQ(scene.Saved(key), expected ? 1 : 0) << key;
    }
    for (const char* sound : hitSounds)
      EXPECT_EQ(scene.Plays(sound), c.sound && std::string(c.sound) == sound ? 1 : 0) << sound;
    // The sum leaves open which of the two miss sounds is picked, but demands exactly one on a
    // score of 0.
    EXPECT_EQ(scene.Plays("MissA") + scene.Plays("MissB"), c.points < 1 ? 1 : 0);
  }
}

// One miss and one ring 10 both add to the counter, giving 2. The booster stays set between them
// because Fired alone does not begin a new round.
TEST(FiredTest, ClearWindBoosterCountsWhateverTheOutcome) {
  MatchScene scene;
  scene.Start();
  scene.shooter->useClearWind = true;
  scene.game->Fired(scene.Shot(0, true));
  scene.game->Fired(scene.Shot(10));
  EXPECT_EQ(scene.Saved("Wind_Target"), 2);
}

// The change comes between step 55 and step 62. On the quarter-speed game clock those 62 steps
// would count as 15.5, so a wait on game time would still show the word.
TEST(FiredTest, HeadshotPointsFollowOneRealSecondLaterEvenInSlowMotion) {
  MatchScene scene;
  scene.Start();
  scene.world.SetTimeScale(0.25f);
  scene.SetAim(0);
  scene.game->Fired(scene.Shot(12));
  EXPECT_EQ(scene.statusText->text, "HEADSHOT");
  scene.Step(55);
  EXPECT_EQ(scene.statusText->text, "HEADSHOT");
  scene.Step(7);
  EXPECT_EQ(scene.statusText->text, "1200");
}

TEST(FiredTest, EmptyMissSoundsPlayNothing) {
  MatchScene scene;
  scene.referee->MissSounds.clear();
  scene.Start();
  scene.game->Fired(scene.Shot(0, true));
  EXPECT_EQ(scene.statusText->text, "MISS");
  EXPECT_EQ(scene.Saved("Miss_Target"), 1);
}

// The fake client maps a value v to min + v x (max - min): 0.1 on 0.75..2 gives 0.875, and 0.75 on
// -1..1 gives 0.5. Integers drop the fraction, so 0.9 on 0..2 gives 1. An added or reordered draw
// shifts all later values.
TEST(WindTest, StartDrawsSceneryLevelThenFirstWindInOrder) {
  SceneOptions options;
  options.level = "11";
  MatchScene scene(options);
  // environment 0, rig 1 (two runtimes), two factors, distance 60, wind x 0.5, y 0, intensity 1
  scene.client.values = {0.0f, 0.9f, 0.1f, 0.2f, 0.0f, 0.75f, 0.5f, 0.5f};
  scene.Start();
  std::vector<std::string> draws;
  for (const std::string& call : scene.client.calls)
    if (call.rfind("Random", 0) == 0) draws.push_back(call);
  EXPECT_EQ(draws, (std::vector<std::string>{"RandomInt 0 2 = 0", "RandomInt 0 2 = 1", "RandomFloat 0.75 2 = 0.875",
                                             "RandomFloat 0.75 2 = 1", "RandomInt 60 90 = 60", "RandomFloat -1 1 = 0.5",
                                             "RandomFloat -1 1 = 0", "RandomFloat 0.5 1.5 = 1"}));
  EXPECT_EQ(scene.game->gameStatus(), GameController::GameStatus::Gaming);
  ASSERT_TRUE(scene.game->gameWind());
  // The drawn vector (0.5, 0) is stored at unit length, so strength comes from the intensity
  // alone.
  EXPECT_TRUE(engine::math::Approximately(scene.game->gameWind()->direction, engine::Vec3(1, 0, 0)));
  EXPECT_TRUE(scene.game->haveWind());
  EXPECT_EQ(scene.windText->text, "Wind: 1.00");
  // A turn of -90 degrees reads back as 270.
  EXPECT_NEAR(scene.windArrow->transform().localEulerAngles().z, 270.0f, 1e-3f);
  EXPECT_TRUE(scene.windPulse->IsPlaying("Pulse"));
  EXPECT_TRUE(scene.environments[0]->activeSelf());
  EXPECT_FALSE(scene.environments[1]->activeSelf());
  EXPECT_EQ(scene.world.service<engine::RenderSettings>().fogColor, engine::Color(0.1f, 0.2f, 0.3f, 1));
}

TEST(WindTest, WindToTheLeftTurnsTheArrowTheOtherWay) {
  MatchScene scene;
  scene.client.values = {0.0f, 0.0f, 0.5f, 0.0f, 0.25f, 0.5f, 0.5f};  // rig A: one factor; x -0.5, y 0
  scene.Start();
  ASSERT_TRUE(scene.game->gameWind());
  EXPECT_LT(scene.game->gameWind()->direction.x, 0.0f);
  EXPECT_NEAR(scene.windArrow->transform().localEulerAngles().z, 90.0f, 1e-3f);
}

TEST(WindTest, ClearWindLeavesNoWindAndTheDisplayShowsZero) {
  MatchScene scene;
  scene.Start();
  scene.shooter->useClearWind = true;
  const size_t draws = scene.WindDraws();
  scene.game->UpdateWind();
  EXPECT_FALSE(scene.game->gameWind());
  EXPECT_FALSE(scene.game->haveWind());
  EXPECT_EQ(scene.WindDraws(), draws);
  // The display catches up on the next step, not inside UpdateWind.
  scene.Step();
  EXPECT_EQ(scene.windText->text, "Wind: 0.00");
  EXPECT_NEAR(scene.windArrow->transform().localEulerAngles().z, 0.0f, 1e-4f);
}

TEST(WindTest, NextRoundClearsBoostersAndTheFifthShotDrawsNoWind) {
  MatchScene scene;
  scene.Start();
  EXPECT_EQ(scene.WindDraws(), 2u);
  scene.shooter->useMaxZoom = scene.shooter->useScoreBouns = scene.shooter->useClearWind = true;
  for (int shot = 1; shot <= 4; ++shot) {
    scene.FireAndLand(10, 0.5f);
    EXPECT_FALSE(scene.shooter->useMaxZoom || scene.shooter->useScoreBouns || scene.shooter->useClearWind);
    // After shot 1 the count goes from 2 to 4 although the clear-wind booster was set, so boosters
    // must be cleared before the next wind is drawn.
    EXPECT_EQ(scene.WindDraws(), 2u + 2u * static_cast<size_t>(shot));
  }
  const std::shared_ptr<ShootingWind> beforeLast = scene.game->gameWind();
  scene.FireAndLand(10, 0.5f);
  EXPECT_EQ(scene.WindDraws(), 10u);
  EXPECT_EQ(scene.game->gameWind(), beforeLast);
  EXPECT_EQ(scene.record().roundCount, 5);
}

// Firing and landing are separate events. onFire uses up the shot, Fired scores it, and the match
// may end only after both, once the shooter is back in Wait.
TEST(MatchEndTest, EndsOnlyOnceTheLastShotHasLandedAndTheShooterWaits) {
  MatchScene scene;
  scene.Start();
  for (int i = 0; i < 4; ++i) scene.FireAndLand(9, 0.0f);
  // the fifth shot leaves the weapon; its projectile is still being watched
  scene.shooter->onFire.Invoke(scene.Shot(10));
  scene.shooter->SetGamingStatus(PlayerGamingStatus::ShowHitPos);
  scene.Step(30);
  EXPECT_EQ(scene.game->gameStatus(), GameController::GameStatus::Gaming);
  EXPECT_TRUE(scene.referee->GameStarted());

  scene.SetAim(0);
  scene.game->Fired(scene.Shot(10));
  scene.shooter->SetGamingStatus(PlayerGamingStatus::Wait);
  scene.Step();
  EXPECT_EQ(scene.game->gameStatus(), GameController::GameStatus::LevelComplete);
  EXPECT_FALSE(scene.referee->GameStarted());
  EXPECT_EQ(scene.Plays("EndGame"), 1);
  scene.Step(61);
  EXPECT_EQ(scene.statusText->text, "Nice Game!");
  EXPECT_FALSE(scene.finishWindow->activeSelf());
  scene.Step(61);
  EXPECT_TRUE(scene.referee->GameEnded());
  EXPECT_TRUE(scene.finishWindow->activeSelf());
  // Four ring 9 shots at 900 plus a ring 10 at 1000 make 4600.
  EXPECT_EQ(scene.referee->Score(), 4 * 900 + 1000);
  EXPECT_EQ(scene.lines[4]->text, "1000");
}

TEST(MatchEndTest, ShotIconsFollowTheShotsLeft) {
  MatchScene scene;
  scene.Start();
  for (auto* icon : scene.bullets) EXPECT_TRUE(icon->gameObject().activeSelf());
  scene.FireAndLand(10, 0.0f);
  scene.FireAndLand(10, 0.0f);
  scene.Step();
  int shown = 0;
  for (auto* icon : scene.bullets) shown += icon->gameObject().activeSelf() ? 1 : 0;
  EXPECT_EQ(shown, 3);
  EXPECT_FALSE(scene.bullets[3]->gameObject().activeSelf());
}

}  // namespace
