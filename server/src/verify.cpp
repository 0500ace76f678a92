/*
 * Judges a submitted replay against the terms of its match ticket. The replay must decode, come
 * from the ticket's build and carry the ticket's header values before the match is played again,
 * and the first failed check decides the verdict and its reason. TermsOf turns a stored ticket
 * into those terms, and ToStored turns the verdict into the form the store keeps.
 */
#include "server/verify.h"

#include "engine/random.h"
#include "engine/replay.h"
#include "progression/saved_values.h"
#include "scenes/shell_scenes.h"
#include "sim/match.h"
#include "tournament_local/match_recorder.h"
#include "tournament_local/replay_player.h"

namespace server {
namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Why the header is not the ticket's; empty when it is.
std::string HeaderProblem(const engine::ReplayHeader& h, int32_t claimed, const TicketTerms& terms) {
  if (h.tournamentName != terms.tournamentName)
    return "the replay is of the tournament " + Quoted(h.tournamentName) + ", the ticket of " +
           Quoted(terms.tournamentName);
  if (h.tournamentSeed != terms.tournamentSeed)
    return "the replay's tournament seed " + std::to_string(h.tournamentSeed) + " is not the ticket's";
  // The whole map must be equal, so for level 10 the header has to hold exactly level = 10. An
  // extra parameter fails too, which is why the message gives their number.
  const std::map<std::string, std::string> parameters{{"level", std::to_string(terms.level)}};
  if (h.gameParameters != parameters) {
    const auto level = h.gameParameters.find("level");
    return "the replay's match information (level " +
           (level == h.gameParameters.end() ? std::string("none") : Quoted(level->second)) + ", " +
           std::to_string(h.gameParameters.size()) + " parameter(s)) is not the ticket's level " +
           std::to_string(terms.level);
  }
  // A match without cash expects the flag to be absent: an optional holding false is not equal to
  // an empty one, so an explicit false is a mismatch.
  const std::optional<bool> cash = terms.cash ? std::optional<bool>(true) : std::nullopt;
  if (h.cashFlag != cash)
    return std::string("the replay's cash flag is not the ticket's (") + (terms.cash ? "cash" : "no cash") + ")";
  if (h.engineSeed != terms.engineSeed)
    return "the replay's engine seed " + std::to_string(h.engineSeed) + " is not the ticket's";
  // A run seeds its generator once with the engine seed, on the stream every build uses; restored
  // from any other, the client would choose the engine's draws.
  const engine::Random::State seeded = engine::Random(terms.engineSeed).state();
  if (h.engineRandom.seed != terms.engineSeed || h.engineRandom.inc != seeded.inc)
    return "the replay's engine generator was not seeded with the ticket's engine seed";
  for (const auto& [key, value] : h.saved) {
    const auto allowed = terms.allowedSaved.find(key);
    // A key the ticket does not list is expected to be 0: such a key passes with 0 and fails with
    // 1.
    const int32_t expected = allowed == terms.allowedSaved.end() ? 0 : allowed->second;
    if (value != expected)
      return "the replay starts from the saved " + Quoted(key) + " " + std::to_string(value) +
             ", where the player's progression holds " + std::to_string(expected);
  }
  if (h.score != claimed)
    return "the replay's score " + std::to_string(h.score) + " is not the claimed " + std::to_string(claimed);
  return {};
}

}  // namespace

TicketVerdict VerifyAgainstTicket(std::span<const uint8_t> replay, int32_t claimedScore, const TicketTerms& terms) {
  TicketVerdict out;
  out.claimed = claimedScore;
  const engine::ReplayRead read = engine::DecodeReplay(replay, content::SavedValueProblem);
  if (!read.replay) {
    out.kind = TicketVerdict::Kind::Unreadable;
    out.reason = read.message;
    return out;
  }
  const engine::ReplayHeader& h = read.replay->header;
  // The build is compared before the header, so a replay from another build is reported as
  // WrongBuild even when its header differs as well.
  if (h.gameBuild != terms.build) {
    out.kind = TicketVerdict::Kind::WrongBuild;
    out.reason =
        "the replay was recorded by " + Quoted(h.gameBuild) + ", the ticket was issued to " + Quoted(terms.build);
    return out;
  }
  if (std::string problem = HeaderProblem(h, claimedScore, terms); !problem.empty()) {
    out.kind = TicketVerdict::Kind::HeaderMismatch;
    out.reason = std::move(problem);
    return out;
  }
  const tournament_local::ReplayVerdict v =
      tournament_local::VerifyReplay(*read.replay, sim::RegisterSimScenes, content::kBootScene);
  out.replayed = v.replayedScore;
  out.kind = v.verified ? TicketVerdict::Kind::Verified : TicketVerdict::Kind::Rejected;
  if (v.departedFrame) {
    out.departFrame = v.departedFrame;
    out.departShot = v.departedShot;
  }
  out.reason = v.Describe();
  return out;
}

TicketTerms TermsOf(const service::Ticket& ticket) {
  // The braces fill TicketTerms by position, so this order has to follow its members. ticket.seed
  // becomes the tournament seed, which is separate from engineSeed.
  return {ticket.build, ticket.tournamentName, ticket.seed,        ticket.level,
          ticket.cash,  ticket.engineSeed,     ticket.allowedSaved};
}

// The store keeps these strings, and service::Verdict::verified() compares against "verified", so
// a changed spelling would change what counts as verified. The remaining kind, "unverifiable", is
// set by VerifyNext, not here.
service::Verdict ToStored(const TicketVerdict& verdict) {
  service::Verdict v;
  switch (verdict.kind) {
    case TicketVerdict::Kind::Verified: v.kind = "verified"; break;
    case TicketVerdict::Kind::Rejected: v.kind = "rejected"; break;
    case TicketVerdict::Kind::Unreadable: v.kind = "unreadable"; break;
    case TicketVerdict::Kind::HeaderMismatch: v.kind = "header-mismatch"; break;
    case TicketVerdict::Kind::WrongBuild: v.kind = "wrong-build"; break;
  }
  v.replayed = verdict.replayed;
  if (verdict.departFrame) v.departFrame = static_cast<int64_t>(*verdict.departFrame);
  v.departShot = verdict.departShot;
  v.reason = verdict.reason;
  return v;
}

// As allowed values of a ticket, the two 0 entries compare the same as missing keys in
// HeaderProblem, while those with 1 let a replay start from 1.
std::map<std::string, int32_t> NewPlayerSavedValues() {
  // The game's first-run values (SaveManager), and the tutorial a player has been through (or
  // skipped) before its first tournament.
  return {{"Weapon_0_Opened", 1}, {"RedDot_0_Opened", 1}, {"Weapon", 0},
          {"RedDot", 0},          {"FirstPlay", 1},       {"TutorialCompleted", 1}};
}

// VerifyNext passes this name to TakeJob, so a worker is given only tickets issued to the build it
// plays itself.
std::string VerifierBuild() { return tournament_local::GameBuildName(); }

}  // namespace server
