#pragma once
// Checking a replay: read it, play its recorded touches headless from its starting state through
// the simulator's scenes, and compare what comes out with what it claims. The simulator's --verify
// and the server's workers answer with the same words.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace engine {
struct Replay;
}

namespace sim {

struct ReplayCheck {
  /// The replay read and reproduced its recorded score and final state.
  bool verified = false;
  /// The file read as a replay (false: it was refused before anything was played).
  bool read = false;
  int32_t recordedScore = 0;
  std::optional<int32_t> replayedScore;
  /// "recorded score 8400, replayed score 8400, verified", "... departs at frame 1050 (shot 3)",
  /// or why the file was refused ("the replay file is truncated: ...").
  std::string summary;
  /// For a replay that read and did not verify: the first recorded frame (0-based) that went
  /// differently, and the shot it went differently in (1-based).
  std::optional<uint64_t> departedFrame;
  int departedShot = 0;
};

ReplayCheck VerifyReplayBytes(std::span<const uint8_t> bytes);
ReplayCheck VerifyReplayFile(const std::string& path);
/// Plays a replay already read (engine::DecodeReplay with content::SavedValueProblem), as the two
/// above play one once it reads.
ReplayCheck VerifyDecodedReplay(const engine::Replay& replay);

}  // namespace sim
