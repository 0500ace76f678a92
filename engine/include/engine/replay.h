#pragma once
// Replays: what decides one match, written as a small versioned binary file (docs/replay.md has the
// layout). The file holds the match's starting state (seeds, match information, the saved values
// that change play, the clocks and the engine generator as they stood when the match's scene was
// built) and then per frame the real frame time and the primary pointer, with a check value of the
// match state every few frames so a replay that goes its own way is caught where it happens.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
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

// What a recording of this game can hold. A file beyond any of these is refused as implausible
// (ReplayError::Implausible), so a replay never feeds the game a value no real run gives it.
//
// A match's clock is 120 s of game time, and a shot's flight and the end add a few seconds; at the
// 60 frames a second the game asks for, that is under 15,000 frames (about 10 KB). The pause and
// customisation windows stop the clock, so a match has no longest real time: the recorder keeps at
// most kReplayMostFrames (four hours at 60 frames a second) and drops the replay of a longer one.
inline constexpr uint32_t kReplayMostFrames = 4 * 60 * 60 * 60;
/// The most bytes one frame takes: flags 1, a frame time 9 (a varint and a double), a position 10
/// (two varints and floats), focus changes 2, a check value and the shots 5.
inline constexpr uint64_t kReplayFrameMostBytes = 1 + 9 + 10 + 2 + 5;
/// The header: a few texts, the match information and the saved values (a real one is under 2 KB).
inline constexpr uint64_t kReplayHeaderMostBytes = 64 * 1024;
/// The largest file a recording makes: preamble, header, frames and checksum (about 23 MB).
inline constexpr uint64_t kReplayMostBytes =
    20 + kReplayHeaderMostBytes + uint64_t{kReplayMostFrames} * kReplayFrameMostBytes + 4;
/// A frame's real time is kept up to a minute: the world takes at most its longest step (a third
/// of a second) of any frame, so a longer stall (a machine suspended mid-match) plays the same.
inline constexpr double kReplayLongestFrameSeconds = 60;
/// The world's longest step (Time::maximumDeltaTime, a third of a second unless a game changes it).
inline constexpr float kReplayLongestStep = 1;
/// The time scales the game sets: 0 (frozen) to 1 (slow motion is below 1).
inline constexpr float kReplayMostTimeScale = 1;
/// The clocks when a match starts: a year of running.
inline constexpr double kReplayLongestRunSeconds = 366.0 * 24 * 60 * 60;
/// Frames begun by then: a year at well over a thousand frames a second.
inline constexpr uint64_t kReplayMostFramesBegun = uint64_t{1} << 40;
/// A pointer beyond the largest screen by a factor of a thousand, where a float stops holding every
/// whole pixel.
inline constexpr float kReplayFarthestPointer = 1 << 24;
/// Screen densities, dots per inch (above 0).
inline constexpr float kReplayMostDpi = 10000;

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
  Unreadable,      // the file could not be opened or read, or it is not a regular file
  Implausible,     // it reads, but holds a value no recording of this game can hold
};

struct ReplayRead {
  /// Only set when the whole file was read and checked: never a part of one.
  std::optional<Replay> replay;
  ReplayError error = ReplayError::None;
  /// One readable sentence when replay is empty.
  std::string message;
};

/// The game's own check of a saved value a replay holds: empty when a recording can hold it, else
/// one sentence saying why not (see content::SavedValueProblem). The engine knows no key itself.
using SavedValueCheck = std::function<std::string(std::string_view key, int32_t value)>;

/// Reads and checks a whole replay: its format, its checksum, and every value against what a
/// recording can hold (the limits above, and savedValue for the saved values when given).
ReplayRead DecodeReplay(std::span<const uint8_t> bytes, const SavedValueCheck& savedValue = {});
/// The same for a file: only a regular file, and only up to kReplayMostBytes of it.
ReplayRead ReadReplayFile(const std::filesystem::path& path, const SavedValueCheck& savedValue = {});

/// Why replays cannot be written at path: empty when they can, else one sentence. A file path
/// (folder false) must name a regular file or a new name in an existing folder; a folder path must
/// name a folder, or a new name in an existing folder (made when the first replay is written).
/// Probes that the folder takes new files, and leaves nothing behind.
std::string ReplayPathProblem(const std::filesystem::path& path, bool folder);
/// Writes the file whole, through a new temporary next to it renamed over path; only over a
/// regular file or a new name in an existing folder (the path is checked again here: it may have
/// changed since a run began). False with a message on failure, and path is left as it was.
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
