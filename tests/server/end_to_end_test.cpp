// The whole path of a result: a player registers, takes a ticket, plays a real headless match with
// the ticket's seeds through the simulator (recording its replay), submits it; a worker replays it
// and the leaderboard shows it. Forged results, each played or edited from a real match, are
// refused by the worker or at the door.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/random.h"
#include "engine/replay.h"
#include "server/api_fixture.h"
#include "server/input.h"
#include "server/verify.h"
#include "server/worker.h"
#include "sim/match.h"
#include "tournament_local/local_service.h"

namespace {

using server_test::Answer;
using server_test::ApiTest;

struct Played {
  int32_t score = 0;
  engine::Replay replay;
};

// One steady match with the seeds given, in a simulator of its own (gone before anything verifies:
// a process plays or verifies one game at a time).
Played Play(uint64_t seed, uint64_t engineSeed, int level) {
  sim::SimOptions o;
  o.tournamentSeed = seed;
  o.engineSeed = engineSeed;
  o.level = level;
  sim::Simulator simulator(o);
  const sim::MatchReport report = simulator.PlayMatch();
  EXPECT_TRUE(report.finished);
  const std::optional<engine::Replay>& replay = simulator.service().recorder().last();
  EXPECT_TRUE(replay.has_value());
  return {report.score, replay.value_or(engine::Replay{})};
}

class EndToEndTest : public ApiTest {
 protected:
  struct Match {
    std::string id;
    uint64_t seed = 0, engineSeed = 0;
    int level = 0;
  };

  Match TakeTicket(const std::string& token) {
    const Answer t = Ticket(token, simCup, server::VerifierBuild());
    EXPECT_EQ(t.status, 201) << t.raw;
    return {t.body.value("matchId", ""), std::stoull(t.body.value("seed", "0")),
            std::stoull(t.body.value("engineSeed", "0")), t.body.value("level", 0)};
  }
  Answer Submit(const std::string& token, const std::string& match, int32_t claimed,
                const std::vector<uint8_t>& replay) {
    return Send("POST", "/v1/matches/" + match + "/result", token,
                nlohmann::json{{"claimedScore", claimed}, {"replay", server::EncodeBase64(replay)}}.dump());
  }
  // Runs the worker until the queue is empty; the number of jobs it verified.
  int VerifyAll() {
    int n = 0;
    while (server::VerifyNext(*store, "test-worker", now, 30'000)) ++n;
    return n;
  }
  nlohmann::json Verdict(const std::string& token, const std::string& match) {
    const Answer a = Get("/v1/matches/" + match, token);
    EXPECT_EQ(a.status, 200) << a.raw;
    return a.body;
  }
};

TEST_F(EndToEndTest, APlayedMatchIsVerifiedAndLeadsTheBoard) {
  const std::string ann = Register();
  ASSERT_EQ(Send("PATCH", "/v1/players/me", ann, R"({"displayName":"Ann"})").status, 200);
  const Match m = TakeTicket(ann);
  const Played played = Play(m.seed, m.engineSeed, m.level);
  ASSERT_GT(played.score, 0);
  const std::vector<uint8_t> bytes = engine::EncodeReplay(played.replay);
  ASSERT_LE(bytes.size(), server::kMostReplayBytes);

  const Answer queued = Submit(ann, m.id, played.score, bytes);
  EXPECT_EQ(queued.status, 202) << queued.raw;
  EXPECT_EQ(Verdict(ann, m.id).value("state", ""), "queued");
  EXPECT_EQ(Get("/v1/tournaments/" + std::to_string(simCup) + "/leaderboard", ann).body["entrants"], 0)
      << "not on the board before its verdict";

  EXPECT_EQ(VerifyAll(), 1);
  const nlohmann::json verdict = Verdict(ann, m.id);
  EXPECT_EQ(verdict.value("state", ""), "verified") << verdict.dump();
  EXPECT_EQ(verdict["verdict"]["replayedScore"], played.score);
  // Verified again, the same replay gives the same verdict.
  const std::optional<service::Ticket> ticket = store->TicketById(m.id);
  ASSERT_TRUE(ticket);
  const server::TicketVerdict once = server::VerifyAgainstTicket(bytes, played.score, server::TermsOf(*ticket));
  const server::TicketVerdict twice = server::VerifyAgainstTicket(bytes, played.score, server::TermsOf(*ticket));
  EXPECT_EQ(once.kind, server::TicketVerdict::Kind::Verified) << once.reason;
  EXPECT_EQ(twice.kind, once.kind);
  EXPECT_EQ(twice.replayed, once.replayed);
  EXPECT_EQ(twice.reason, once.reason);
  EXPECT_EQ(Submit(ann, m.id, played.score, bytes).status, 202) << "submitted again: answered as the first time";
  EXPECT_EQ(VerifyAll(), 0) << "and nothing to verify again";

  const std::string bob = Register();
  const nlohmann::json board = Get("/v1/tournaments/" + std::to_string(simCup) + "/leaderboard", bob).body;
  EXPECT_EQ(board["entrants"], 1);
  ASSERT_EQ(board["top"].size(), 1u);
  EXPECT_EQ(board["top"][0]["displayName"], "Ann");
  EXPECT_EQ(board["top"][0]["score"], played.score);
  EXPECT_EQ(board["top"][0]["matchId"], m.id);
  EXPECT_TRUE(board["you"].is_null());
  const nlohmann::json mine = Get("/v1/tournaments", ann).body["tournaments"][0];
  EXPECT_EQ(mine["best"], played.score);
  EXPECT_EQ(mine["rank"], 1);

  // Anyone may watch the winner's match, byte for byte.
  const Answer replay = Get("/v1/matches/" + m.id + "/replay", bob);
  EXPECT_EQ(replay.status, 200);
  EXPECT_EQ(replay.raw, std::string(bytes.begin(), bytes.end()));
  EXPECT_EQ(Verdict(bob, m.id).count("saved"), 0u);
}

TEST_F(EndToEndTest, ForgedResultsAreNeverCounted) {
  const std::string ann = Register(), bob = Register();
  const Match real = TakeTicket(ann);
  const Played played = Play(real.seed, real.engineSeed, real.level);
  const std::vector<uint8_t> bytes = engine::EncodeReplay(played.replay);

  struct Forgery {
    const char* what;
    std::string token;
    Match match;
    int32_t claimed;
    std::vector<uint8_t> replay;
    const char* kind;    // the verdict's kind
    const char* reason;  // a word of its reason
  };
  std::vector<Forgery> forgeries;
  {
    // A claim above what its own honest replay reports.
    Match m = TakeTicket(ann);
    const Played p = Play(m.seed, m.engineSeed, m.level);
    forgeries.push_back(
        {"a higher claim", ann, m, p.score + 100, engine::EncodeReplay(p.replay), "header-mismatch", "claimed"});
  }
  // The replay of another ticket (same period's seed, another engine seed).
  forgeries.push_back(
      {"another ticket's replay", ann, TakeTicket(ann), played.score, bytes, "header-mismatch", "engine seed"});
  // Bob submits ann's match as his own.
  forgeries.push_back(
      {"another player's replay", bob, TakeTicket(bob), played.score, bytes, "header-mismatch", "engine seed"});
  {
    Match m = TakeTicket(ann);
    const Played other = Play(m.seed + 1, m.engineSeed, m.level);
    forgeries.push_back({"another seed", ann, m, other.score, engine::EncodeReplay(other.replay), "header-mismatch",
                         "tournament seed"});
  }
  {
    Match m = TakeTicket(ann);
    const Played other = Play(m.seed, m.engineSeed + 1, m.level);
    forgeries.push_back({"another engine seed", ann, m, other.score, engine::EncodeReplay(other.replay),
                         "header-mismatch", "engine seed"});
  }
  {
    // The header's score raised and the file sealed again: it reads, but playing it disagrees.
    Match m = TakeTicket(ann);
    Played p = Play(m.seed, m.engineSeed, m.level);
    p.replay.header.score += 500;
    forgeries.push_back(
        {"an edited score", ann, m, p.replay.header.score, engine::EncodeReplay(p.replay), "rejected", "departs"});
  }
  {
    // The ticket's engine seed quoted, but the generator restored from another seed's stream: the
    // client would choose the engine's draws (spawning rigs' timing and picks).
    Match m = TakeTicket(ann);
    Played p = Play(m.seed, m.engineSeed, m.level);
    p.replay.header.engineRandom = engine::Random(m.engineSeed + 7).state();
    forgeries.push_back({"an engine generator of another seed", ann, m, p.score, engine::EncodeReplay(p.replay),
                         "header-mismatch", "engine generator"});
  }
  {
    // A rifle the player has not opened.
    Match m = TakeTicket(ann);
    Played p = Play(m.seed, m.engineSeed, m.level);
    for (auto& [key, value] : p.replay.header.saved)
      if (key == "Weapon") value = 4;
    forgeries.push_back(
        {"an unopened rifle", ann, m, p.score, engine::EncodeReplay(p.replay), "header-mismatch", "Weapon"});
  }
  {
    Match m = TakeTicket(ann);
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + bytes.size() / 2);
    forgeries.push_back({"a truncated replay", ann, m, played.score, cut, "unreadable", "truncated"});
  }

  ASSERT_EQ(Submit(ann, real.id, played.score, bytes).status, 202);
  for (const Forgery& f : forgeries) {
    SCOPED_TRACE(f.what);
    EXPECT_EQ(Submit(f.token, f.match.id, f.claimed, f.replay).status, 202);
  }
  EXPECT_EQ(VerifyAll(), static_cast<int>(forgeries.size()) + 1);
  EXPECT_EQ(Verdict(ann, real.id).value("state", ""), "verified");
  for (const Forgery& f : forgeries) {
    SCOPED_TRACE(f.what);
    const nlohmann::json v = Verdict(f.token, f.match.id);
    EXPECT_EQ(v.value("state", ""), "rejected") << v.dump();
    EXPECT_EQ(v["verdict"].value("kind", ""), f.kind) << v.dump();
    EXPECT_NE(v["verdict"].value("reason", "").find(f.reason), std::string::npos) << v.dump();
  }
  const nlohmann::json board = Get("/v1/tournaments/" + std::to_string(simCup) + "/leaderboard", bob).body;
  EXPECT_EQ(board["entrants"], 1) << board.dump();
  EXPECT_EQ(board["top"][0]["matchId"], real.id);
  EXPECT_TRUE(board["you"].is_null()) << "bob's forgery is not on the board";

  // A job whose workers keep dying on it (its lease runs out each time) is given up on.
  const Match doomed = TakeTicket(ann);
  ASSERT_EQ(Submit(ann, doomed.id, played.score, bytes).status, 202);
  for (int i = 0; i < server::kMostJobAttempts; ++i) {
    ASSERT_TRUE(store->TakeJob("dies", server::VerifierBuild(), now, 1000));
    now += 1000;
  }
  EXPECT_EQ(VerifyAll(), 1);
  const nlohmann::json given = Verdict(ann, doomed.id);
  EXPECT_EQ(given.value("state", ""), "rejected") << given.dump();
  EXPECT_EQ(given["verdict"].value("kind", ""), "unverifiable") << given.dump();

  // At the door: a used ticket takes no second result, an expired one none at all.
  EXPECT_EQ(Submit(ann, real.id, played.score + 1, bytes).status, 409);
  const Match late = TakeTicket(ann);
  now += options.ticketTtlMs + 1;
  EXPECT_EQ(Submit(ann, late.id, played.score, bytes).status, 410);
}

}  // namespace
