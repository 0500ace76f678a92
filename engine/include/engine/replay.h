#pragma once
// Replays: what decides one match, written as a small versioned binary file (docs/replay.md has the
// layout). The file holds the match's starting state (seeds, match information, the saved values
// that change play, the clocks and the engine generator as they stood when the match's scene was
// built) and then per frame the real frame time and the primary pointer, with a check value of the
// match state every few frames so a replay that goes its own way is caught where it happens.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/input.h"
#include "engine/random.h"
#include "engine/time.h"

namespace engine {

/// The format version this build writes and the only one it reads.
inline constexpr uint16_t kReplayVersion = 1;
/// The first eight bytes of every replay file.
inline constexpr char kReplayMagic[8] = {'T', 'S', 'R', 'E', 'P', 'L', 'A', 'Y'};

/// What the match started from.
struct ReplayHeader {
  /// Which game wrote it ("targetshot 1 ..."); informative, a replay is checked by playing it.
  std::string gameBuild;
  /// The tournament's name and seed: the match's draws come from a stream seeded with it.
  std::string tournamentName;
  uint64_t tournamentSeed = 0;
  /// The match information the service sent: text game parameters and the cash flag.
  std::map<std::string, std::string> gameParameters;
  std::optional<bool> cashFlag;
  /// The run's engine seed (logged by the game) and the generator as it stood at the match's start.
  uint64_t engineSeed = 0;
  Random::State engineRandom;
  /// The world's clocks when the match's scene was built.
  Time clocks;
  /// The screen the pointer positions are on (pixels): it decides where a touch aims.
  int32_t screenWidth = 1080, screenHeight = 1920;
  float screenDpi = 160;
  /// Saved values the match reads that change play (weapon, red dot, booster counts, unlocks...).
  std::vector<std::pair<std::string, int32_t>> saved;
  /// Frames between two match-state check values (the last frame always has one too).
  uint16_t checkInterval = 30;
  /// The score the match reported, and the match state when it was taken.
  int32_t score = 0;
  uint32_t finalCheck = 0;
};

/// One stepped frame.
struct ReplayFrame {
  /// As the platform passed it to World::Step, s.
  double realDeltaSeconds = 0;
  /// The primary pointer as the world sampled it.
  PointerFrame pointer;
  /// The application's focus changes delivered just before the frame was stepped, in order (at
  /// most 8 are kept: a window held while unfocused steps nothing until focus is back).
  std::vector<bool> focus;
  /// The match state after the frame, on check frames; shots fired by then alongside.
  std::optional<uint32_t> check;
  uint8_t shots = 0;
};

struct Replay {
  ReplayHeader header;
  std::vector<ReplayFrame> frames;
};

/// The file as bytes (never fails).
std::vector<uint8_t> EncodeReplay(const Replay& replay);

enum class ReplayError {
  None,
  NotAReplay,      // does not begin with kReplayMagic
  UnknownVersion,  // a version this build does not read
  Truncated,       // shorter than its own lengths say
  Damaged,         // its checksum or its contents do not add up
  Unreadable,      // the file could not be opened or read
};

struct ReplayRead {
  /// Only set when the whole file was read and checked: never a part of one.
  std::optional<Replay> replay;
  ReplayError error = ReplayError::None;
  /// One readable sentence when replay is empty.
  std::string message;
};

ReplayRead DecodeReplay(std::span<const uint8_t> bytes);
ReplayRead ReadReplayFile(const std::filesystem::path& path);
/// Writes the file whole (through a temporary next to it); false with a message on failure.
bool WriteReplayFile(const std::filesystem::path& path, std::span<const uint8_t> bytes, std::string* error = nullptr);

/// Check values of a match state: FNV-1a over the bytes of what is mixed in, folded to 32 bits.
class StateHash {
 public:
  void Mix(const void* data, size_t size);
  void Mix(int32_t v) { Mix(&v, sizeof v); }
  void Mix(float v) { Mix(&v, sizeof v); }
  void Mix(Vec3 v) { Mix(&v, sizeof v); }
  void Mix(Quat q) { Mix(&q, sizeof q); }
  uint32_t Value() const { return static_cast<uint32_t>(h_ ^ (h_ >> 32)); }

 private:
  uint64_t h_ = 0xcbf29ce484222325ULL;
};

/// A pointer that plays recorded frames: each poll returns the frame set last, whatever the
/// player does.
class ReplayPointer : public PointerDevice {
 public:
  void Set(const PointerFrame& frame) { frame_ = frame; }
  PointerFrame Poll() override { return frame_; }

 private:
  PointerFrame frame_;
};

}  // namespace engine
