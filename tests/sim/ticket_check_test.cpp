// A replay checked against its match's ticket: only the replay of the ticket's match, started from
// what the player's records allow, with the score it claims, verifies.
#include "sim/ticket_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "engine/log.h"
#include "engine/replay.h"
#include "engine/store.h"
#include "sim/match.h"
#include "support/crafted_replays.h"
#include "tournament_local/local_service.h"
#include "tournament_local/match_recorder.h"

namespace {

using crafted::Press;

using Kind = sim::TicketVerdict::Kind;

// The suite plays a single match and keeps its recording in recorded_. The tests take their own
// copy through Recorded() and build fresh terms with HonestTerms(), then change one side and pass
// both to VerifyAgainstTicket. Nothing writes to the shared recording between suite set-up and
// tear-down, so the order of the tests does not matter.
struct TicketCheckTest : ::testing::Test {
  // One real match for the whole binary: a rifle and a red dot the player has unlocked and opened,
  // and a booster count kept.
  static void SetUpTestSuite() {
    // Echo is a static switch, so it outlives this function. It is turned back on before the
    // assertions below, because a failing ASSERT returns at once and would skip a later restore.
    engine::Log::SetEcho(false);
    sim::SimOptions options;
    options.level = 10;
    options.tournamentSeed = 3;
    options.engineSeed = 77;
    sim::Simulator simulator(options);
    engine::KeyValueStore& store = simulator.world().store();
    // These values must be in the store before PlayMatch, as the cases below rely on finding them
    // in the replay's header. A weapon above the first needs both its achievement and its opened
    // flag: the cases below take away one at a time and expect "saved.Weapon" to be named.
    for (const auto& [key, value] :
         {std::pair{"Shoot_5_Achievement", 1}, std::pair{"Miss_1_Achievement", 1}, std::pair{"Weapon_2_Opened", 1},
          std::pair{"RedDot_1_Opened", 1}, std::pair{"Weapon", 2}, std::pair{"RedDot", 1},
          std::pair{"BoosterCountMaxZoom", 2}})
      store.SetInt(key, value);
    // Set before PlayMatch so the recording is caught. The replay is copied, as the simulator is
    // local to this function and recorded_ has to outlast it.
    simulator.service().recorder().onReplay = [](const engine::Replay& r, const tournament_local::MatchResult&) {
      recorded_ = r;
    };
    const sim::MatchReport report = simulator.PlayMatch();
    engine::Log::SetEcho(true);
    ASSERT_TRUE(report.finished);
    ASSERT_TRUE(recorded_);
    ASSERT_EQ(recorded_->header.score, report.score);
  }
  static void TearDownTestSuite() { recorded_.reset(); }
  // A failed suite set-up can leave recorded_ empty. A fatal failure here keeps the test body from
  // running, so Recorded() never dereferences an empty optional.
  void SetUp() override {
    ASSERT_TRUE(recorded_);
    engine::Log::SetEcho(false);
  }
  void TearDown() override { engine::Log::SetEcho(true); }

  static const engine::Replay& Recorded() { return *recorded_; }
  // The ticket the recorded match was played on, and the records of the player who played it.
  static sim::TicketTerms HonestTerms() {
    const engine::ReplayHeader& h = Recorded().header;
    sim::TicketTerms t;
    t.build = tournament_local::GameBuildName();
    t.tournamentName = h.tournamentName;
    t.tournamentSeed = h.tournamentSeed;
    // Must stay equal to options.level in SetUpTestSuite; with any other number the honest case
    // would end in a mismatch on "level".
    t.level = 10;
    t.cash = false;
    t.engineSeed = h.engineSeed;
    // The records are taken from the header itself, so they allow exactly what the replay started
    // with. Raising one value in the replay, or lowering one here, is then enough to break that
    // one field.
    for (const auto& [key, value] : h.saved) t.playerValues[key] = value;
    return t;
  }

  static inline std::optional<engine::Replay> recorded_;
};

// Overwrites a key already present and appends it otherwise. Appending blindly could leave the key
// twice, which the decoder refuses, and the case would end as Unreadable instead of at the field
// it is about.
void SetSaved(engine::Replay& r, const std::string& key, int32_t value) {
  for (auto& [k, v] : r.header.saved)
    if (k == key) return void(v = value);
  r.header.saved.emplace_back(key, value);
}

TEST_F(TicketCheckTest, TheRecordedMatchArmsWhatTheCasesAssume) {
  const engine::ReplayHeader& h = Recorded().header;
  int found = 0;
  for (const auto& [key, value] : h.saved)
    if ((key == "Weapon" && value == 2) || (key == "RedDot" && value == 1) ||
        (key == "BoosterCountMaxZoom" && value == 2))
      ++found;
  EXPECT_EQ(found, 3);
  // Press returns {0, 0} when there is no second long press, so a non-zero release frame shows
  // that the match has a second aimed shot.
  EXPECT_GT(Press(Recorded(), 2).second, 0u);
}

struct Case {
  const char* name;
  // Called for every case without a check, so it must not be empty, and neither may terms: calling
  // an empty std::function throws. Cases with nothing to change pass none.
  std::function<void(engine::Replay&)> replay;  // a change to the header or the frames
  std::function<void(sim::TicketTerms&)> terms;
  int32_t claimDelta = 0;
  Kind kind;
  // The mismatching field the verdict must name; empty for the kinds that name none.
  std::string field;
  std::function<void(std::vector<uint8_t>&)> bytes = {};  // a change to the file itself
  bool played = false;                                    // the header passes: the match is played
};

TEST_F(TicketCheckTest, OnlyTheTicketsMatchFromWhatTheRecordsAllowVerifies) {
  // Generic, so the same lambda fits both the replay and the terms signature.
  const auto none = [](auto&) {};
  // The score cases differ in how far they get. With a recorded score S, a claim of S + 100
  // against a header of S is rejected unplayed. With the header also edited to S + 100 the two
  // agree, so the match is played, gives S, and is rejected for that.
  const std::vector<Case> cases = {
      {"honest", none, none, 0, Kind::Verified, "", {}, true},
      {"claimed score higher", none, none, 100, Kind::Rejected, ""},
      {"claimed score lower", none, none, -100, Kind::Rejected, ""},
      {"header score edited to the claim",
       [](engine::Replay& r) { r.header.score += 100; },
       none,
       100,
       Kind::Rejected,
       "",
       {},
       true},
      {"another tournament seed", none, [](sim::TicketTerms& t) { ++t.tournamentSeed; }, 0, Kind::HeaderMismatch,
       "tournamentSeed"},
      {"another engine seed", none, [](sim::TicketTerms& t) { ++t.engineSeed; }, 0, Kind::HeaderMismatch, "engineSeed"},
      {"the generator seeded otherwise",
       [](engine::Replay& r) { r.header.engineRandom = engine::Random(r.header.engineSeed + 1).state(); }, none, 0,
       Kind::HeaderMismatch, "engineRandom"},
      {"another level", none, [](sim::TicketTerms& t) { t.level = 11; }, 0, Kind::HeaderMismatch, "level"},
      {"level written otherwise", [](engine::Replay& r) { r.header.gameParameters["level"] = "010"; }, none, 0,
       Kind::HeaderMismatch, "level"},
      {"a parameter the ticket does not send", [](engine::Replay& r) { r.header.gameParameters["wind"] = "0"; }, none,
       0, Kind::HeaderMismatch, "gameParameters"},
      {"a cash ticket", none, [](sim::TicketTerms& t) { t.cash = true; }, 0, Kind::HeaderMismatch, "cash"},
      {"cash in the replay only", [](engine::Replay& r) { r.header.cashFlag = true; }, none, 0, Kind::HeaderMismatch,
       "cash"},
      {"another tournament name", none, [](sim::TicketTerms& t) { t.tournamentName = "Other Cup"; }, 0,
       Kind::HeaderMismatch, "tournamentName"},
      {"a rifle the records have not unlocked", none,
       [](sim::TicketTerms& t) { t.playerValues.erase("Shoot_5_Achievement"); }, 0, Kind::HeaderMismatch,
       "saved.Weapon"},
      {"a rifle not opened", [](engine::Replay& r) { SetSaved(r, "Weapon_2_Opened", 0); }, none, 0,
       Kind::HeaderMismatch, "saved.Weapon"},
      {"a red dot the records have not unlocked", none,
       [](sim::TicketTerms& t) { t.playerValues["Miss_1_Achievement"] = 0; }, 0, Kind::HeaderMismatch, "saved.RedDot"},
      {"a rifle opened without its flag", [](engine::Replay& r) { SetSaved(r, "Weapon_3_Opened", 1); }, none, 0,
       Kind::HeaderMismatch, "saved.Weapon_3_Opened"},
      {"an achievement the records do not hold", [](engine::Replay& r) { SetSaved(r, "Max_5_Achievement", 1); }, none,
       0, Kind::HeaderMismatch, "saved.Max_5_Achievement"},
      {"more boosters than the records hold", none,
       [](sim::TicketTerms& t) { t.playerValues["BoosterCountMaxZoom"] = 1; }, 0, Kind::HeaderMismatch,
       "saved.BoosterCountMaxZoom"},
      {"a counter above the records", [](engine::Replay& r) { SetSaved(r, "Shoot_Target", 4); }, none, 0,
       Kind::HeaderMismatch, "saved.Shoot_Target"},
      {"a red dot out of range", [](engine::Replay& r) { SetSaved(r, "RedDot", 99); }, none, 0, Kind::Unreadable, ""},
      {"a ticket for another build", none, [](sim::TicketTerms& t) { t.build = "targetshot 2 (gcc 12)"; }, 0,
       Kind::WrongBuild, ""},
      {"recorded by another build", [](engine::Replay& r) { r.header.gameBuild = "targetshot 0 (gcc 12)"; }, none, 0,
       Kind::WrongBuild, ""},
      {"truncated", none, none, 0, Kind::Unreadable, "", [](std::vector<uint8_t>& b) { b.resize(b.size() / 2); }},
      {"not a replay", none, none, 0, Kind::Unreadable, "", [](std::vector<uint8_t>& b) { b.assign(64, 0); }},
  };
  const int32_t score = Recorded().header.score;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Replay r = Recorded();
    c.replay(r);
    // Header and frame changes have to come before encoding, and byte changes after it, on the
    // finished file.
    std::vector<uint8_t> bytes = engine::EncodeReplay(r);
    if (c.bytes) c.bytes(bytes);
    sim::TicketTerms terms = HonestTerms();
    c.terms(terms);
    const sim::TicketVerdict v = sim::VerifyAgainstTicket(bytes, score + c.claimDelta, terms);
    EXPECT_EQ(sim::KindName(v.kind), std::string(sim::KindName(c.kind))) << v.reason;
    EXPECT_EQ(v.field, c.field) << v.reason;
    EXPECT_EQ(v.claimedScore, score + c.claimDelta);
    EXPECT_FALSE(v.reason.empty());
    if (c.played) {
      // Compared with the recorded score, not the claim: the edited-header case claims 100 more,
      // yet playing it must still give the original.
      EXPECT_EQ(v.replayedScore, score) << v.reason;
      // The one that does not verify reports its score on the last frame, not with the claim.
      EXPECT_EQ(v.departFrame.has_value(), c.kind != Kind::Verified) << v.reason;
    } else {
      EXPECT_FALSE(v.replayedScore) << "played although refused: " << v.reason;
      EXPECT_FALSE(v.departFrame) << v.reason;
    }
  }
}

// The compiler in a build's name does not change the rules: a replay from the same version built
// by another compiler is played, and verifies.
TEST_F(TicketCheckTest, AnotherCompilerOfTheSameVersionVerifies) {
  engine::Replay r = Recorded();
  const std::string id = sim::BuildId(tournament_local::GameBuildName());
  r.header.gameBuild = id + " (another compiler 1.0)";
  sim::TicketTerms terms = HonestTerms();
  terms.build = id + " (yet another compiler)";
  const sim::TicketVerdict v = sim::VerifyAgainstTicket(engine::EncodeReplay(r), r.header.score, terms);
  EXPECT_EQ(v.kind, Kind::Verified) << v.reason;
  EXPECT_EQ(sim::BuildId("targetshot 1"), "targetshot 1");
  // The nested parentheses matter: cutting at the last "(" would leave "targetshot 1 (gcc", so the
  // name has to end before the first one.
  EXPECT_EQ(sim::BuildId("targetshot 1 (gcc (Debian 12.2.0-14) 12.2.0)"), "targetshot 1");
}

// A touch moved by a pixel in the second shot: the header is the ticket's, the match departs where
// the touch was changed, the same way every time.
TEST_F(TicketCheckTest, AMutatedFrameDepartsAtItsFrameAndShot) {
  engine::Replay moved = Recorded();
  const auto [down, up] = Press(moved, 2);
  // Also guards the index below: for {0, 0}, up - 1 would wrap around to a huge unsigned value.
  ASSERT_GT(up, down);
  // The last frame before the release, while the touch is still held.
  moved.frames[up - 1].pointer.position.x += 1;
  const std::vector<uint8_t> bytes = engine::EncodeReplay(moved);
  const sim::TicketVerdict v = sim::VerifyAgainstTicket(bytes, moved.header.score, HonestTerms());
  EXPECT_EQ(v.kind, Kind::Rejected) << v.reason;
  ASSERT_TRUE(v.departFrame) << v.reason;
  EXPECT_GE(*v.departFrame, up - 1);
  // The departure need not show on the changed frame itself, so the range leaves one check
  // interval after the release. With up at 500 and an interval of 50, frames 499 to 550 would
  // pass.
  EXPECT_LE(*v.departFrame, up + moved.header.checkInterval);
  EXPECT_EQ(v.departShot, 2) << v.reason;
  EXPECT_NE(v.reason.find("departs at frame " + std::to_string(*v.departFrame)), std::string::npos) << v.reason;

  // The same bytes and equal terms once more: state left over from the first run would show as a
  // difference in one of the fields below.
  const sim::TicketVerdict again = sim::VerifyAgainstTicket(bytes, moved.header.score, HonestTerms());
  EXPECT_EQ(again.kind, v.kind);
  EXPECT_EQ(again.replayedScore, v.replayedScore);
  EXPECT_EQ(again.departFrame, v.departFrame);
  EXPECT_EQ(again.departShot, v.departShot);
  EXPECT_EQ(again.reason, v.reason);
}

}  // namespace
