// Any bytes, sealed with their right checksum, checked against a ticket made from their own header
// (so most reach the records and the match), with the player's records taken from it or left
// empty: a verdict always comes with its reason, only a replay that reads is played, and a verified
// one gave the claimed score.
#include <charconv>
#include <string>

#include "replay_fuzz.h"
#include "sim/ticket_check.h"
#include "tournament_local/match_recorder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  replay_fuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> sealed = replay_fuzz::Sealed(data, size);
  const engine::ReplayRead read = replay_fuzz::DecodeChecked(sealed);
  sim::TicketTerms terms;
  terms.build = tournament_local::GameBuildName();
  int32_t claimed = 0;
  if (read.replay) {
    const engine::ReplayHeader& h = read.replay->header;
    terms.tournamentName = h.tournamentName;
    terms.tournamentSeed = h.tournamentSeed;
    terms.cash = h.cashFlag.value_or(false);
    terms.engineSeed = h.engineSeed;
    if (const auto level = h.gameParameters.find("level"); level != h.gameParameters.end())
      std::from_chars(level->second.data(), level->second.data() + level->second.size(), terms.level);
    // The first byte's low bit: a player without records.
    if (size == 0 || (data[0] & 1) == 0)
      for (const auto& [key, value] : h.saved) terms.playerValues[key] = value;
    claimed = h.score;
  }
  const sim::TicketVerdict v = sim::VerifyAgainstTicket(sealed, claimed, terms);
  using Kind = sim::TicketVerdict::Kind;
  if (v.reason.empty()) replay_fuzz::Broken("a ticket verdict without its reason", read);
  if ((v.kind == Kind::Unreadable) != !read.replay)
    replay_fuzz::Broken("unreadable is not what the decoder says", read);
  if ((v.kind == Kind::HeaderMismatch) != !v.field.empty()) replay_fuzz::Broken("a field named off a mismatch", read);
  if (v.departFrame && v.kind != Kind::Rejected) replay_fuzz::Broken("a departure that is not a rejection", read);
  if (v.kind == Kind::Verified && (v.replayedScore != claimed || read.replay->header.score != claimed))
    replay_fuzz::Broken("verified another score than the claim", read);
  return 0;
}
