#pragma once
// Checking a replay against the ticket a tournament server issued for its match. A replay's header
// says where the match started from; a verifier alone can only check that playing the recorded
// touches from there gives the recorded score. Here everything in the header that decides the
// match is held against what the server issued or knows instead (tournament, seeds, level, cash
// flag, build, and the saved values the match starts from against the player's records), and only
// then is the match played, the same way as sim::VerifyReplayBytes plays it.
//
// The build rule: a build is named "<game> <version> (<compiler>)" (GameBuildName). Its build id
// is the text before " (", the whole text when there is none. The replay's build id and this
// verifier's must both be the ticket's: the compiler in brackets does not change the rules (every
// value that decides a match is computed with the same bits on every compiler, engine/det_math.h
// and -ffp-contract=off), another version may.
//
// The saved-values rule (the rifle and red dot are chosen in the customisation window, which
// opens rifle or red dot n once its unlock flag is 1, CustomizeController::WeaponUnlockFlag;
// rifle 0 and red dot 0 are everyone's; flags are never cleared):
// - "Weapon" n above 0: the replay's own "Weapon_<n>_Opened" is 1 (the window chooses only an
//   opened rifle) and the records hold rifle n's unlock flag at 1 ("Facebook_Subscribed",
//   "Shoot_5_Achievement", "Score_4_Achievement", "Wind_5_Achievement", "Cash_5_Achievement" for
//   1 to 5). "RedDot" the same with the red dots' flags ("Miss_1_Achievement", "Max_5_Achievement").
// - "Weapon_<n>_Opened" / "RedDot_<n>_Opened" at 1: the records hold its unlock flag at 1 (opening
//   takes nothing more than the flag and a tap, so the records need not keep these).
// - Any other flag at 1 (an achievement's, "Facebook_Subscribed"): 1 in the records. A booster
//   count or a counter: at most the records' value.
// - "FirstPlay", "TutorialCompleted" (read only at start-up and in the menu) and the keys no match
//   reads: any value the decoder takes (content::SavedValueProblem).
// So the server must keep for each player the seven unlock flags, the achievements' flags, the
// three booster counts and the counters ("..._Target"); a key it lacks counts as 0. Keeping too
// little turns honest replays away as mismatches; it never lets a forged one through.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>

namespace sim {

struct TicketTerms {
  /// The game build the ticket was issued to; compared by build id (above).
  std::string build;
  std::string tournamentName;
  uint64_t tournamentSeed = 0;
  /// The "level" game parameter, the only one a ticket sends.
  int level = 10;
  bool cash = false;
  /// The engine seed the run was to be seeded with.
  uint64_t engineSeed = 0;
  /// What the player's records allow the match to start from: the saved values the server keeps
  /// for the player ("PlayerData" values among them), by key; a key absent is 0. The replay's saved
  /// values are held against them by the rule above.
  std::map<std::string, int32_t> playerValues;
};

struct TicketVerdict {
  enum class Kind {
    Verified,        // the header is the ticket's, and playing it gave the claimed score
    Rejected,        // a claimed score the replay does not give, or a replay that departs when played
    Unreadable,      // not a replay this build reads (damaged, truncated, implausible...)
    HeaderMismatch,  // the header holds something the ticket did not issue or the records do not allow
    WrongBuild,      // recorded by, or issued to, another build than this verifier's
  };
  Kind kind = Kind::Unreadable;
  int32_t claimedScore = 0;
  /// The score the replayed match reported; none when it was not played or reported none.
  std::optional<int32_t> replayedScore;
  /// For a replay that departs: the first recorded frame (0-based) that went differently and the
  /// shot (1-based) it went differently in.
  std::optional<uint64_t> departFrame;
  std::optional<int> departShot;
  /// For HeaderMismatch: "tournamentName", "tournamentSeed", "level", "gameParameters", "cash",
  /// "engineSeed", "engineRandom" or "saved.<key>" ("saved.Weapon").
  std::string field;
  /// One readable sentence.
  std::string reason;
};

/// The verdict on a replay submitted with claimedScore for the ticket's match. The same input
/// always gives the same verdict; nothing is played unless the header passes every check. Playing
/// takes a world of its own, and the game's singletons are the process's: one call at a time in a
/// process, never beside a running game (verify in parallel with one process per worker).
TicketVerdict VerifyAgainstTicket(std::span<const uint8_t> replay, int32_t claimedScore, const TicketTerms& terms);

/// "verified", "rejected", "unreadable", "header_mismatch", "wrong_build".
const char* KindName(TicketVerdict::Kind kind);

/// The build id of a build name: the text before " (", the whole text when there is none.
std::string BuildId(const std::string& build);

}  // namespace sim
