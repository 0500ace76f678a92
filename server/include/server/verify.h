#pragma once
// Checking a submitted replay against the ticket it was played on: everything in the replay's
// header that decides the match (the build, the tournament and its seed, the level, the cash flag,
// the engine seed, the saved values it starts from, the score) must be what the server issued or
// knows, and playing its recorded touches must give the claimed score. Kept in this one function so
// a shared checker can take its place.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>

#include "service/store.h"

namespace server {

struct TicketTerms {
  /// The game build the ticket was issued to.
  std::string build;
  std::string tournamentName;
  uint64_t tournamentSeed = 0;
  int level = 0;
  bool cash = false;
  uint64_t engineSeed = 0;
  /// The saved values the match may start from: a key listed here must hold exactly its value; any
  /// other key must be 0 (what the game reads for a value never written).
  std::map<std::string, int32_t> allowedSaved;
};

struct TicketVerdict {
  enum class Kind { Verified, Rejected, Unreadable, HeaderMismatch, WrongBuild } kind = Kind::Unreadable;
  int32_t claimed = 0;
  std::optional<int32_t> replayed;
  std::optional<uint64_t> departFrame;
  std::optional<int> departShot;
  /// One sentence: "verified", how it departed, what in the header is not the ticket's, or why the
  /// file does not read.
  std::string reason;
};

TicketVerdict VerifyAgainstTicket(std::span<const uint8_t> replay, int32_t claimedScore, const TicketTerms& terms);

/// The terms a stored ticket sets.
TicketTerms TermsOf(const service::Ticket& ticket);
/// The verdict as the store keeps it ("verified", "rejected", "unreadable", "header-mismatch",
/// "wrong-build").
service::Verdict ToStored(const TicketVerdict& verdict);

/// The saved values a new player's game starts a match from (its first-run values, the tutorial
/// done); a player's progression is laid over them when a ticket is issued.
std::map<std::string, int32_t> NewPlayerSavedValues();
/// The build name this server's verifier plays replays of (the game's own, from the same sources).
std::string VerifierBuild();

}  // namespace server
