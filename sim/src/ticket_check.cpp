/*
 * Decides whether a replay backs a claimed score under the terms of a ticket. VerifyAgainstTicket
 * runs its checks in a fixed order and returns at the first failure: builds, decoding, header
 * against ticket, saved values against the player's records, claimed against recorded score, and
 * last the playing of the replay itself. The helpers describe a problem in text and use an empty
 * string for "no problem", and Answer packs the outcome into a verdict. No state is kept between
 * calls.
 */
#include "sim/ticket_check.h"

#include <string_view>

#include "engine/random.h"
#include "engine/replay.h"
#include "progression/customize_controller.h"
#include "progression/saved_values.h"
#include "sim/verify.h"
#include "tournament_local/match_recorder.h"

namespace sim {
namespace {

using Kind = TicketVerdict::Kind;

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// A key the player has no record of reads as 0, the same as a record of 0. Flags then fail their
// test against 1, and counters may not exceed 0.
int32_t RecordOf(const TicketTerms& terms, std::string_view key) {
  const auto it = terms.playerValues.find(std::string(key));
  return it == terms.playerValues.end() ? 0 : it->second;
}

// Tells absent from false for the message alone; the comparison in MatchProblem treats the two
// alike.
const char* CashText(std::optional<bool> cash) { return !cash ? "absent" : *cash ? "true" : "false"; }

// Why the header's tournament, level, cash flag or engine seed are not the ticket's: the field
// and a sentence, or an empty field when they are.
std::pair<std::string, std::string> MatchProblem(const engine::ReplayHeader& h, const TicketTerms& terms) {
  // The first difference ends the search, so a verdict names one field even if several differ.
  // Each return needs a non-empty field name, because the caller tests the field and not the
  // sentence.
  if (h.tournamentName != terms.tournamentName)
    return {"tournamentName", "the replay's tournament is " + Quoted(h.tournamentName) + ", the ticket's " +
                                  Quoted(terms.tournamentName)};
  if (h.tournamentSeed != terms.tournamentSeed)
    return {"tournamentSeed", "the replay's tournament seed is " + std::to_string(h.tournamentSeed) +
                                  ", the ticket's " + std::to_string(terms.tournamentSeed)};
  // The ticket sends the level as its decimal text and nothing else: the text must be that exactly.
  const std::string level = std::to_string(terms.level);
  const auto it = h.gameParameters.find("level");
  if (it == h.gameParameters.end())
    return {"level", "the replay has no \"level\" game parameter, the ticket's is " + level};
  // Compared as text, not as a number: for level 7, "7" passes while "07" and "+7" do not.
  if (it->second != level) return {"level", "the replay's level is " + Quoted(it->second) + ", the ticket's " + level};
  // The level is known to match by now, so a single further key of whatever name is enough to
  // refuse the header.
  for (const auto& [key, value] : h.gameParameters)
    if (key != "level")
      return {"gameParameters",
              "the replay holds the game parameter " + Quoted(key) + ", which the ticket does not send"};
  // The game takes an absent cash flag as false, and a ticket may send false either way.
  if (h.cashFlag.value_or(false) != terms.cash)
    return {"cash", std::string("the replay's cash flag is ") + CashText(h.cashFlag) + ", the ticket's " +
                        (terms.cash ? "true" : "false")};
  if (h.engineSeed != terms.engineSeed)
    return {"engineSeed", "the replay's engine seed is " + std::to_string(h.engineSeed) + ", the ticket's " +
                              std::to_string(terms.engineSeed)};
  // The run seeds its generator once with the engine seed, on the one stream every build uses:
  // only how far it has gone since is the run's own.
  const engine::Random::State seeded = engine::Random(terms.engineSeed).state();
  // The temporary generator exists only to learn which inc this seed gives. The header's seed and
  // inc must both agree with it; its position in the stream is not compared.
  if (h.engineRandom.seed != terms.engineSeed || h.engineRandom.inc != seeded.inc)
    return {"engineRandom", "the replay's engine generator was not seeded with the ticket's engine seed " +
                                std::to_string(terms.engineSeed)};
  return {};
}

// Returns the first entry with this key. A key missing from the header gives 0, so an item without
// its opened entry counts as not opened.
int32_t SavedIn(const engine::ReplayHeader& h, const std::string& key) {
  for (const auto& [k, v] : h.saved)
    if (k == key) return v;
  return 0;
}

// Why the records do not allow the choice of rifle or red dot n; empty when they do.
std::string ChoiceProblem(const engine::ReplayHeader& h, const TicketTerms& terms, int n, bool rifle) {
  // Choice 0 passes without a look at the header or the records.
  if (n == 0) return {};
  const char* what = rifle ? "rifle" : "red dot";
  // Rifle 3 gives "Weapon_3_Opened", and red dot 3 gives "RedDot_3_Opened".
  const std::string opened = (rifle ? "Weapon_" : "RedDot_") + std::to_string(n) + "_Opened";
  const std::string_view flag = rifle ? CustomizeController::WeaponUnlockFlag(n)
                                      : CustomizeController::RedDotUnlockFlag(n);
  // This tests the replay against itself: the header must show the item it arms as opened. The
  // next test ties the same item to the ticket, so both are needed.
  if (SavedIn(h, opened) != 1)
    return std::string("the replay arms ") + what + " " + std::to_string(n) + " without " + Quoted(opened) +
           " at 1, and the game chooses only an opened one";
  // An empty flag means the item has no unlock record to ask for, and the header's opened entry is
  // then enough.
  if (!flag.empty() && RecordOf(terms, flag) != 1)
    return std::string("the replay arms ") + what + " " + std::to_string(n) + ", which opens with " + Quoted(flag) +
           ", and the player's records do not hold it";
  return {};
}

// Why the records do not allow the saved value; empty when they do.
std::string SavedProblem(const engine::ReplayHeader& h, const TicketTerms& terms, const std::string& key,
                         int32_t value) {
  const content::SavedValueClass c = content::ClassifySavedValue(key);
  const std::string said = "the replay starts with " + Quoted(key) + " " + std::to_string(value);
  switch (c.kind) {
    // For the two choice kinds the saved value is the number of the chosen item, so it is passed
    // on as n.
    case content::SavedValueKind::WeaponChoice: return ChoiceProblem(h, terms, value, true);
    case content::SavedValueKind::RedDotChoice: return ChoiceProblem(h, terms, value, false);
    case content::SavedValueKind::WeaponOpened:
    case content::SavedValueKind::RedDotOpened: {
      const std::string_view flag = c.kind == content::SavedValueKind::WeaponOpened
                                        ? CustomizeController::WeaponUnlockFlag(c.index)
                                        : CustomizeController::RedDotUnlockFlag(c.index);
      // A value of 0 claims nothing and needs no record. Otherwise the item's unlock flag, if it
      // has one, must stand at exactly 1 in the player's records.
      if (value == 0 || flag.empty() || RecordOf(terms, flag) == 1) return {};
      return "the replay starts with " +
             std::string(c.kind == content::SavedValueKind::WeaponOpened ? "rifle " : "red dot ") +
             std::to_string(c.index) + " opened (" + Quoted(key) + " 1), which takes " + Quoted(flag) +
             ", and the player's records do not hold it";
    }
    case content::SavedValueKind::Flag:
      // Here the saved key is itself the name of the record, unlike the opened entries, which go
      // through an unlock flag.
      if (value == 0 || RecordOf(terms, key) == 1) return {};
      return said + ", and the player's records do not hold it";
    case content::SavedValueKind::BoosterCount:
    case content::SavedValueKind::Counter:
      // Only an upper bound: with a record of 5, a saved 3 or 5 passes and 6 is refused. Without a
      // record the bound is 0.
      if (value <= RecordOf(terms, key)) return {};
      return said + ", more than the player's records hold (" + std::to_string(RecordOf(terms, key)) + ")";
    // These kinds are not compared with the records, so their values do not affect the verdict
    // here.
    case content::SavedValueKind::StartupFlag:
    case content::SavedValueKind::Unread: return {};
  }
  return {};
}

// Fills only the parts common to all verdicts. The replayed score and the departure fields keep
// their defaults unless VerifyAgainstTicket sets them after playing.
TicketVerdict Answer(Kind kind, int32_t claimed, std::string reason, std::string field = {}) {
  TicketVerdict v;
  v.kind = kind;
  v.claimedScore = claimed;
  v.field = std::move(field);
  v.reason = std::move(reason);
  return v;
}

}  // namespace

// Cuts the text at the first " (", so "1.4 (abc)" becomes "1.4". Without that mark, find returns
// npos and substr keeps the whole text.
std::string BuildId(const std::string& build) { return build.substr(0, build.find(" (")); }

const char* KindName(TicketVerdict::Kind kind) {
  switch (kind) {
    case Kind::Verified: return "verified";
    case Kind::Rejected: return "rejected";
    case Kind::Unreadable: return "unreadable";
    case Kind::HeaderMismatch: return "header_mismatch";
    case Kind::WrongBuild: return "wrong_build";
  }
  return "unreadable";
}

TicketVerdict VerifyAgainstTicket(std::span<const uint8_t> replay, int32_t claimedScore, const TicketTerms& terms) {
  // Another build's ticket is not this verifier's to judge, whatever its file holds.
  const std::string own = BuildId(tournament_local::GameBuildName());
  // Both sides go through BuildId, so builds that differ only in the bracketed tail count as the
  // same.
  if (BuildId(terms.build) != own)
    return Answer(Kind::WrongBuild, claimedScore,
                  "the ticket was issued to build " + Quoted(BuildId(terms.build)) +
                      ", and this verifier plays build " + Quoted(own));

  // The decoder is given content::SavedValueProblem, not the local SavedProblem, so it knows
  // nothing of the ticket; the comparison with the player's records follows below.
  const engine::ReplayRead read = engine::DecodeReplay(replay, content::SavedValueProblem);
  if (!read.replay) return Answer(Kind::Unreadable, claimedScore, read.message);
  // A reference into read, which must stay alive and unmoved while h is used.
  const engine::ReplayHeader& h = read.replay->header;

  // The ticket's build already equals this verifier's, so passing here also means that the replay
  // comes from the build that is about to play it.
  if (BuildId(h.gameBuild) != BuildId(terms.build))
    return Answer(Kind::WrongBuild, claimedScore,
                  "the replay was recorded by build " + Quoted(BuildId(h.gameBuild)) +
                      ", and the ticket was issued to " + Quoted(BuildId(terms.build)));

  if (auto [field, reason] = MatchProblem(h, terms); !field.empty())
    return Answer(Kind::HeaderMismatch, claimedScore, std::move(reason), std::move(field));
  // The choices first: they are what a forged header is after.
  for (const bool choices : {true, false})
    for (const auto& [key, value] : h.saved) {
      const content::SavedValueKind kind = content::ClassifySavedValue(key).kind;
      const bool choice = kind == content::SavedValueKind::WeaponChoice ||
                          kind == content::SavedValueKind::RedDotChoice;
      // The first pass takes only the choices and the second only the rest. If a counter listed
      // early and a rifle choice listed later both fail, the choice is the one reported.
      if (choice != choices) continue;
      if (std::string reason = SavedProblem(h, terms, key, value); !reason.empty())
        return Answer(Kind::HeaderMismatch, claimedScore, std::move(reason), "saved." + key);
    }

  // A claim the replay does not make itself is refused without playing it.
  if (claimedScore != h.score)
    return Answer(Kind::Rejected, claimedScore,
                  "the claimed score " + std::to_string(claimedScore) + " is not the replay's recorded score " +
                      std::to_string(h.score));

  // From here on the claim equals the header's score, but that score is still only what the file
  // says; playing the replay is what tests it.
  const ReplayCheck check = VerifyDecodedReplay(*read.replay);
  TicketVerdict v = Answer(Kind::Rejected, claimedScore, check.summary);
  v.replayedScore = check.replayedScore;
  // The verdict starts as Rejected and changes only here, when the check passed and the score it
  // reached is the claimed one. The replayed score is set beforehand, so both outcomes carry it.
  if (check.verified && check.replayedScore == claimedScore) {
    v.kind = Kind::Verified;
    return v;
  }
  v.departFrame = check.departedFrame;
  // The shot is copied only along with a departure frame; without one, departShot keeps its
  // default.
  if (check.departedFrame) v.departShot = check.departedShot;
  return v;
}

}  // namespace sim
