// The match simulator: whole matches through the real scenes and the lobby, played through the
// pointer only, reported from what the screen and the match's records show.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "boost_hud/boost_machine.h"
#include "boost_hud/booster.h"
#include "engine/log.h"
#include "sim/bots.h"
#include "sim/match.h"
#include "targetshot-sim/options.h"
#include "tournament_local/recording_client.h"
#include "tournament_local/scripted_client.h"

namespace {

using tournament_local::RecordedDraw;

sim::SimOptions Options(int level, uint64_t seed, sim::BotKind bot = sim::BotKind::Steady,
                        sim::BoosterUse boosters = sim::BoosterUse::None, sim::SpinMode spin = sim::SpinMode::Wait) {
  sim::SimOptions o;
  o.level = level;
  o.tournamentSeed = seed;
  o.bot = bot;
  o.boosters = boosters;
  o.spin = spin;
  return o;
}

// The reels' strips as the scene built them: [k][i] is the action of reel k's symbol i.
std::vector<std::vector<std::string>> Strips() {
  std::vector<std::vector<std::string>> strips;
  if (const BoostMachine* machine = BoostMachine::Instance.get())
    for (const SpinInfo& reel : machine->Spinners) {
      std::vector<std::string>& names = strips.emplace_back();
      for (const BoostInfo& symbol : reel.Boosters) names.emplace_back(Booster::Name(symbol.BoostType));
    }
  return strips;
}

bool Has(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

std::vector<std::string> PlayJson(const sim::SimOptions& options, int matches) {
  sim::Simulator simulator(options);
  std::vector<std::string> lines;
  for (int i = 0; i < matches; ++i) lines.push_back(sim::ToJson(simulator.PlayMatch()));
  return lines;
}

struct Quiet : ::testing::Test {
  void SetUp() override { engine::Log::SetEcho(false); }
  void TearDown() override { engine::Log::SetEcho(true); }
};

using SimTest = Quiet;

TEST_F(SimTest, TheSameArgumentsGiveTheSameBytes) {
  const sim::SimOptions runs[] = {
      Options(11, 0x5eed, sim::BotKind::Steady),
      Options(11, 0x5eed, sim::BotKind::Wild),
      Options(11, 0x5eed, sim::BotKind::Steady, sim::BoosterUse::Random, sim::SpinMode::Tap),
  };
  for (const sim::SimOptions& options : runs) {
    SCOPED_TRACE(std::string(sim::BotName(options.bot)) + " " + sim::BoosterUseName(options.boosters));
    const std::vector<std::string> first = PlayJson(options, 2);
    const std::vector<std::string> second = PlayJson(options, 2);
    EXPECT_EQ(first, second);
    // The second match of a run is a match of its own, not a copy of the first's record.
    EXPECT_NE(first[0].find("\"finished\":true"), std::string::npos);
    EXPECT_NE(first[1].find("\"finished\":true"), std::string::npos);
  }
  // ...and another tournament seed gives another match.
  EXPECT_NE(PlayJson(Options(11, 0x5eed), 1), PlayJson(Options(11, 0x5eee), 1));
}

struct Difficulty {
  int level;
  bool drawsDifficulty;
  float factorMin;
  int distanceMin, distanceMax;
  float windMax;
};

// One reel stop per reel, environment, rig, one factor per tween runtime, distance, first wind; then
// per shot the recoil (x, y) and, after the first four shots only, the next wind.
TEST_F(SimTest, DrawsComeInTheOrderTheMatchMakesThem) {
  const Difficulty table[] = {
      {10, true, 1.0f, 40, 70, 1.0f},
      {11, true, 0.75f, 60, 90, 1.5f},
      {12, true, 0.5f, 80, 110, 2.0f},
      {9, false, 0, 0, 0, 1.0f},
  };
  for (const Difficulty& d : table) {
    for (uint64_t seed : {1u, 4u}) {
      SCOPED_TRACE("level " + std::to_string(d.level) + " seed " + std::to_string(seed));
      sim::Simulator simulator(Options(d.level, seed));
      std::vector<std::vector<std::string>> strips;
      simulator.onFinishWindow = [&] { strips = Strips(); };
      const sim::MatchReport r = simulator.PlayMatch();
      ASSERT_TRUE(r.finished);
      ASSERT_EQ(r.shots.size(), 5u);
      const std::vector<RecordedDraw>& draws = r.draws;
      size_t i = 0;
      auto is = [&](RecordedDraw::Kind kind, double min, double max) {
        if (i >= draws.size()) return ::testing::AssertionFailure() << "draw " << i << " missing";
        const RecordedDraw& x = draws[i++];
        if (x.kind != kind || std::abs(x.min - min) > 1e-6 || std::abs(x.max - max) > 1e-6 || x.value < x.min ||
            !(x.value < x.max))
          return ::testing::AssertionFailure()
                 << "draw " << i - 1 << ": " << x.kindName() << " [" << x.min << ", " << x.max << ") = " << x.value;
        return ::testing::AssertionSuccess();
      };
      using K = RecordedDraw::Kind;
      // The buttons show what each reel's draw picked from its strip.
      ASSERT_EQ(strips.size(), 3u);
      ASSERT_EQ(r.boosters.size(), 3u);
      for (size_t reel = 0; reel < 3; ++reel) {
        ASSERT_TRUE(is(K::Int, 0, 3));
        EXPECT_EQ(r.boosters[reel], strips[reel].at(static_cast<size_t>(draws[reel].value))) << "reel " << reel;
      }
      ASSERT_GE(draws.size(), i + 2);
      ASSERT_TRUE(is(K::Int, 0, draws[i].max));
      EXPECT_EQ(static_cast<int>(draws[i - 1].value), r.environment);
      ASSERT_TRUE(is(K::Int, 0, draws[i].max));
      EXPECT_EQ(static_cast<int>(draws[i - 1].value), r.rig);
      if (d.drawsDifficulty) {
        while (i < draws.size() && draws[i].kind == K::Float && draws[i].max == 2.0)
          ASSERT_TRUE(is(K::Float, d.factorMin, 2.0));
        ASSERT_TRUE(is(K::Int, d.distanceMin, d.distanceMax));
        EXPECT_EQ(static_cast<int>(draws[i - 1].value), r.distance);
      } else {
        EXPECT_EQ(r.distance, 20);
      }
      ASSERT_EQ(r.winds.size(), 5u);
      auto wind = [&](size_t n) {
        ASSERT_TRUE(is(K::Float, -1, 1));
        ASSERT_TRUE(is(K::Float, -1, 1));
        ASSERT_TRUE(is(K::Float, 0.5, d.windMax));
        const double x = draws[i - 3].value, y = draws[i - 2].value, length = std::hypot(x, y);
        EXPECT_NEAR(r.winds[n].x, x / length, 1e-5);
        EXPECT_NEAR(r.winds[n].y, y / length, 1e-5);
        EXPECT_EQ(r.winds[n].intensity, static_cast<float>(draws[i - 1].value));
      };
      wind(0);
      for (size_t shot = 0; shot < 5; ++shot) {
        ASSERT_TRUE(is(K::Float, -0.525f, 0.525f));
        ASSERT_TRUE(is(K::Float, 0.525f, 1.25f));
        if (shot < 4) wind(shot + 1);
      }
      EXPECT_EQ(i, draws.size()) << "no draw after the fifth shot's recoil";
    }
  }
}

TEST_F(SimTest, TheSteadyBotScoresOnEveryLevel) {
  for (int level : {10, 11, 12}) {
    for (uint64_t seed : {1u, 2u, 3u}) {
      SCOPED_TRACE("level " + std::to_string(level) + " seed " + std::to_string(seed));
      sim::Simulator simulator(Options(level, seed));
      const sim::MatchReport r = simulator.PlayMatch();
      ASSERT_TRUE(r.finished);
      EXPECT_EQ(r.endStatus, "Nice Game!");
      EXPECT_GT(r.score, 0);
      int points = 0;
      for (const sim::ShotReport& s : r.shots) {
        points += s.points;
        EXPECT_FALSE(s.status.empty());
        EXPECT_GE(s.aim, 0.75f) << "released within the best multiplier";
      }
      EXPECT_EQ(points, r.score) << "the shot lines add up to the total";
    }
  }
}

// Float products rounded up, as the game scores: the aim bonus of a release at 0.75 or more, then
// the score bonus.
int AimPoints(int ring) { return static_cast<int>(std::ceil(static_cast<float>(ring * 100) * 1.4f)); }
int WithScoreBonus(int points) { return static_cast<int>(std::ceil(static_cast<float>(points) * 1.2f)); }

// Button k is pressed before shot k + 1; what it won acts on that shot only.
TEST_F(SimTest, EveryBoosterWonActsOnTheOneShotItWasPressedFor) {
  std::vector<std::string> seen;
  for (const auto& [level, seed] : {std::pair{10, 3u}, std::pair{11, 5u}, std::pair{12, 8u}}) {
    SCOPED_TRACE("level " + std::to_string(level) + " seed " + std::to_string(seed));
    sim::Simulator simulator(Options(level, seed, sim::BotKind::Steady, sim::BoosterUse::All));
    const sim::MatchReport r = simulator.PlayMatch();
    ASSERT_TRUE(r.finished);
    ASSERT_EQ(r.shots.size(), 5u);
    ASSERT_EQ(r.boosters.size(), 3u);
    size_t used = 0;
    for (const sim::ShotReport& s : r.shots) used += s.boosters.size();
    size_t won = 0;
    for (size_t k = 0; k < 3; ++k) {
      const std::string& booster = r.boosters[k];
      seen.push_back(booster);
      const sim::ShotReport& shot = r.shots[k];
      if (booster == "None") continue;
      ++won;
      EXPECT_EQ(shot.boosters, std::vector<std::string>{booster}) << "shot " << k + 1;
    }
    EXPECT_EQ(used, won) << "no booster on any other shot";
    for (size_t n = 0; n < r.shots.size(); ++n) {
      SCOPED_TRACE("shot " + std::to_string(n + 1));
      const sim::ShotReport& s = r.shots[n];
      const bool bonus = Has(s.boosters, "ScoreBonus");
      EXPECT_EQ(s.scoreBonus, bonus);
      ASSERT_GE(s.aim, 0.77f) << "the steady bot lets go within the 1.4 aim bonus";
      EXPECT_EQ(s.points, bonus ? WithScoreBonus(AimPoints(s.ring)) : AimPoints(s.ring)) << "ring " << s.ring;
      // A cleared wind bends nothing; every other shot of these levels has one.
      EXPECT_EQ(s.wind.has_value(), !Has(s.boosters, "ClearWind"));
    }
    EXPECT_NE(sim::ToText(r, 1).find("  boosters won: " + r.boosters[0] + ", " + r.boosters[1] + ", " + r.boosters[2]),
              std::string::npos);
  }
  for (const char* kind : {"ClearWind", "MaxZoom", "ScoreBonus", "None"})
    EXPECT_TRUE(Has(seen, kind)) << kind << " never won";
}

// Tapping the machine's button starts and stops the reels sooner; they land where the draws say.
TEST_F(SimTest, TappingTheMachineWinsWhatWaitingWins) {
  for (uint64_t seed : {2u, 9u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    // One simulator at a time: each makes its recorder the tournament client of the process.
    const sim::MatchReport w = sim::Simulator(Options(10, seed)).PlayMatch();
    const sim::MatchReport t =
        sim::Simulator(Options(10, seed, sim::BotKind::Steady, sim::BoosterUse::None, sim::SpinMode::Tap)).PlayMatch();
    ASSERT_TRUE(w.finished);
    ASSERT_TRUE(t.finished);
    ASSERT_GE(t.draws.size(), 3u);
    for (size_t reel = 0; reel < 3; ++reel) EXPECT_EQ(t.draws[reel].value, w.draws[reel].value);
    EXPECT_EQ(t.boosters, w.boosters);
    EXPECT_LT(t.frames, w.frames) << "the taps cut the machine short";
  }
}

// The bot's own choices: only loaded buttons, each at most once, and not always all or none.
TEST_F(SimTest, RandomBoostersArePressedOnlyWhenLoadedAndAtMostOnce) {
  sim::Simulator simulator(Options(11, 21, sim::BotKind::Quick, sim::BoosterUse::Random));
  size_t usedInAll = 0, wonInAll = 0;
  for (int match = 0; match < 4; ++match) {
    const sim::MatchReport r = simulator.PlayMatch();
    ASSERT_TRUE(r.finished) << "match " << match + 1;
    for (const char* kind : {"ClearWind", "MaxZoom", "ScoreBonus"}) {
      const auto won = std::count(r.boosters.begin(), r.boosters.end(), kind);
      const auto used = std::count_if(r.shots.begin(), r.shots.end(),
                                      [&](const sim::ShotReport& s) { return Has(s.boosters, kind); });
      EXPECT_LE(used, won) << kind << " in match " << match + 1;
      usedInAll += static_cast<size_t>(used);
      wonInAll += static_cast<size_t>(won);
    }
  }
  EXPECT_GT(usedInAll, 0u);
  EXPECT_LT(usedInAll, wonInAll);
}

TEST_F(SimTest, QuickAndWildBotsPlayWholeMatchesToo) {
  for (sim::BotKind bot : {sim::BotKind::Quick, sim::BotKind::Wild}) {
    SCOPED_TRACE(sim::BotName(bot));
    sim::Simulator simulator(Options(10, 7, bot));
    const sim::MatchReport r = simulator.PlayMatch();
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.shots.size(), 5u);
    for (const sim::ShotReport& s : r.shots) EXPECT_FALSE(s.status.empty());
  }
}

size_t OpenFiles() {
  size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

// Bytes handed out by malloc and not yet freed; 0 where a sanitizer's allocator stands in.
size_t HeapInUse() { return mallinfo2().uordblks; }

// A long run in one process keeps no more objects, files or heap per match (1,000 matches: the
// match benchmark; here enough to see growth).
TEST_F(SimTest, MatchesInARowLeaveNothingBehind) {
  sim::Simulator simulator(Options(10, 11));
  size_t objects = 0, files = 0, heap = 0;
  for (int i = 1; i <= 20; ++i) {
    ASSERT_TRUE(simulator.PlayMatch().finished) << "match " << i;
    if (i == 5) objects = simulator.world().objectCount(), files = OpenFiles(), heap = HeapInUse();
  }
  EXPECT_LE(simulator.world().objectCount(), objects);
  EXPECT_LE(OpenFiles(), files);
  // A record kept per match costs a few kilobytes a match (every sound of a match is a few hundred
  // entries); 15 matches of that are far past this slack for a vector's doubling.
  const size_t now = HeapInUse();
  EXPECT_LE(now, heap + 64 * 1024) << "heap in use grew by " << (now - heap) / 1024 << " KiB over 15 matches";
}

TEST(SimOptionsTest, BadOptionsGiveOneLine) {
  const std::vector<std::vector<std::string_view>> bad = {
      {"--bot", "lazy"},       {"--level", "ten"}, {"--level", "99999999999"},
      {"--matches", "0"},      {"--matches"},      {"--tournament-seed", "-1"},
      {"--engine-seed", "0x"}, {"--cash=yes"},     {"--json", "extra"},
      {"--frobnicate"},        {"level"},          {"--boosters", "some"},
      {"--boosters"},          {"--spin", "fast"}, {"--spin=Tap"},
  };
  for (const auto& args : bad) {
    const sim::SimParse p = sim::ParseSimCommandLine(args);
    EXPECT_FALSE(p.options) << args[0];
    EXPECT_EQ(p.error.rfind("targetshot-sim: ", 0), 0u) << p.error;
    EXPECT_EQ(p.error.find('\n'), std::string::npos);
  }
  const std::vector<std::string_view> good = {
      "--bot=wild", "--level",       "-3", "--cash", "--matches",  "4",          "--tournament-seed",
      "0x10",       "--engine-seed", "7",  "--json", "--spin=tap", "--boosters", "random"};
  const sim::SimParse p = sim::ParseSimCommandLine(good);
  ASSERT_TRUE(p.options) << p.error;
  EXPECT_EQ(p.options->bot, sim::BotKind::Wild);
  EXPECT_EQ(p.options->level, -3);
  EXPECT_TRUE(p.options->cash);
  EXPECT_EQ(p.options->matches, 4);
  EXPECT_EQ(p.options->tournamentSeed, 16u);
  EXPECT_EQ(p.options->engineSeed, 7u);
  EXPECT_TRUE(p.options->json);
  EXPECT_EQ(p.options->spin, sim::SpinMode::Tap);
  EXPECT_EQ(p.options->boosters, sim::BoosterUse::Random);
  const sim::SimParse defaults = sim::ParseSimCommandLine(std::vector<std::string_view>{});
  ASSERT_TRUE(defaults.options);
  EXPECT_EQ(defaults.options->spin, sim::SpinMode::Wait);
  EXPECT_EQ(defaults.options->boosters, sim::BoosterUse::None);
}

TEST(RecordingClientTest, PassesDrawsOnAndLogsThemInOrder) {
  tournament_local::ScriptedTournamentClient inner;
  inner.values = {0.5f, 0.25f, 0.999f};
  tournament_local::RecordingTournamentClient recorder(inner);
  EXPECT_EQ(recorder.RandomInt(0, 4), 2);
  EXPECT_EQ(recorder.RandomFloat(-1, 1), -0.5f);
  EXPECT_EQ(recorder.RandomInt(40, 70), 69);
  recorder.ReportFinalScore(300);
  ASSERT_EQ(recorder.draws().size(), 3u);
  EXPECT_STREQ(recorder.draws()[0].kindName(), "int");
  EXPECT_EQ(recorder.draws()[0].value, 2);
  EXPECT_STREQ(recorder.draws()[1].kindName(), "float");
  EXPECT_EQ(recorder.draws()[1].min, -1);
  EXPECT_EQ(recorder.draws()[1].value, -0.5);
  EXPECT_EQ(recorder.draws()[2].max, 70);
  // Everything reaches the wrapped client, draws and the rest.
  EXPECT_EQ(inner.CallCount("Random"), 3u);
  EXPECT_EQ(inner.CallCount("ReportFinalScore 300"), 1u);
  recorder.Clear();
  EXPECT_TRUE(recorder.draws().empty());
}

// The steady bot's model of the shot: forward x 200 + wind, as the shot solution bends it.
TEST(SteadyAimTest, AimingOffsetsTheWindSoTheBentShotMeetsTheTarget) {
  // A wind of (10, 0, 0) on a camera facing +z moves the hit 2.5 units on a face 50 units away.
  const auto hit = sim::PredictedHit({0, 0, 0}, {0, 0, 1}, {10, 0, 0}, 50);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->x, 2.5f, 1e-4f);
  const engine::Vec3 camera{0.3f, 1.6f, 0}, target{1.5f, 2.0f, 60};
  for (engine::Vec3 wind : {engine::Vec3(0), engine::Vec3(1.2f, -0.4f, 0), engine::Vec3(-2, 2, 0)}) {
    const engine::Vec3 forward = sim::ForwardForHit(camera, target, wind);
    EXPECT_NEAR(glm::length(forward), 1.0f, 1e-5f);
    const auto at = sim::PredictedHit(camera, forward, wind, target.z);
    ASSERT_TRUE(at);
    EXPECT_NEAR(glm::length(*at - target), 0.0f, 1e-3f);
  }
  // Yaw towards +x, positive pitch looking down.
  EXPECT_NEAR(sim::YawPitch({1, 0, 1}).x, 45.0f, 1e-4f);
  EXPECT_NEAR(sim::YawPitch({0, -1, 1}).y, 45.0f, 1e-4f);
}

}  // namespace
