/*
 * Plays a recorded match again and reports whether the result agrees with the recording. The byte
 * and file entry points decode first and share Check, which passes a decoded replay on to
 * VerifyDecodedReplay or returns just the decoder's message.
 */
#include "sim/verify.h"

#include "engine/replay.h"
#include "progression/saved_values.h"
#include "scenes/shell_scenes.h"
#include "sim/match.h"
#include "tournament_local/replay_player.h"

namespace sim {
namespace {

ReplayCheck Check(const engine::ReplayRead& read) {
  ReplayCheck out;
  if (!read.replay) {
    out.summary = read.message;
    return out;
  }
  return VerifyDecodedReplay(*read.replay);
}

}  // namespace

ReplayCheck VerifyDecodedReplay(const engine::Replay& replay) {
  ReplayCheck out;
  out.read = true;
  const tournament_local::ReplayVerdict v =
      tournament_local::VerifyReplay(replay, RegisterSimScenes, content::kBootScene);
  out.verified = v.verified;
  out.recordedScore = v.recordedScore;
  out.replayedScore = v.replayedScore;
  // Copied only on failure, so a verified result keeps these two fields as ReplayCheck initialises
  // them.
  if (!v.verified) {
    out.departedFrame = v.departedFrame;
    out.departedShot = v.departedShot;
  }
  // A run that yields no score is printed as "none", for example "recorded score 1200, replayed
  // score none, ...".
  const std::string replayed = v.replayedScore ? std::to_string(*v.replayedScore) : std::string("none");
  out.summary =
      "recorded score " + std::to_string(v.recordedScore) + ", replayed score " + replayed + ", " + v.Describe();
  return out;
}

ReplayCheck VerifyReplayBytes(std::span<const uint8_t> bytes) {
  return Check(engine::DecodeReplay(bytes, content::SavedValueProblem));
}

ReplayCheck VerifyReplayFile(const std::string& path) {
  return Check(engine::ReadReplayFile(path, content::SavedValueProblem));
}

}  // namespace sim
