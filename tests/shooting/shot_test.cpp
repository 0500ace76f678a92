// The shot solution: the wind bend, the ordered walk through the struck targets, misses on
// scenery and into the open, the recoil draws and the computer's ring draw.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "engine/expect_near.h"
#include "match/game_controller.h"
#include "shooter_fixture.h"
#include "shooting/shooting_wind.h"

namespace {

using engine::Vec3;
using shooter_test::AddTarget;
using shooter_test::AddWall;
using shooter_test::Range;

// Without a game controller in the world there is no wind, so tests that need a bend call this
// first. The world keeps the object and the pointer returned is only for setting it up.
GameController* AddGameController(engine::World& world, ShootingPlayerController* shooter) {
  engine::BuildScope build(world);
  auto* game = world.CreateObject("GameController")->AddComponent<GameController>();
  game->playerController = shooter;
  return game;
}

// Direction and strength are separate fields. The tests that follow expect a sideways push of
// direction times intensity for every 200 units forward.
std::shared_ptr<ShootingWind> Wind(Vec3 direction, float intensity) {
  auto wind = std::make_shared<ShootingWind>();
  wind->direction = direction;
  wind->intensity = intensity;
  return wind;
}

// GetFrieData both returns the solution and stores it as the shooter's current one, so the two
// must be the same object.
TEST(ShotSolutionTest, RecordsTheShooterAndTheMuzzle) {
  Range range;
  const FireDataPtr data = range.shooter->GetFrieData();
  EXPECT_EQ(range.shooter->fireData(), data);
  EXPECT_EQ(data->firePlayer.get(), range.shooter);
  ExpectNear(data->firePosition, range.shooter->gunController()->firePosition->transform().position());
}

// Resistance works as a percentage taken off the wind. Strength 10 over 50 units gives 10 / 200 *
// 50 = 2.5 sideways at 0, half of that at 50, and nothing at 100.
struct WindCase {
  float resistance;
  float sideways;  // metres at 50 units
};

class ShotWindTest : public ::testing::TestWithParam<WindCase> {};

TEST_P(ShotWindTest, TheWindBendsTheRayByTheProjectilesResistance) {
  Range range(GetParam().resistance);
  GameController* game = AddGameController(range.world, range.shooter);
  game->SetGameWind(Wind({1, 0, 0}, 10));
  AddTarget(range.world, {0, 0, 50}, false, 5);
  const FireDataPtr data = range.shooter->GetFrieData();
  ASSERT_EQ(data->targets.size(), 1u);
  // The face is 0.025 in front of the target's centre.
  const float face = 50 - 0.025f;
  // A struck target's position is local to that target, and the ray stops at the face. The
  // expected offset is therefore scaled to 49.975 / 50: for 2.5 that gives 2.49875.
  EXPECT_NEAR(data->targetPositions[0].x, GetParam().sideways * face / 50, 1e-4f);
  EXPECT_NEAR(data->targetPositions[0].y, 0, 1e-4f);
  const Vec3 hit = data->GetHitPosition(0);
  // The angle is measured from the world origin, where the shot starts, so it checks the direction
  // of the ray independently of the depth at which it stopped.
  EXPECT_NEAR(std::atan2(hit.x, hit.z), std::atan(GetParam().sideways / 50), 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Resistances, ShotWindTest,
                         ::testing::Values(WindCase{0, 2.5f}, WindCase{50, 1.25f}, WindCase{100, 0}));

TEST(ShotWindTest, FullWindTurnsTheRayAboutTwoPointEightSixDegrees) {
  EXPECT_NEAR(std::atan(10.0f / 200.0f) * engine::math::kRad2Deg, 2.862f, 1e-3f);
  Range range;
  GameController* game = AddGameController(range.world, range.shooter);
  game->SetGameWind(Wind({1, 0, 0}, 10));
  AddWall(range.world, {0, 0, 30});
  const FireDataPtr data = range.shooter->GetFrieData();
  // A wall gives a world point instead of a local one, so the point itself can be used as the
  // direction from the origin.
  const Vec3 p = data->targetPositions.at(0);
  EXPECT_NEAR(engine::math::Angle(p, {0, 0, 1}), 2.862f, 1e-3f);
}

// The counterpart of the wind cases: without a controller the ray goes straight to the centre, is
// recorded 0.025 in front of it, and earns the centre ring's 5.
TEST(ShotWindTest, NoGameControllerNoBend) {
  Range range;
  AddTarget(range.world, {0, 0, 50}, false, 5);
  const FireDataPtr data = range.shooter->GetFrieData();
  ASSERT_EQ(data->targets.size(), 1u);
  ExpectNear(data->targetPositions[0], Vec3(0, 0, -0.025f), 1e-4f);
  EXPECT_EQ(data->ring, 5);
}

// The ray passes through the centre of the front target and meets the back one 0.5 to the left of
// its centre. The solution has to sort the hits by distance, then add up the rings while the
// targets let the bullet through.
TEST(ShotWalkTest, APuncturableTargetInFrontAddsItsRingToTheOneBehind) {
  Range range;
  // Created far first, so the cast returns them out of distance order.
  ShootingTarget* back = AddTarget(range.world, {0.5f, 0, 20});
  ShootingTarget* front = AddTarget(range.world, {0, 0, 10}, true);
  const FireDataPtr data = range.shooter->GetFrieData();
  ASSERT_EQ(data->targets.size(), 2u);
  EXPECT_EQ(data->targets[0].get(), front);
  EXPECT_EQ(data->targets[1].get(), back);
  ASSERT_EQ(data->targetPositions.size(), 2u);
  ExpectNear(data->targetPositions[0], {0, 0, -0.025f}, 1e-4f);      // local to the front target
  ExpectNear(data->targetPositions[1], {-0.5f, 0, -0.025f}, 1e-4f);  // local to the back one
  EXPECT_EQ(data->ring, 5 + 3);  // the centre of the front, the third ring of the back
  EXPECT_FALSE(data->isMiss());
  ExpectNear(data->GetHitPosition(1), {0, 0, 19.975f}, 1e-4f);
  // An index past the last hit gives the zero vector, so callers cannot tell it from a real hit at
  // the origin by the value alone.
  ExpectNear(data->GetHitPosition(2), Vec3(0));
}

// The wall is created first and lies on the same ray, but once a target has been struck scenery
// adds no end point. Two centre hits give 5 + 5 = 10.
TEST(ShotWalkTest, OnlyPuncturableTargetsEndThePathAtTheLastOneSceneryBehindIsSkipped) {
  Range range;
  AddWall(range.world, {0, 0, 40});
  AddTarget(range.world, {0, 0, 10}, true);
  ShootingTarget* last = AddTarget(range.world, {0, 0, 20}, true);
  const FireDataPtr data = range.shooter->GetFrieData();
  ASSERT_EQ(data->targets.size(), 2u);
  EXPECT_EQ(data->targets[1].get(), last);
  EXPECT_EQ(data->targetPositions.size(), 2u);  // no world point
  EXPECT_EQ(data->ring, 10);
}

TEST(ShotWalkTest, AWallInFrontIsAMissAtTheWall) {
  Range range;
  AddWall(range.world, {0, 0, 10.5f});
  AddTarget(range.world, {0, 0, 20});
  const FireDataPtr data = range.shooter->GetFrieData();
  EXPECT_TRUE(data->isMiss());
  ASSERT_EQ(data->targetPositions.size(), 1u);
  // The wall's centre is at 10.5 and its near face at 10. The recorded point is on that face, and
  // the target behind it contributes neither a hit nor a ring.
  ExpectNear(data->targetPositions[0], {0, 0, 10}, 1e-4f);
  EXPECT_EQ(data->ring, 0);
}

// The wall's face is 80 away, beyond the 50 unit limit for a recorded point. The point still
// follows the wind: (0, 20, 200) scaled to length 50 is about (0, 4.98, 49.75).
TEST(ShotWalkTest, AFarWallGivesAPointFiftyUnitsAlongTheBentRay) {
  Range range;
  GameController* game = AddGameController(range.world, range.shooter);
  game->SetGameWind(Wind({0, 1, 0}, 20));
  AddWall(range.world, {0, 0, 80.5f});
  const FireDataPtr data = range.shooter->GetFrieData();
  ASSERT_EQ(data->targetPositions.size(), 1u);
  const Vec3 p = data->targetPositions[0];
  EXPECT_NEAR(glm::length(p), 50, 1e-3f);
  ExpectNear(engine::math::Normalize(p), engine::math::Normalize(Vec3(0, 20, 200)), 1e-5f);
}

// With nothing struck the point ignores the wind. Along the bent ray x would be about 2.5 instead
// of 0. GetHitPosition returns the point unchanged, since there is no target to convert it from.
TEST(ShotWalkTest, NothingOnTheRayIsAMissFiftyUnitsStraightAheadNotAlongTheWind) {
  Range range;
  GameController* game = AddGameController(range.world, range.shooter);
  game->SetGameWind(Wind({1, 0, 0}, 10));
  const FireDataPtr data = range.shooter->GetFrieData();
  EXPECT_TRUE(data->isMiss());
  ASSERT_EQ(data->targetPositions.size(), 1u);
  ExpectNear(data->targetPositions[0], {0, 0, 50}, 1e-4f);
  ExpectNear(data->GetHitPosition(0), {0, 0, 50}, 1e-4f);
}

// The ray passes about 1.27 from the target's centre, outside the round face but still on its
// collider. A score of 0 is thus not the same as a miss, and isMiss has to be asked separately.
TEST(ShotWalkTest, ATargetsColliderOutsideItsFaceIsAStruckTargetWorthNothing) {
  Range range;
  AddTarget(range.world, {0.9f, 0.9f, 20});
  const FireDataPtr data = range.shooter->GetFrieData();
  EXPECT_FALSE(data->isMiss());
  EXPECT_EQ(data->ring, 0);
}

// Both targets overlap the ray at the same depth, so the sort must not swap equal distances. The
// first one is not puncturable, which ends the walk there and leaves a single target.
TEST(ShotWalkTest, HitsAtEqualDistanceKeepTheCastsOrder) {
  Range range;
  ShootingTarget* first = AddTarget(range.world, {-0.5f, 0, 20});
  AddTarget(range.world, {0.5f, 0, 20});
  const FireDataPtr data = range.shooter->GetFrieData();
  ASSERT_EQ(data->targets.size(), 1u);
  EXPECT_EQ(data->targets[0].get(), first);
}

TEST(ShotWalkTest, TheSolutionFollowsTheView) {
  Range range;
  AddTarget(range.world, {0, 0, 20}, false, 10);
  range.shooter->transform().SetLocalEulerAngles({0, 10, 0});
  const FireDataPtr data = range.shooter->GetFrieData();
  ASSERT_EQ(data->targets.size(), 1u);
  // The shot turns with the player's yaw: 19.975 * tan(10 degrees) is about 3.52 to the side.
  EXPECT_NEAR(data->targetPositions[0].x, (20 - 0.025f) * std::tan(10 * engine::math::kDeg2Rad), 1e-4f);
}

// Each shot must draw yaw first and pitch second from the tournament client. Drawing in another
// order, or once more or less, would shift every later number in the sequence.
TEST(ShotRecoilTest, TwoShotsDrawFourTournamentNumbersXYXY) {
  Range range;
  for (int shot = 0; shot < 2; ++shot) {
    range.PressAndAim();
    range.pointer().Release();
    ASSERT_TRUE(range.StepUntil([&] { return range.shooter->gamingStatus() == PlayerGamingStatus::Wait; }, 5000));
  }
  std::vector<std::string> draws;
  // The client's log also holds other calls, so only those starting with "Random" are kept. The
  // text from " =" on is cut away, leaving the range asked for and not the value returned.
  for (const std::string& call : range.client.calls)
    if (call.rfind("Random", 0) == 0) draws.push_back(call.substr(0, call.find(" =")));
  EXPECT_EQ(draws, (std::vector<std::string>{"RandomFloat -0.525 0.525", "RandomFloat 0.525 1.25",
                                             "RandomFloat -0.525 0.525", "RandomFloat 0.525 1.25"}));
}

TEST(ShotRecoilTest, RecoilSubtractsTheDrawsFromTheStoredAngles) {
  Range range;
  // Just under 1 gives the top of the yaw range, 0.525, and 0.5 gives the middle of the pitch
  // range, 0.8875. The angles 2 and 1 therefore end at about 1.475 and 0.1125.
  range.client.values = {1.0f - 1e-6f, 0.5f};
  range.shooter->rotateViewX = 2;
  range.shooter->rotateViewY = 1;
  range.shooter->CalculatingRecoil();
  EXPECT_NEAR(range.shooter->rotateViewX, 2 - 0.525f, 1e-4f);
  EXPECT_NEAR(range.shooter->rotateViewY, 1 - (0.525f + 1.25f) / 2, 1e-4f);
}

TEST(ComputerShotTest, RingDrawFollowsTheLevelWeights) {
  Range range;
  // The trace of the draw is written at Debug level, so the minimum is lowered for three draws and
  // raised again before the long loop, which would otherwise log every one of its draws.
  engine::Log::SetMinimumLevel(engine::LogLevel::Debug);
  engine::Log::ClearRecords();
  for (int i = 0; i < 3; ++i) range.shooter->GetAIFireRing();
  EXPECT_EQ(engine::Log::Count(engine::LogLevel::Debug, "Total:"), 3u);
  EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Debug, "  Pro:"));
  engine::Log::SetMinimumLevel(engine::LogLevel::Info);

  std::map<int, int> counts;
  const int kDraws = 20000;
  for (int i = 0; i < kDraws; ++i) ++counts[range.shooter->GetAIFireRing()];
  // No level: L = 0, weights 8/12, 10/6, 9/7 and 8/8.
  const float total = 8.0f / 12 + 10.0f / 6 + 9.0f / 7 + 1;
  // The weights add up to about 4.62, so the expected shares are roughly 0.144 for 12, 0.361 for
  // 10, 0.278 for 9 and 0.217 for 8. With 20000 draws the tolerance of 0.015 is several standard
  // deviations wide.
  EXPECT_NEAR(counts[12] / float(kDraws), (8.0f / 12) / total, 0.015f);
  EXPECT_NEAR(counts[10] / float(kDraws), (10.0f / 6) / total, 0.015f);
  EXPECT_NEAR(counts[9] / float(kDraws), (9.0f / 7) / total, 0.015f);
  EXPECT_NEAR(counts[8] / float(kDraws), 1 / total, 0.015f);
  // The sum allows 7 as a fifth result without checking its share, and fails if any other value
  // was ever drawn.
  EXPECT_EQ(counts[12] + counts[10] + counts[9] + counts[8] + counts[7], kDraws);
  EXPECT_TRUE(range.client.calls.empty());  // the engine's generator, not the tournament's
}

TEST(ComputerShotTest, TheBattleSolutionDrawsItsRingEvenWithNothingToAimAt) {
  Range range;
  // A copy of the generator taken beforehand. Advancing it by one value and comparing the next
  // output proves that the solution made exactly one draw, even though there was no target to use
  // it on.
  engine::Random before = range.world.random();
  const FireDataPtr data = range.shooter->GetBattleFireData();
  EXPECT_EQ(range.shooter->fireData(), data);
  EXPECT_TRUE(data->isMiss());
  // This differs from the player's solution, which records a point 50 units ahead when it hits
  // nothing. Here the list stays empty.
  EXPECT_TRUE(data->targetPositions.empty());
  EXPECT_EQ(data->ring, 0);
  before.Value();  // the ring draw
  EXPECT_EQ(range.world.random().Next32(), before.Next32());
}

}  // namespace
