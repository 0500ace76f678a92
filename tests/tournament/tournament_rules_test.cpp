// The rules a tournament service keeps, on their own: periods, the seeds of a period, bests per
// seed and which replay belongs to which result. Another service following them must agree with
// these answers, so some are pinned to their values.
#include "tournament_local/tournament_rules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "tournament_local/service_store.h"

namespace {

namespace rules = tournament_local::rules;
using tournament_local::MatchResult;

// PeriodOf must floor, where C++ integer division truncates toward zero: -1 / 86'400 gives 0, but
// second -1 lies in period -1. Exact multiples open a period on either side of zero, so -86'400 is
// still in -1 and -86'401 falls into -2.
TEST(TournamentRules, PeriodsCountFromTheEpochAndFloorBeforeIt) {
  struct Case {
    int64_t unixSeconds;
    int64_t periodSeconds;
    int64_t period;
  };
  const Case cases[] = {
      {0, 86'400, 0},   {86'399, 86'400, 0},   {86'400, 86'400, 1},   {1'798'000'000, 86'400, 20'810},  // 2026-12-23
      {-1, 86'400, -1}, {-86'400, 86'400, -1}, {-86'401, 86'400, -2}, {1'798'000'000, 3'600, 499'444},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unixSeconds);
    EXPECT_EQ(rules::PeriodOf(c.unixSeconds, c.periodSeconds), c.period);
    // PeriodStart has to undo PeriodOf: the start is inclusive and the end exclusive. For
    // 1'798'000'000 with day-long periods, 20'810 * 86'400 = 1'797'984'000, which leaves the time
    // 16'000 seconds into its period.
    const int64_t start = rules::PeriodStart(c.period, c.periodSeconds);
    EXPECT_LE(start, c.unixSeconds);
    EXPECT_GT(start + c.periodSeconds, c.unixSeconds);
  }
  // The argument is in hours and may be fractional: 1.5 * 3'600 = 5'400. Zero is raised to 60,
  // which also keeps the result usable as a divisor.
  EXPECT_EQ(rules::PeriodSeconds(24), 86'400);
  EXPECT_EQ(rules::PeriodSeconds(1.5), 5'400);
  EXPECT_EQ(rules::PeriodSeconds(0), 60) << "never shorter than a minute";
}

TEST(TournamentRules, APeriodsSeedDependsOnEveryPartAndOnNothingElse) {
  const uint64_t secret = 0x0123456789abcdefull;
  const uint64_t seed = rules::PeriodSeed(secret, 86'400, 20'810, 0, "Ridge Open");
  // Pinned (worked out apart from this code): the mix is part of the rule, not a detail of this build.
  EXPECT_EQ(seed, rules::PeriodSeed(secret, 86'400, 20'810, 0, "Ridge Open"));
  EXPECT_EQ(seed, 0x287e9c69f079dc0bull) << std::hex << seed;
  // Each further entry changes one argument of the pinned call. A set drops duplicates, so a size
  // of 8 proves that all the seeds differ from each other, not just from the first. The -20'810
  // entry catches a mix that loses the period's sign.
  const std::set<uint64_t> others = {
      seed,
      rules::PeriodSeed(secret + 1, 86'400, 20'810, 0, "Ridge Open"),
      rules::PeriodSeed(secret, 3'600, 20'810, 0, "Ridge Open"),
      rules::PeriodSeed(secret, 86'400, 20'811, 0, "Ridge Open"),
      rules::PeriodSeed(secret, 86'400, -20'810, 0, "Ridge Open"),
      rules::PeriodSeed(secret, 86'400, 20'810, 1, "Ridge Open"),
      rules::PeriodSeed(secret, 86'400, 20'810, 0, "Ridge Ope"),
      rules::PeriodSeed(secret, 86'400, 20'810, 0, "Morning Range"),
  };
  EXPECT_EQ(others.size(), 8u) << "two different inputs gave one seed";
}

TEST(TournamentRules, ABestIsTheHighestScoreOfThatTournamentOnThatSeed) {
  const std::vector<MatchResult> results = {
      {"Hills", 7, 11, 900}, {"Hills", 7, 11, 1400}, {"Hills", 8, 11, 2000},
      {"Flat", 7, 10, 3000}, {"Hills", 7, 11, -5},   {"Hills", 9, 11, -5},
  };
  EXPECT_EQ(rules::BestOnSeed(results, "Hills", 7), 1400);
  EXPECT_EQ(rules::BestOnSeed(results, "Hills", 8), 2000);
  // The only score here is negative, so a search that starts its maximum at 0 would fail. No
  // result at all is nullopt, which stays distinct from a real score of 0 or below.
  EXPECT_EQ(rules::BestOnSeed(results, "Hills", 9), -5);
  EXPECT_EQ(rules::BestOnSeed(results, "Flat", 8), std::nullopt);
  EXPECT_EQ(rules::BestOnSeed(results, "Mesa", 7), std::nullopt);
}

// The store answers with SQL what the rule says in C++: they agree on a history of many results.
TEST(TournamentRules, TheStoresBestPerSeedFollowsTheRule) {
  auto store = tournament_local::ServiceStore::OpenInMemory();
  ASSERT_NE(store, nullptr);
  std::vector<MatchResult> results;
  uint64_t x = 12345;
  for (int i = 0; i < 60; ++i) {
    // A fixed start and wrapping unsigned arithmetic give the same history on every run. The
    // fields below use higher bits because the low bits of such a generator repeat quickly.
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    // Every third result goes to "Flat", seeds run from 0 to 3 and scores from -100 to 4'899.
    const MatchResult r{i % 3 ? "Hills" : "Flat", (x >> 33) % 4, 11, static_cast<int32_t>((x >> 40) % 5000) - 100};
    results.push_back(r);
    ASSERT_TRUE(store->AddResult(r));
  }
  // "Mesa" and seed 4 never occur in the history, so the comparison also covers the empty answer.
  for (const char* tournament : {"Hills", "Flat", "Mesa"})
    for (uint64_t seed = 0; seed < 5; ++seed)
      EXPECT_EQ(store->BestScore(tournament, seed), rules::BestOnSeed(results, tournament, seed))
          << tournament << " " << seed;
}

TEST(TournamentRules, AReplayBelongsToTheResultOfItsTournamentSeedAndScore) {
  const MatchResult result{"Hills", 7, 11, 8400};
  engine::ReplayHeader header;
  header.tournamentName = "Hills";
  header.tournamentSeed = 7;
  header.score = 8400;
  EXPECT_TRUE(rules::ReplayBelongsTo(header, result));
  engine::ReplayHeader other = header;
  // One point more is enough to break the match: the score is compared for equality, not as a
  // minimum.
  other.score = 8401;
  EXPECT_FALSE(rules::ReplayBelongsTo(other, result));
  other = header;
  other.tournamentSeed = 8;
  EXPECT_FALSE(rules::ReplayBelongsTo(other, result));
  other = header;
  other.tournamentName = "Flat";
  EXPECT_FALSE(rules::ReplayBelongsTo(other, result));
}

TEST(TournamentRules, OnlyTheServicesOwnNamespaceIsReserved) {
  EXPECT_TRUE(rules::IsReservedNamespace("TournamentService"));
  // The match is exact: a change of case, a trailing space or an empty name leaves the namespace
  // open.
  for (const char* open : {"PlayerData", "tournamentservice", "TournamentService ", ""})
    EXPECT_FALSE(rules::IsReservedNamespace(open)) << open;
}

}  // namespace
