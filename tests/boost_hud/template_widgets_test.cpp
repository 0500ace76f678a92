// The shooting template's pieces kept beside the match: the stock booster record and the windows.
#include <gtest/gtest.h>

#include "boost_hud/shooting_game_booster.h"
#include "boost_hud/ui_gaming_ui_manager.h"
#include "boost_hud/ui_show_game_info.h"
#include "match/match_fixture.h"

namespace {

using match_test::MatchScene;

// The type must be set before Load, because the store key is built from it. One component serves
// both kinds here, which shows that loading again replaces the count with that of the new key.
TEST(ShootingGameBoosterTest, CountLivesUnderItsKindsKeyAndNeverGoesNegative) {
  MatchScene scene;
  auto* booster = scene.world.CreateObject("Stock")->AddComponent<ShootingGameBooster>();
  booster->type = ShootingGameBooster::BoosterType::ScoreBouns;
  booster->Load();
  // A key that was never saved reads as 0.
  EXPECT_EQ(booster->count(), 0);
  booster->ChangeCount(3);
  EXPECT_EQ(scene.Saved("BoosterCountScoreBouns"), 3);
  // 3 - 5 would be -2; the count stops at 0, and the limited value is also what gets saved.
  booster->ChangeCount(-5);
  EXPECT_EQ(booster->count(), 0);
  EXPECT_EQ(scene.Saved("BoosterCountScoreBouns"), 0);
  scene.world.store().SetInt("BoosterCountMaxZoom", 7);
  booster->type = ShootingGameBooster::BoosterType::MaxZoom;
  booster->Load();
  EXPECT_EQ(booster->count(), 7);
}

TEST(ShowGameInfoTest, ShowsTheMatchValues) {
  MatchScene scene;
  scene.Start();
  // A ring of 10 at full aim scores 1000 * 1.4 = 1400, the score expected below.
  scene.FireAndLand(10, 1);
  scene.record().SetRewardCoin(12);
  const struct {
    UI_ShowGameInfo::InfoType type;
    const char* shown;
  } cases[] = {{UI_ShowGameInfo::InfoType::Score, "1400"},
               {UI_ShowGameInfo::InfoType::Bullet, "4"},
               {UI_ShowGameInfo::InfoType::RewardCoin, "X12"},
               {UI_ShowGameInfo::InfoType::RoundLeft, "2"}};
  for (const auto& c : cases) EXPECT_EQ(UI_ShowGameInfo::Value(c.type), c.shown) << static_cast<int>(c.type);
  // The text is added first, so the info component finds it on its own object when it starts.
  auto* text = scene.world.CreateObject("Info")->AddComponent<engine::ui::Text>();
  auto* info = text->gameObject().AddComponent<UI_ShowGameInfo>();
  info->infoType = UI_ShowGameInfo::InfoType::Score;
  info->once = true;
  scene.Step();
  EXPECT_EQ(text->text, "1400");
  // This shot raises the match score, so an unchanged label shows that once stops later updates.
  scene.FireAndLand(10, 1);
  scene.Step();
  EXPECT_EQ(text->text, "1400") << "written once";
}

// The steps add up to about 0.3, 0.5 and 1.15 s, while the switches come at 0.4 and 1.0 s. Each
// check stays at least roughly 0.1 s from a switch, so the frames lost by cutting the step counts
// to whole numbers do not matter.
TEST(GamingUiManagerTest, SwapsTheWindowsOnTheLevelsEnd) {
  MatchScene scene;
  auto* manager = scene.world.CreateObject("Windows")->AddComponent<UI_GamingUIManager>();
  engine::GameObject* game = scene.world.CreateObject("GameUI");
  engine::GameObject* complete = scene.world.CreateObject("CompleteUI");
  // The complete window has to begin hidden, or the check between the two switches would fail.
  complete->SetActive(false);
  manager->gameUI = game;
  manager->completeUI = complete;
  scene.Start();
  scene.game->SetStatus(GameController::GameStatus::LevelComplete);
  scene.Step(static_cast<int>(0.3 / match_test::kFrame));
  EXPECT_TRUE(game->activeSelf());
  scene.Step(static_cast<int>(0.2 / match_test::kFrame));
  EXPECT_FALSE(game->activeSelf()) << "hidden 0.4 s after the level completes";
  EXPECT_FALSE(complete->activeSelf());
  scene.Step(static_cast<int>(0.65 / match_test::kFrame));
  EXPECT_TRUE(complete->activeSelf()) << "shown 0.6 s later";
}

// Uses a bare world because the match fixture would bring a controller with it.
TEST(GamingUiManagerTest, WithoutAGameControllerItHidesItselfAndSaysSo) {
  engine::World world;
  engine::Log::SetEcho(false);
  // Records are cleared before the manager is created, so the message found at the end must come
  // from this test.
  engine::Log::ClearRecords();
  auto* manager = world.CreateObject("Windows")->AddComponent<UI_GamingUIManager>();
  world.Step(1.0 / 60);
  EXPECT_FALSE(manager->gameObject().activeSelf());
  EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Error, "GameController does not exist!"));
}

}  // namespace
