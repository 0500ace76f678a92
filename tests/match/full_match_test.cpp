// A whole match with the real shooter on a hand-built range: five touches, five projectiles, the
// draws in their fixed order, and the end by shots.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "match/game_controller.h"
#include "match/game_level.h"
#include "match/magistrate.h"
#include "shooting/shooter_fixture.h"
#include "shooting/shooting_target_setting.h"

namespace {

/// A rig holding one ring target (radius 2, rings 1..5) at the rig's origin.
engine::TemplateRef TargetRig() {
  return engine::MakeTemplate("TargetRig", [](engine::GameObject& root) {
    root.AddComponent<ShootingTargetSetting>();
    engine::GameObject* face = root.world().CreateObject("Face", &root.transform());
    auto* target = face->AddComponent<ShootingTarget>();
    target->targetRadius = 2;
    for (int value = 5; value >= 1; --value) {
      RingData ring;
      ring.ring = value;
      target->ringDatas.push_back(ring);
    }
    face->AddComponent<engine::BoxCollider>()->size = engine::Vec3(4, 4, 0.05f);
  });
}

TEST(FullMatchTest, FiveRealShotsScoreDrawInOrderAndEndTheMatch) {
  engine::Log::SetEcho(false);
  shooter_test::Range range(100, false);  // a projectile that cancels the wind
  tournament::MatchInfo info;
  info.gameParameters["level"] = "9";  // rig at z = 15, no difficulty draws
  range.client.matchInfo = info;

  GameController* game = nullptr;
  Magistrate* referee = nullptr;
  engine::ui::Text* status = nullptr;
  {
    engine::BuildScope build(range.world);
    GameLevel* level = range.world.CreateObject("Level")->AddComponent<GameLevel>();
    level->TargetPrefs = {TargetRig()};
    game = range.world.CreateObject("GameController")->AddComponent<GameController>();
    game->gameLevel = level;
    game->playerController = range.shooter;
    engine::GameObject* pop = range.world.CreateObject("StatusPop");
    status = range.world.CreateObject("Status", &pop->transform())->AddComponent<engine::ui::Text>();
    referee = range.world.CreateObject("Magistrate")->AddComponent<Magistrate>();
    referee->StatusText = status;
  }
  referee->StartGame();
  range.Step();
  ASSERT_EQ(game->gameStatus(), GameController::GameStatus::Gaming);

  for (int shot = 0; shot < 5; ++shot) {
    SCOPED_TRACE(shot);
    ASSERT_TRUE(range.StepUntil([&] { return range.shooter->gamingStatus() == PlayerGamingStatus::Wait; }, 600));
    range.PressAndAim();
    range.Step(6);
    range.pointer().Release();
    ASSERT_TRUE(range.StepUntil([&] { return game->gamingData()->roundCount == shot + 1; }, 1200));
    EXPECT_EQ(game->gamingData()->fireCount, shot + 1);
  }
  ASSERT_TRUE(range.StepUntil([&] { return referee->GameEnded(); }, 600));
  EXPECT_EQ(game->gameStatus(), GameController::GameStatus::LevelComplete);
  EXPECT_EQ(status->text, "Nice Game!");
  EXPECT_GT(referee->Score(), 0);
  EXPECT_EQ(referee->Score(), game->gamingData()->gameScore);
  int booked = 0;
  for (int points : referee->FireInfo) booked += points;
  EXPECT_EQ(booked, referee->Score());  // one display refresh per shot books every shot's points

  // rig pick, first wind; then per shot the recoil and, for the first four, the next wind
  std::vector<std::string> kinds;
  for (const std::string& call : range.client.calls) {
    if (call.rfind("RandomInt 0 1", 0) == 0)
      kinds.push_back("rig");
    else if (call.rfind("RandomFloat -1 1", 0) == 0)
      kinds.push_back("windxy");
    else if (call.rfind("RandomFloat 0.5 1 ", 0) == 0)
      kinds.push_back("intensity");
    else if (call.rfind("Random", 0) == 0)
      kinds.push_back("recoil");
  }
  std::vector<std::string> expected = {"rig", "windxy", "windxy", "intensity"};
  for (int shot = 0; shot < 5; ++shot) {
    expected.insert(expected.end(), {"recoil", "recoil"});
    if (shot < 4) expected.insert(expected.end(), {"windxy", "windxy", "intensity"});
  }
  EXPECT_EQ(kinds, expected);
}

}  // namespace
