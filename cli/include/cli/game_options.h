#pragma once
// The targetshot command line: every option, its value and its limits are checked here before
// anything opens, so a mistyped option or a bad value stops the program with one line that names
// the option and says what it wants, instead of starting with a default.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/device.h"
#include "engine/store.h"
#include "scenes/shell_scenes.h"

namespace targetshot {

inline constexpr int kMinWindowSide = engine::kMinScreenSide;
inline constexpr int kMaxWindowSide = engine::kMaxScreenSide;
inline constexpr uint64_t kMaxFrames = 1'000'000'000;
inline constexpr double kMaxSeconds = 1'000'000;
inline constexpr double kMaxReplaySpeed = 64;

struct Options {
  bool help = false;
  bool headless = false;
  std::string screenshot;  // non-empty: render, write this PNG, exit
  uint64_t frames = 0;     // 0: no frame limit (a screenshot takes 60)
  int width = 540;
  int height = 960;
  bool fullscreen = false;
  double seconds = 0;  // 0: the mode's default (headless 4 s, offscreen 3 s, window until closed)
  std::string scene = content::kBootScene;
  std::optional<int> language;         // stored "Language" (0..3) to write before the game starts
  std::optional<uint64_t> engineSeed;  // --engine-seed
  std::string bot;                     // --bot: "steady", "quick" or "wild" plays for the player
  std::string record;                  // --record: each finished match's replay to this file or folder
  std::string replay;                  // --replay: play this replay file in the window
  double replaySpeed = 1;              // --replay-speed: times the recorded pace (above 0, at most 64)
  /// --store and the tournament flags, checked and rewritten as "--name=value" in command-line
  /// order, for the readers that take a command line (engine::DefaultStorePath and
  /// tournament_local::ServiceOptions): they then see exactly what was checked here.
  std::vector<std::string> passOn;
};

/// Options, or (options empty) the one line to print: "targetshot: ..." naming the argument.
struct ParseResult {
  std::optional<Options> options;
  std::string error;
};

/// Parses the arguments after the program name. "--name value" and "--name=value" both work; the
/// last of a repeated option wins. A space-separated value may not start with "--" (that is the
/// next option, so the value is missing); use "--name=--odd" for such a value. Parsing stops at
/// --help / -h.
ParseResult ParseCommandLine(std::span<const std::string_view> args);
ParseResult ParseCommandLine(int argc, const char* const* argv);

/// The --help text.
std::string UsageText();

/// The engine generator's seed when it is fixed: --engine-seed, else the engine's default in
/// headless and screenshot runs (the same arguments give the same run). Empty for a window launch,
/// which draws a fresh seed so cosmetic randomness differs between starts.
std::optional<uint64_t> FixedEngineSeed(const Options& options);
/// A seed from the system's entropy source.
uint64_t FreshSeed();

/// Why a PNG cannot be written at path ("it is a folder", "the folder 'x' does not exist", the
/// system's reason when it cannot be opened for writing); empty when it can. Probes by opening the
/// file without truncating it, and removes the file again when the probe created it.
std::string ScreenshotProblem(const std::filesystem::path& path);

/// Why the tournament service cannot keep replays beside its store at path (something other than a
/// folder stands where they go, see tournament_local::ReplayFolderFor); empty when it can.
std::string ReplayFolderProblem(const std::filesystem::path& tournamentStore);

/// The line for a --scene that is not registered, listing the names that are.
std::string UnknownSceneError(std::string_view scene, const std::vector<std::string>& known);

// The command line the store and the tournament service read: only the settings the parser
// checked, each as "--name=value", so they never re-read a word the parser took as some other
// option's value. Keeps the strings argv points into.
class PassedOn {
 public:
  explicit PassedOn(const Options& o) : args_{"targetshot"} {
    args_.insert(args_.end(), o.passOn.begin(), o.passOn.end());
    for (const std::string& arg : args_) argv_.push_back(arg.c_str());
  }
  PassedOn(const PassedOn&) = delete;
  PassedOn& operator=(const PassedOn&) = delete;
  int argc() const { return static_cast<int>(argv_.size()); }
  const char* const* argv() const { return argv_.data(); }

 private:
  std::vector<std::string> args_;
  std::vector<const char*> argv_;
};

}  // namespace targetshot
