/*
 * Pairs a replay with a stored result by header fields alone.
 */
#include "tournament_local/tournament_rules.h"

namespace tournament_local::rules {

// Level and id are not compared, so results differing only there match the same replay.
bool ReplayBelongsTo(const engine::ReplayHeader& header, const MatchResult& result) {
  return header.tournamentName == result.tournament && header.tournamentSeed == result.seed &&
         header.score == result.score;
}

}  // namespace tournament_local::rules
