// The per-match records, the weapon's Fire, the unlock base and the score counter.
#include <gtest/gtest.h>

#include "boost_hud/counter.h"
#include "match_fixture.h"
#include "shooting/gaming_data.h"
#include "shooting/shooting_item.h"

namespace {

using match_test::kFrame;

TEST(GamingDataTest, FiveShotsLeaveNoRoundsAndTheGoalFollowsTheScoreSign) {
  match_test::MatchScene scene;
  scene.Start();
  // No frame is stepped between the shots, so all five land at the same world time.
  for (int i = 0; i < 5; ++i) scene.FireAndLand(10, 0.5f);
  GamingData& record = scene.record();
  EXPECT_EQ(record.fireCount, 5);
  EXPECT_EQ(record.roundCount, 5);
  EXPECT_EQ(record.roundLeft(), 0);
  // A frame has been stepped, yet the record still reports the level's full limit. This time is
  // separate from the referee's 120 s clock.
  EXPECT_EQ(record.gameTimeLeft(), scene.level->timeLimit());
  EXPECT_FLOAT_EQ(record.gameTimeFloatLeft(), 3600.0f);

  // Zero is the boundary: a score of 0 still meets the minimum goal, and -1 does not.
  record.gameScore = 0;
  EXPECT_TRUE(record.meetMinGoal());
  record.gameScore = -1;
  EXPECT_FALSE(record.meetMinGoal());
  EXPECT_FALSE(record.goalSuccess());
}

// A null level is valid input. The record then reports no time left, and with no characters added
// the enemies count as run out.
TEST(GamingDataTest, WithoutALevelNoGoalIsMet) {
  GamingData record(nullptr);
  EXPECT_FALSE(record.meetMinGoal());
  EXPECT_EQ(record.gameTimeLeft(), 0);
  EXPECT_TRUE(record.enemyRunOut());
}

TEST(GamingDataTest, KillGoalCountsMatchingCharacterAndOrgan) {
  engine::World world;
  GameLevel* level = world.CreateObject("Level")->AddComponent<GameLevel>();
  level->m_goalType = ShootingGameGoalType::Kill;
  // The deer below is not created from this template; the two share just the name "Deer", and that
  // is enough for a match.
  level->m_killGoalData.m_characters = engine::MakeTemplate("Deer", [](engine::GameObject&) {});
  level->m_killGoalData.m_isFixedOrgan = true;
  level->m_killGoalData.m_fixedOrgan = ShootingOrganTargetType::Heart;
  GamingData record(level);
  auto* deer = world.CreateObject("Deer")->AddComponent<ShootingCharacters>();
  auto* boar = world.CreateObject("Boar")->AddComponent<ShootingCharacters>();
  // Only this kill has both the right character and the right organ. The next three fail on the
  // organ, the character and a null character, so the count stays 1.
  record.AddKillTarget(deer, ShootingOrganTargetType::Heart);
  record.AddKillTarget(deer, ShootingOrganTargetType::Head);
  record.AddKillTarget(boar, ShootingOrganTargetType::Heart);
  record.AddKillTarget(nullptr, ShootingOrganTargetType::Heart);
  EXPECT_EQ(record.curKillCout(), 1);

  record.AddCharacterToGame(deer);
  EXPECT_FALSE(record.enemyRunOut());
  // The flag is set after the character was added, so the record must look at it on each query
  // instead of remembering the first answer.
  deer->isRunOut = true;
  EXPECT_TRUE(record.enemyRunOut());
}

// Valid round indexes are 0 to 2. Reads outside them give null or false, and writes outside them
// are dropped.
TEST(ShootingPlayerTest, RoundsOutsideTheThreeAreIgnored) {
  ShootingPlayer player;
  EXPECT_EQ(player.GetRoundData(3), nullptr);
  EXPECT_EQ(player.GetRoundData(-1), nullptr);
  player.SetRoundScore(2, 10);
  // Scores add up instead of replacing each other: 10 + 10 gives the 20 expected below.
  player.SetRoundScore(2, 10);
  player.SetRoundScore(3, 10);
  ASSERT_NE(player.GetRoundData(2), nullptr);
  EXPECT_EQ(player.GetRoundData(2)->score, 20);
  player.SetRoundWin(1);
  player.SetRoundWin(7);
  EXPECT_TRUE(player.GetRoundWin(1));
  EXPECT_FALSE(player.GetRoundWin(7));
}

// The players are never handed the world, yet reseeding its generator with the same value gives
// both the same name.
TEST(ShootingPlayerTest, RandomNameComesFromTheEngineGenerator) {
  engine::World world;
  ShootingPlayer a, b;
  world.random().Seed(7);
  a.SetRandomName();
  world.random().Seed(7);
  b.SetRandomName();
  EXPECT_FALSE(a.playerName.empty());
  EXPECT_EQ(a.playerName, b.playerName);
}

/// A weapon on its own: muzzle at (0, 1, 2), firing at a point straight ahead.
struct GunBench {
  engine::World world;
  SoundManager* sound = nullptr;
  ShootingGun* gun = nullptr;
  // The two switches leave out the animator and the effect, so tests can show that Fire() copes
  // without either.
  GunBench(bool withAnimator, bool withEffect) {
    engine::Log::SetEcho(false);
    engine::BuildScope build(world);
    sound = world.CreateObject("Sound")->AddComponent<SoundManager>();
    world.CreateObject("Audio")->AddComponent<Vok_AudioManager>();
    engine::GameObject* root = world.CreateObject("Rifle");
    gun = root->AddComponent<ShootingGun>();
    engine::GameObject* muzzle = world.CreateObject("Muzzle", &root->transform());
    // With the root at the origin this is also the world position, and it matches the fire
    // position in Aimed().
    muzzle->transform().SetLocalPosition({0, 1, 2});
    gun->firePosition = muzzle;
    gun->bulletPref = match_test::BulletTemplate();
    gun->fireAudio.audioClip = match_test::Clip("Shot");
    if (withAnimator) {
      auto* animator = root->AddComponent<engine::Animator>();
      animator->AddState("Idle", 1, [](engine::GameObject&, float, float) {});
      // Starts true so that a test can see Fire() clear it.
      animator->AddBool("Aim", true);
      animator->AddTrigger("Shoot");
      gun->ControllingAnimator = animator;
    }
    if (withEffect) gun->FireEffect = engine::MakeTemplate("Flash", [](engine::GameObject&) {});
  }
  // The target shares x and y with the muzzle and lies 48 units ahead, so the expected direction
  // is exactly (0, 0, 1).
  FireDataPtr Aimed() {
    auto data = std::make_shared<FireData>();
    data->firePosition = engine::Vec3(0, 1, 2);
    data->targetPositions.push_back(engine::Vec3(0, 1, 50));
    return data;
  }
  // Dereferences the recording backend directly, so the bench needs one to be present.
  int ShotSounds() { return world.service<engine::AudioSystem>().recording()->CountPlays("Shot"); }
};

TEST(ShootingGunTest, FireWithoutAnimatorOrEffectStillLaunchesAndSounds) {
  GunBench bench(false, false);
  FireDataPtr data = bench.Aimed();
  ShootingBullet* bullet = bench.gun->Fire(data);
  ASSERT_NE(bullet, nullptr);
  EXPECT_TRUE(engine::math::Approximately(bullet->transform().position(), engine::Vec3(0, 1, 2)));
  EXPECT_TRUE(engine::math::Approximately(bullet->transform().forward(), engine::Vec3(0, 0, 1)));
  EXPECT_EQ(bullet->currentFireData(), data);
  // The bullet must have no parent, or it would move along with the weapon after launch.
  EXPECT_EQ(bullet->transform().parent(), nullptr);
  EXPECT_EQ(bench.ShotSounds(), 1);
}

TEST(ShootingGunTest, FireDrivesAnimatorAndCopiesEffectUnderMuzzle) {
  GunBench bench(true, true);
  ASSERT_NE(bench.gun->Fire(bench.Aimed()), nullptr);
  engine::Animator* animator = bench.gun->ControllingAnimator.get();
  EXPECT_FALSE(animator->GetBool("Aim"));
  EXPECT_TRUE(animator->IsTriggerSet("Shoot"));
  EXPECT_FLOAT_EQ(animator->speed, 0.125f);
  // The effect is looked up by its template's name among the muzzle's children.
  EXPECT_NE(bench.gun->firePosition->transform().Find("Flash"), nullptr);
}

TEST(ShootingGunTest, NullShotOrMissingProjectileLaunchesNothing) {
  GunBench bench(true, false);
  // Taken after the bench is built, so an equal count later shows that a null shot creates no
  // object at all.
  const size_t before = bench.world.objectCount();
  EXPECT_EQ(bench.gun->Fire(nullptr), nullptr);
  EXPECT_EQ(bench.world.objectCount(), before);
  EXPECT_EQ(bench.ShotSounds(), 0);
  bench.gun->bulletPref = nullptr;
  EXPECT_EQ(bench.gun->Fire(bench.Aimed()), nullptr);
  EXPECT_EQ(bench.ShotSounds(), 1);  // the weapon still fires, with nothing to fly
}

TEST(ShootingGunTest, ChildrenGoOnTheWeaponLayer) {
  engine::World world;
  engine::GameObject* root = world.CreateObject("Rifle");
  // The gun is added while the root has no children. The scope attached afterwards must still get
  // the layer, so setting it once when the gun is created would not be enough.
  root->AddComponent<ShootingGun>();
  engine::GameObject* child = world.CreateObject("Scope");
  child->transform().SetParent(&root->transform());
  EXPECT_EQ(root->layer(), engine::layers::kWeapon);
  EXPECT_EQ(child->layer(), engine::layers::kWeapon);
}

TEST(ShootingItemTest, UnlockIsSavedUnderKeyAndName) {
  engine::World world;
  ShootingGun* gun = world.CreateObject("Hunter")->AddComponent<ShootingGun>();
  EXPECT_FALSE(gun->isUnlock());
  gun->Unlock();
  EXPECT_EQ(world.store().GetInt("UnlockHunter", 0), 1);
  // A second object with the same name shares the key "UnlockHunter". It gets its state from the
  // store through Load(), not from the first gun.
  ShootingGun* again = world.CreateObject("Hunter")->AddComponent<ShootingGun>();
  again->Load();
  EXPECT_TRUE(again->isUnlock());
}

/// Steps the counter's world and records each distinct text it showed.
struct CounterBench {
  engine::World world;
  Counter* counter = nullptr;
  engine::ui::Text* text = nullptr;
  CounterBench() {
    engine::GameObject* go = world.CreateObject("Total");
    counter = go->AddComponent<Counter>();
    text = go->AddComponent<engine::ui::Text>();
    counter->TargetText = text;
  }
  std::vector<std::string> Run(int maxFrames = 2000) {
    // The list starts with the text already on display, normally the "0" set by Count(). Only
    // consecutive repeats are dropped, and maxFrames ends the loop if counting never stops.
    std::vector<std::string> shown{text->text};
    for (int i = 0; i < maxFrames && counter->counting(); ++i) {
      world.Step(kFrame);
      if (text->text != shown.back()) shown.push_back(text->text);
    }
    return shown;
  }
};

// The step of 105 fits 4230 / 40 rounded down. Forty steps reach 4200, and a last shorter one
// lands on 4230 instead of overshooting to 4305.
TEST(CounterTest, CountsUpInStepsAndLandsOnTheScore) {
  CounterBench bench;
  bench.counter->Count(4230);
  EXPECT_EQ(bench.counter->Value, 105);
  const std::vector<std::string> shown = bench.Run();
  ASSERT_EQ(shown.size(), 42u);  // "0", 40 steps to 4200, then 4230
  EXPECT_EQ(shown[1], "105");
  EXPECT_EQ(shown[40], "4200");
  EXPECT_EQ(shown.back(), "4230");
  EXPECT_EQ(bench.counter->Score, 4230);
}

// 30 / 40 would round down to 0 and never advance, so the step is at least 1. The starting "0"
// plus 30 steps makes 31 texts.
TEST(CounterTest, SmallScoresStepByOne) {
  CounterBench bench;
  bench.counter->Count(30);
  EXPECT_EQ(bench.counter->Value, 1);
  EXPECT_EQ(bench.Run().size(), 31u);
}

TEST(CounterTest, ZeroOrNegativeShowsZeroAtOnce) {
  for (int score : {0, -5}) {
    CounterBench bench;
    // The old text proves that Count() itself writes the "0"; no frame is stepped here.
    bench.text->text = "old";
    bench.counter->Count(score);
    EXPECT_EQ(bench.text->text, "0");
    EXPECT_FALSE(bench.counter->counting());
  }
}

TEST(CounterTest, ANewCountCancelsTheOld) {
  CounterBench bench;
  bench.counter->Count(100000);
  bench.world.Step(kFrame);
  bench.world.Step(kFrame);
  // If the first count were still running, its much larger steps would push the text past 40 and
  // the final check would fail.
  bench.counter->Count(40);
  EXPECT_EQ(bench.text->text, "0");
  bench.Run();
  EXPECT_EQ(bench.text->text, "40");
}

}  // namespace
