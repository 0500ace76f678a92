// Any bytes, sealed with their right checksum, decoded and, when they read, played as
// targetshot-sim --verify plays them: whatever the file holds, the match is played to a verdict
// without a crash or a hang, and a verified one reproduced its recorded score.
#include "replay_fuzz.h"
#include "scenes/shell_scenes.h"
#include "sim/match.h"
#include "tournament_local/replay_player.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  replay_fuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> sealed = replay_fuzz::Sealed(data, size);
  const engine::ReplayRead read = replay_fuzz::DecodeChecked(sealed);
  if (!read.replay) return 0;
  const tournament_local::ReplayVerdict v =
      tournament_local::VerifyReplay(*read.replay, sim::RegisterSimScenes, content::kBootScene);
  if (v.verified && v.replayedScore != read.replay->header.score) replay_fuzz::Broken("verified another score", read);
  return 0;
}
