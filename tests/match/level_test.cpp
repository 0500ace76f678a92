// Level generation: the rig pick, the difficulty draws and their order, the fall-backs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "match/game_level.h"
#include "match_fixture.h"

namespace {

using match_test::RigTemplate;

/// A world holding only a level, with the client answering draws from `values` first.
struct LevelWorld {
  // Members are destroyed in reverse order, so the client goes before the world. The destructor
  // body runs before either and clears the current client, so nothing can reach a dead client
  // while the world is torn down.
  engine::World world;
  tournament_local::ScriptedTournamentClient client;
  GameLevel* level = nullptr;

  // Leaving out levelParameter leaves the "level" key absent, while withMatchInfo = false leaves
  // the client without match info, so levelParameter and cash are then ignored. The constructor
  // stops short of LoadData, so a test can still seed the store or the generator first.
  LevelWorld(std::optional<std::string> levelParameter, std::vector<engine::TemplateRef> rigs,
             std::vector<float> values = {}, bool withMatchInfo = true, std::optional<bool> cash = std::nullopt) {
    engine::Log::SetEcho(false);
    // Log records are shared by the whole process, so they are cleared here to keep an earlier
    // test's errors out of this one's checks.
    engine::Log::ClearRecords();
    if (withMatchInfo) {
      tournament::MatchInfo info;
      if (levelParameter) info.gameParameters["level"] = *levelParameter;
      info.cashFlag = cash;
      client.matchInfo = info;
    }
    client.values.assign(values.begin(), values.end());
    tournament::TournamentClient::SetCurrent(&client);
    level = world.CreateObject("Level")->AddComponent<GameLevel>();
    level->TargetPrefs = std::move(rigs);
  }
  ~LevelWorld() { tournament::TournamentClient::SetCurrent(nullptr); }

  // Keeps only the random calls from the client's log, in call order. Each entry holds the bounds
  // and the result, so comparing the list checks order, ranges and values together.
  std::vector<std::string> Draws() const {
    std::vector<std::string> out;
    for (const std::string& call : client.calls)
      if (call.rfind("Random", 0) == 0) out.push_back(call);
    return out;
  }
  // Reads the animation times as they stand after LoadData, with any difficulty factor already
  // applied. Without a rig the list is empty.
  std::vector<float> Durations() const {
    std::vector<float> out;
    if (engine::GameObject* rig = level->rigObject())
      for (Vok_TweenRuntime* r : rig->GetComponentsInChildren<Vok_TweenRuntime>()) out.push_back(r->animationTime);
    return out;
  }
};

float Factor(float v, float f) { return f + v * (2.0f - f); }

TEST(GameLevelTest, Level11DrawsRigThenOneFactorPerRuntimeThenDistance) {
  // The values are used strictly in draw order: 0.6 of two rigs is 1.2, cut to index 1 (RigB); the
  // next three become factors for RigB's three runtimes; the last gives 60 + 0.5 * 30 = 75.
  LevelWorld w("11", {RigTemplate("RigA", 1), RigTemplate("RigB", 3)}, {0.6f, 0.0f, 0.5f, 0.999f, 0.5f});
  w.level->LoadData();

  EXPECT_EQ(w.Draws(),
            (std::vector<std::string>{"RandomInt 0 2 = 1", "RandomFloat 0.75 2 = 0.75", "RandomFloat 0.75 2 = 1.375",
                                      "RandomFloat 0.75 2 = 1.99875", "RandomInt 60 90 = 75"}));
  ASSERT_NE(w.level->rigObject(), nullptr);
  EXPECT_EQ(w.level->rigObject()->name(), "RigB");
  ASSERT_TRUE(w.level->targetSetting());
  const std::vector<float> durations = w.Durations();
  ASSERT_EQ(durations.size(), 3u);
  // The template's runtimes start at 1, 2 and 3, so distinct base times show that each factor
  // multiplies its own runtime, in order.
  EXPECT_FLOAT_EQ(durations[0], 1.0f * Factor(0.0f, 0.75f));
  EXPECT_FLOAT_EQ(durations[1], 2.0f * Factor(0.5f, 0.75f));
  EXPECT_FLOAT_EQ(durations[2], 3.0f * Factor(0.999f, 0.75f));
  EXPECT_EQ(w.level->targetDistance(), 75);
  // The rig stands at three quarters of the target distance: 0.75 * 75 = 56.25.
  EXPECT_FLOAT_EQ(w.level->rigObject()->transform().position().z, 56.25f);
  EXPECT_TRUE(w.level->haveWind());
  EXPECT_FLOAT_EQ(w.level->minWindIntensity(), 0.5f);
  EXPECT_FLOAT_EQ(w.level->maxWindIntensity(), 1.5f);
  EXPECT_EQ(w.level->bulletLimit(), 5);
  EXPECT_EQ(w.level->timeLimit(), 3600);
  EXPECT_EQ(w.level->levelName(), "Level_Zobrix");
  EXPECT_EQ(w.level->goalType(), ShootingGameGoalType::Score);
}

// Expected results for one difficulty level. Both distances are reachable values, so maxDistance
// is one below the draw's exclusive upper bound: a draw over 60 to 90 ends at 89.
struct DifficultyCase {
  const char* level;
  float fastest;
  int minDistance, maxDistance;
  float maxWind;
};

TEST(GameLevelTest, DifficultyTableBoundsAtBothEndsOfTheStream) {
  const DifficultyCase cases[] = {{"10", 1.0f, 40, 69, 1.0f}, {"11", 0.75f, 60, 89, 1.5f}, {"12", 0.5f, 80, 109, 2.0f}};
  for (const DifficultyCase& c : cases) {
    SCOPED_TRACE(c.level);
    // One rig with one runtime needs exactly three values: rig, factor, distance.
    LevelWorld low(c.level, {RigTemplate("Rig", 1)}, {0.0f, 0.0f, 0.0f});
    low.level->LoadData();
    EXPECT_EQ(low.level->targetDistance(), c.minDistance);
    EXPECT_FLOAT_EQ(low.Durations().at(0), c.fastest);
    EXPECT_FLOAT_EQ(low.level->maxWindIntensity(), c.maxWind);

    const float top = 0.99999994f;  // the largest unit value below 1
    LevelWorld high(c.level, {RigTemplate("Rig", 1)}, {top, top, top});
    high.level->LoadData();
    // This catches rounding at the exclusive bound. In single precision 40 + 30 * top rounds up to
    // 70, yet the result has to stay at 69.
    EXPECT_EQ(high.level->targetDistance(), c.maxDistance);
    // The factor may equal 2, because 1 + top rounds to 2 in single precision; a strict comparison
    // could fail for level 10.
    EXPECT_LE(high.Durations().at(0), 2.0f);
    EXPECT_FLOAT_EQ(high.level->rigObject()->transform().position().z, 0.75f * static_cast<float>(c.maxDistance));
  }
}

TEST(GameLevelTest, OtherLevelsMakeOnlyTheRigDraw) {
  struct Case {
    const char* name;
    std::optional<std::string> level;
    bool matchInfo;
  };
  // Each case must end in the same defaults. " 11" shows that a leading space is not trimmed into
  // a valid level, and the last case that a level given without match info has no effect.
  const Case cases[] = {{"nine", "9", true},        {"thirteen", "13", true}, {"missing", std::nullopt, true},
                        {"malformed", "abc", true}, {"spaced", " 11", true},  {"no match info", "11", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LevelWorld w(c.level, {RigTemplate("RigA", 2), RigTemplate("RigB", 2)}, {0.2f}, c.matchInfo);
    w.level->LoadData();
    EXPECT_EQ(w.Draws(), (std::vector<std::string>{"RandomInt 0 2 = 0"}));
    EXPECT_EQ(w.level->targetDistance(), 20);
    EXPECT_FALSE(w.level->haveWind());
    EXPECT_FLOAT_EQ(w.level->minWindIntensity(), 0.5f);
    EXPECT_FLOAT_EQ(w.level->maxWindIntensity(), 1.0f);
    // With no factor drawn, the template's own times of 1 and 2 stay unchanged.
    EXPECT_EQ(w.Durations(), (std::vector<float>{1.0f, 2.0f}));
    EXPECT_FLOAT_EQ(w.level->rigObject()->transform().position().z, 15.0f);
  }
}

TEST(GameLevelTest, RigWithoutRuntimesMakesOnlyTheDistanceDraw) {
  // No runtime means no factor draw, so the second value goes straight to the distance: 40 + 0.5 *
  // 30 = 55. A stray factor draw would use it up and shift the stream.
  LevelWorld w("10", {RigTemplate("Still", 0)}, {0.0f, 0.5f});
  w.level->LoadData();
  EXPECT_EQ(w.Draws(), (std::vector<std::string>{"RandomInt 0 1 = 0", "RandomInt 40 70 = 55"}));
}

TEST(GameLevelTest, InactiveRuntimesDrawNoFactor) {
  auto rig = engine::MakeTemplate("Rig", [](engine::GameObject& root) {
    root.AddComponent<ShootingTargetSetting>();
    engine::GameObject* hidden = root.world().CreateObject("Hidden", &root.transform());
    hidden->AddComponent<Vok_TweenRuntime>();
    // Deactivating the object that holds the runtime is what excludes it; counting it would make
    // two factor draws below instead of one.
    hidden->SetActive(false);
    root.world().CreateObject("Shown", &root.transform())->AddComponent<Vok_TweenRuntime>();
  });
  LevelWorld w("12", {rig}, {0.0f, 0.5f, 0.5f});
  w.level->LoadData();
  EXPECT_EQ(w.client.CallCount("RandomFloat 0.5 2"), 1u);
}

TEST(GameLevelTest, SameStreamAndLevelBuildTheSameLevel) {
  // Holds copies rather than pointers, since the world and its rig are gone once the build lambda
  // returns.
  struct Built {
    std::vector<std::string> draws;
    std::string rig;
    std::vector<float> durations;
    int distance = 0;
  };
  // One match at a time: the client is current for its world's lifetime.
  auto build = [] {
    LevelWorld w("12", {RigTemplate("RigA", 2), RigTemplate("RigB", 3), RigTemplate("RigC", 1)});
    // No scripted values are given, so every draw comes from this generator. It must be seeded
    // before LoadData for both builds to see the same stream.
    w.client.generator = tournament_local::Pcg32(1234);
    w.level->LoadData();
    return Built{w.Draws(), w.level->rigObject()->name(), w.Durations(), w.level->targetDistance()};
  };
  const Built a = build();
  const Built b = build();
  EXPECT_EQ(a.draws, b.draws);
  EXPECT_EQ(a.rig, b.rig);
  EXPECT_EQ(a.durations, b.durations);
  EXPECT_EQ(a.distance, b.distance);
  // Guards against two empty lists comparing equal. The shortest case is a rig with one runtime:
  // rig, factor and distance make three draws.
  EXPECT_GE(a.draws.size(), 3u);
}

TEST(GameLevelTest, EmptyTargetPrefsLogsAndLeavesNoRig) {
  // The single value reaches the distance draw (60 + 0.5 * 30 = 75) because no rig draw comes
  // before it.
  LevelWorld w("11", {}, {0.5f});
  w.level->LoadData();
  EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Error, "TargetPrefs"));
  EXPECT_FALSE(w.level->targetSetting());
  EXPECT_EQ(w.level->rigObject(), nullptr);
  // the difficulty still applies; only the rig pick is skipped
  EXPECT_EQ(w.Draws(), (std::vector<std::string>{"RandomInt 60 90 = 75"}));
  EXPECT_TRUE(w.level->haveWind());
}

TEST(GameLevelTest, CashFlagCountsOnlyWhenTrue) {
  struct Case {
    std::optional<bool> cash;
    int expected;
  };
  for (const Case& c : {Case{true, 1}, Case{false, 0}, Case{std::nullopt, 0}}) {
    LevelWorld w("10", {RigTemplate("Rig", 0)}, {}, true, c.cash);
    // Starts the counter at a known zero, so the value read after LoadData is exactly what this
    // load added.
    w.world.store().SetInt("Cash_Target", 0);
    w.level->LoadData();
    EXPECT_EQ(w.world.store().GetInt("Cash_Target", 0), c.expected);
  }
}

TEST(GameLevelTest, NoClientLogsOnceAndUsesTheMinimum) {
  engine::World world;
  engine::Log::SetEcho(false);
  engine::Log::ClearRecords();
  tournament::TournamentClient::SetCurrent(nullptr);
  world.CreateObject("Referee")->AddComponent<Magistrate>();  // a new match resets the once-only log
  GameLevel* level = world.CreateObject("Level")->AddComponent<GameLevel>();
  level->TargetPrefs = {RigTemplate("RigA", 1), RigTemplate("RigB", 1)};
  level->LoadData();
  EXPECT_EQ(level->rigObject()->name(), "RigA");
  // Without a client the lower bound is returned, which is also why index 0, RigA, was picked
  // above.
  EXPECT_EQ(Magistrate::ZobrixRandom(3, 9), 3);
  EXPECT_FLOAT_EQ(Magistrate::ZobrixRandom(0.5f, 2.0f), 0.5f);
  // The rig pick and the two direct calls all lacked a client, yet only the first may log.
  EXPECT_EQ(engine::Log::Count(engine::LogLevel::Error, "no tournament client"), 1u);
}

TEST(GameLevelTest, InertCatalogue) {
  engine::World world;
  GameLevelManager* manager = world.CreateObject("Levels")->AddComponent<GameLevelManager>();
  GameLevel* level = world.CreateObject("Level")->AddComponent<GameLevel>();
  GameLevelGroup* named = manager->AddGroup();
  named->name = "Forest";
  GameLevelGroup* unnamed = manager->AddGroup();
  // Groups are listed in the order they were added, and one without a name shows a placeholder.
  EXPECT_EQ(manager->groupNames(), (std::vector<std::string>{"Forest", "Unnamed"}));
  EXPECT_EQ(manager->GetGroup(2), nullptr);
  EXPECT_EQ(manager->GetGroup(-1), nullptr);
  EXPECT_FALSE(unnamed->isUnlock());
  unnamed->AddLevel(level);
  // Adding the same level again is ignored, so the count stays at one.
  unnamed->AddLevel(level);
  EXPECT_EQ(unnamed->levelCount(), 1);
  EXPECT_TRUE(manager->ContainsLevel(level));
  EXPECT_EQ(unnamed->GetLevel(1), nullptr);
  // An index past the end removes nothing.
  unnamed->RemoveLevelAt(5);
  EXPECT_EQ(unnamed->levelCount(), 1);
  // Removing the group drops its levels from the lookup but does not destroy them: the level is
  // still used below. The group pointer is not used again after this.
  manager->RemoveGroup(unnamed);
  EXPECT_FALSE(manager->ContainsLevel(level));
  EXPECT_EQ(level->GetStarScore(3), 0);
  // A best score is refused here and the star score is 0, while the level itself counts as
  // unlocked even though its new group did not.
  EXPECT_FALSE(level->SetBestScore(900));
  EXPECT_EQ(level->loadSceneName(), "Game");
  EXPECT_TRUE(level->isUnlock());
}

}  // namespace
