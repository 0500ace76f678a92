// The server's PostgreSQL store against a private cluster: migrations, tickets, idempotent
// results, the verification queue's leases and its verdicts, and the leaderboard's order.
#include "service/store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/postgres_fixture.h"
#include "service/secrets.h"

namespace {

using service::Store;
using service::Submission;
using service::TicketIssue;

// Exercises the store through its public calls on a database made for the test, with the clock
// handed in as millisecond arguments, so expiries, leases and periods are reached without waiting.
// A player is created, is issued a ticket and submits one result for it, and that result is a
// queued job until a verdict is recorded; verified results then feed the leaderboard. The helpers
// walk that path, and the tests step off it at one point at a time. Further stores opened on the
// same url stand for other servers and workers.
constexpr int64_t kDay = 86'400'000;
// A moment in the middle of a UTC day (2026-12-23 12:00), so nothing here crosses a period by chance.
constexpr int64_t kNoon = 1'798'027'200'000;

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    url = server_test::FreshDatabase();
    // A fatal failure here ends SetUp and keeps the test body from running, so store is not used
    // while it is still null.
    ASSERT_FALSE(url.empty());
    store = std::make_unique<Store>(url);
    store->Migrate();
    // The helpers play Hills: level 11, a period of 86,400 seconds and 3 attempts in it. A player
    // can therefore get three tickets at one moment, and a fourth is refused.
    store->EnsureTournaments({{"Hills", 11, false, 86'400, 3}, {"Prize", 12, true, 3'600, 10}});
    // Relies on the list giving Hills first, in the order used above.
    hills = store->Tournaments().at(0).id;
  }

  // Hashes a new random key on each call, so several players can be made at the same moment
  // without clashing.
  int64_t NewPlayer() { return store->CreatePlayer(service::Sha256(service::Hex(service::RandomBytes(32))), kNoon); }

  // A refusal fails the test without stopping it, and the caller goes on with an empty ticket.
  // Inside this class the name Ticket means this method, so the type has to be written
  // service::Ticket.
  service::Ticket Ticket(int64_t player, int64_t now = kNoon, int64_t ttl = 600'000) {
    TicketIssue issue = store->IssueTicket(player, hills, "targetshot test", {{"Weapon", 0}}, now, ttl);
    EXPECT_EQ(issue.refusal, TicketIssue::Refusal::None);
    return issue.ticket.value_or(service::Ticket{});
  }

  // A result for a new ticket of the player, verified (or not) with the score.
  int64_t Result(int64_t player, int32_t score, int64_t at, bool verified = true) {
    // The ticket is dated noon whatever the submission time, which keeps the results in one
    // period. Each call spends one of the player's three attempts there.
    const service::Ticket t = Ticket(player, kNoon);
    const Submission s = store->SubmitResult(player, t.id, score, Bytes("replay " + t.id), at);
    EXPECT_EQ(s.outcome, Submission::Outcome::Queued);
    service::Verdict v;
    v.kind = verified ? "verified" : "rejected";
    v.replayed = verified ? score : score - 100;
    // No worker took this job: a verdict is accepted for a queued result without a lease.
    EXPECT_TRUE(store->FinishJob(s.resultId, v, at + 10));
    return s.resultId;
  }

  std::string url;
  std::unique_ptr<Store> store;
  int64_t hills = 0;
};

TEST_F(StoreTest, MigrationsApplyOnceAndAgainChangeNothing) {
  EXPECT_EQ(store->SchemaVersion(), service::kSchemaVersion);
  // Migrate returns the version it found, not the one it leaves behind, so on a current database
  // the two are equal.
  EXPECT_EQ(store->Migrate(), service::kSchemaVersion) << "already there: nothing applied";
  Store other(url);
  EXPECT_EQ(other.Migrate(), service::kSchemaVersion);
  const int64_t player = NewPlayer();
  // The same name with other rules: no third tournament appears, the level stays 11 rather than
  // 10, and Prize stays although it is not in this list.
  store->EnsureTournaments({{"Hills", 10, true, 60, 1}});
  const std::vector<service::Tournament> kept = store->Tournaments();
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].def.level, 11) << "a tournament already there keeps its rules";
  EXPECT_TRUE(store->SetDisplayName(player, "Ann"));
  other.Migrate();
  EXPECT_EQ(store->DisplayName(player), "Ann") << "a second migration keeps the data";
}

TEST_F(StoreTest, ADatabaseOfAnEarlierSchemaGetsOnlyTheMigrationsItLacks) {
  const int64_t player = NewPlayer();
  // As a server of schema 1 left it.
  store->connection().Run("undo_2", "DROP INDEX results_verified");
  // The version row has to go along with the index, since it is what marks the second migration as
  // applied.
  store->connection().Run("undo_2_version", "DELETE FROM schema_version WHERE version = 2");
  // The answer is the version found, 1; the next line reads the version reached, 2.
  EXPECT_EQ(store->Migrate(), 1);
  EXPECT_EQ(store->SchemaVersion(), 2);
  EXPECT_EQ(store->connection()
                .Run("index", "SELECT count(*) FROM pg_indexes WHERE indexname = 'results_verified'")
                .Int64(0, 0),
            1);
  EXPECT_TRUE(store->SetDisplayName(player, "Kept")) << "the player made before is still there";
}

TEST_F(StoreTest, ADatabaseOfALaterSchemaIsRefused) {
  // Version 99 is above what this server knows, so migrating must throw instead of going on with
  // an unknown schema.
  store->connection().Run("bump", "INSERT INTO schema_version VALUES (99, 0)");
  EXPECT_THROW(Store(url).Migrate(), std::runtime_error);
}

TEST_F(StoreTest, ATicketTakesOneResultAndExpires) {
  const int64_t ann = NewPlayer(), bob = NewPlayer();
  const service::Ticket t = Ticket(ann);
  EXPECT_EQ(t.id.size(), 32u);
  EXPECT_EQ(t.level, 11);
  EXPECT_EQ(t.allowedSaved.at("Weapon"), 0);
  const std::vector<uint8_t> replay = Bytes("the replay");

  Submission first = store->SubmitResult(ann, t.id, 8400, replay, kNoon + 1000);
  EXPECT_EQ(first.outcome, Submission::Outcome::Queued);
  EXPECT_TRUE(first.created);
  // A repeat is recognised by the same player, ticket, score and replay. It gets the first
  // result's id with created false, so a client that lost the answer can send again.
  Submission again = store->SubmitResult(ann, t.id, 8400, replay, kNoon + 2000);
  EXPECT_EQ(again.outcome, Submission::Outcome::Queued) << "the same result again answers as the first time";
  EXPECT_FALSE(again.created);
  EXPECT_EQ(again.resultId, first.resultId);
  // A changed score or a changed replay is enough for a conflict, and neither replaces what is
  // stored.
  EXPECT_EQ(store->SubmitResult(ann, t.id, 9000, replay, kNoon + 3000).outcome, Submission::Outcome::Conflict);
  EXPECT_EQ(store->SubmitResult(ann, t.id, 8400, Bytes("another replay"), kNoon + 3000).outcome,
            Submission::Outcome::Conflict);
  EXPECT_EQ(store->SubmitResult(bob, t.id, 8400, replay, kNoon + 3000).outcome, Submission::Outcome::NotYours);
  // The id has the usual 32 characters, so it is refused because no such ticket exists and not for
  // its shape.
  EXPECT_EQ(store->SubmitResult(ann, "0123456789abcdef0123456789abcdef", 1, replay, kNoon).outcome,
            Submission::Outcome::NoSuchTicket);

  const service::Ticket late = Ticket(ann, kNoon, 60'000);
  // The ticket ends at noon plus 60,000 ms, and that last millisecond still counts. The late try
  // comes first to show that a refused submission does not use the ticket up.
  EXPECT_EQ(store->SubmitResult(ann, late.id, 100, replay, kNoon + 60'001).outcome, Submission::Outcome::Expired);
  EXPECT_EQ(store->SubmitResult(ann, late.id, 100, replay, kNoon + 60'000).outcome, Submission::Outcome::Queued)
      << "up to its expiry it is taken";
  const std::optional<service::MatchState> match = store->Match(t.id);
  ASSERT_TRUE(match);
  EXPECT_EQ(match->state, "queued");
  // Still the first score: the 9000 sent in conflict left no trace.
  EXPECT_EQ(match->claimed, 8400);
  EXPECT_EQ(store->Replay(t.id), replay);
}

TEST_F(StoreTest, APlayerHasItsAttemptsPerPeriodAndAFreshSeedEachPeriod) {
  const int64_t ann = NewPlayer();
  const service::Ticket a = Ticket(ann), b = Ticket(ann);
  EXPECT_EQ(a.seed, b.seed) << "one period, one seed";
  EXPECT_NE(a.engineSeed, b.engineSeed);
  // The third ticket uses up the period. None of the three has a result, so it is the issue of a
  // ticket that spends the attempt.
  Ticket(ann);
  const TicketIssue refused = store->IssueTicket(ann, hills, "targetshot test", {}, kNoon + 5, 600'000);
  EXPECT_EQ(refused.refusal, TicketIssue::Refusal::NoAttemptsLeft);
  EXPECT_FALSE(refused.ticket);
  // A day later the period number is one higher and the attempts count afresh, although the player
  // had none left at noon.
  const service::Ticket tomorrow = Ticket(ann, kNoon + kDay);
  EXPECT_EQ(tomorrow.period, a.period + 1);
  EXPECT_NE(tomorrow.seed, a.seed);
  EXPECT_EQ(store->IssueTicket(ann, 12345, "targetshot test", {}, kNoon, 1).refusal,
            TicketIssue::Refusal::NoSuchTournament);
  EXPECT_EQ(store->IssueTicket(ann + 100, hills, "targetshot test", {}, kNoon, 1).refusal,
            TicketIssue::Refusal::NoSuchPlayer);
}

TEST_F(StoreTest, JobsAreSharedBySkippingLockedRowsAndTakenAgainAfterTheirLease) {
  const int64_t ann = NewPlayer();
  std::vector<int64_t> results;
  for (int i = 0; i < 3; ++i) {
    const service::Ticket t = Ticket(ann);
    // Submission times rise by 1 ms and the scores are 0, 100 and 200, so the order of age is
    // known and a job can be told by its claim.
    results.push_back(store->SubmitResult(ann, t.id, 100 * i, Bytes("r" + std::to_string(i)), kNoon + i).resultId);
  }
  Store a(url), b(url);
  // Another session holds the first job's row: a taker skips it instead of waiting.
  Store holder(url);
  // The row lock lasts only as long as its transaction, so the transaction stays open until the
  // first job has been taken.
  pg::Transaction hold(holder.connection());
  holder.connection().Run("hold", "SELECT id FROM results WHERE id = $1 FOR UPDATE", {results[0]});
  // The lock's holder runs on this same thread, so a taker that waited would hang the test; the
  // timeout turns that into an error after two seconds.
  a.connection().Run("no_wait", "SET lock_timeout = '2s'");
  std::optional<service::Job> first = a.TakeJob("a", "targetshot test", kNoon, 1000);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->resultId, results[1]);
  EXPECT_EQ(first->replay, Bytes("r1"));
  EXPECT_EQ(first->claimed, 100);
  EXPECT_EQ(first->ticket.level, 11);
  // Frees the oldest row, which is why the next taker gets results[0] and not results[2].
  hold.Commit();

  std::optional<service::Job> second = b.TakeJob("b", "targetshot test", kNoon, 1000);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->resultId, results[0]);
  std::optional<service::Job> third = b.TakeJob("b", "targetshot test", kNoon, 1000);
  ASSERT_TRUE(third);
  EXPECT_EQ(third->resultId, results[2]);
  EXPECT_FALSE(b.TakeJob("b", "targetshot test", kNoon + 999, 1000)) << "every job is leased";
  // By noon plus 5000 the leases have run out, so only the build name can keep the jobs back.
  // Nothing is taken, and the leases stay as they were.
  EXPECT_FALSE(b.TakeJob("b", "targetshot 0", kNoon + 5000, 1000)) << "a worker takes only its build's jobs";
  // Leased jobs still count as queued; they leave the count when a verdict is given.
  EXPECT_EQ(store->Queue(kNoon + 500).queued, 3);

  // Worker a dies with its job: after the lease another takes it.
  std::optional<service::Job> retaken = b.TakeJob("b", "targetshot test", kNoon + 1000, 1000);
  ASSERT_TRUE(retaken);
  // The three leases, given at noon for 1000 ms, end together, and a job is free at that very
  // millisecond. The oldest result goes out first, and its second taking makes the count 2.
  EXPECT_EQ(retaken->attempts, 2);
  EXPECT_EQ(retaken->resultId, results[0]) << "the oldest whose lease ran out first";
}

TEST_F(StoreTest, AVerdictIsGivenOnceAndCountedOnce) {
  const int64_t ann = NewPlayer();
  const service::Ticket t = Ticket(ann);
  const int64_t id = store->SubmitResult(ann, t.id, 8400, Bytes("x"), kNoon).resultId;
  ASSERT_TRUE(store->TakeJob("a", "targetshot test", kNoon, 10));
  ASSERT_TRUE(store->TakeJob("b", "targetshot test", kNoon + 20, 10)) << "a's lease ran out";
  service::Verdict verified{"verified", 8400, std::nullopt, std::nullopt, ""};
  // FinishJob is not told which worker speaks, so the first verdict counts. The second lease, 10
  // ms from noon plus 20, is over by now and that does not matter.
  EXPECT_TRUE(store->FinishJob(id, verified, kNoon + 30));
  EXPECT_FALSE(store->FinishJob(id, verified, kNoon + 40)) << "the second verification changes nothing";
  service::Verdict rejected{"rejected", 5000, 1050, 3, "departs"};
  // A different verdict is turned away just like a repeated one, so state, time and counters below
  // stay those of the first.
  EXPECT_FALSE(store->FinishJob(id, rejected, kNoon + 50));
  const std::optional<service::MatchState> match = store->Match(t.id);
  ASSERT_TRUE(match && match->verdict);
  EXPECT_EQ(match->state, "verified");
  EXPECT_EQ(match->verifiedMs, kNoon + 30);
  const service::QueueStats q = store->Queue(kNoon + 60);
  EXPECT_EQ(q.queued, 0);
  EXPECT_EQ(q.verdicts.at("verified"), 1);
  EXPECT_EQ(q.verdicts.count("rejected"), 0u);
  EXPECT_EQ(q.verifiedLastMinute, 1);
  EXPECT_EQ(q.lagP99Ms, 30) << "submitted at noon, verified 30 ms later";
  // One millisecond past a minute after the verdict, it drops out of the count.
  EXPECT_EQ(store->Queue(kNoon + 30 + 60'001).verifiedLastMinute, 0);
  EXPECT_EQ(store->Leaderboard(hills, t.period, std::nullopt, 10, 0).entrants, 1);
}

TEST_F(StoreTest, TheLeaderboardRanksEachPlayersBestAndTiesGoToTheEarlierResult) {
  const int64_t ann = NewPlayer(), bob = NewPlayer(), cat = NewPlayer(), dan = NewPlayer(), eve = NewPlayer();
  store->SetDisplayName(ann, "Ann");
  Result(ann, 800, kNoon + 1);
  const int64_t annBest = Result(ann, 900, kNoon + 2);
  Result(bob, 900, kNoon + 3);
  Result(ann, 900, kNoon + 4);  // ties with its own earlier 900: the earlier stands
  Result(cat, 500, kNoon + 5);
  Result(dan, 5000, kNoon + 6, false);  // rejected: never on the board
  Result(eve, 100, kNoon + 7);
  // A second ticket for dan, issued only to learn the period; a ticket without a result puts
  // nobody on the board.
  const int64_t period = Ticket(dan).period;

  // Asks for the top 2 and for 1 neighbour on either side of cat.
  const service::Board board = store->Leaderboard(hills, period, cat, 2, 1);
  // Players are counted, not results: six verified results come from ann, bob, cat and eve.
  EXPECT_EQ(board.entrants, 4);
  ASSERT_EQ(board.top.size(), 2u);
  EXPECT_EQ(board.top[0].playerId, ann);
  EXPECT_EQ(board.top[0].displayName, "Ann");
  EXPECT_EQ(board.top[0].score, 900);
  EXPECT_EQ(board.top[1].playerId, bob) << "bob's 900 came after ann's";
  EXPECT_EQ(store->Match(board.top[0].matchId)->claimed, 900);
  // The submission time tells ann's two 900s apart: noon plus 2 ms is the earlier, plus 4 ms the
  // later.
  EXPECT_EQ(store->Match(board.top[0].matchId)->submittedMs, kNoon + 2) << "result " << annBest;
  ASSERT_TRUE(board.caller);
  EXPECT_EQ(board.caller->rank, 3);
  // Cat at rank 3 with one neighbour each way gives bob, cat and eve.
  ASSERT_EQ(board.aroundCaller.size(), 3u);
  EXPECT_EQ(board.aroundCaller[0].playerId, bob);
  EXPECT_EQ(board.aroundCaller[2].playerId, eve);
  EXPECT_FALSE(store->Leaderboard(hills, period, dan, 10, 1).caller) << "dan has no verified result";
  EXPECT_EQ(store->Leaderboard(hills, period + 1, ann, 10, 1).entrants, 0);
}

}  // namespace
