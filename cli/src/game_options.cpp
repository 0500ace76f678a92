/*
 * Turns the program's arguments into a checked Options or one error line, and answers the
 * questions that follow from them: which seed applies, whether a path can be used. A table built
 * once pairs each option with a function that validates its text and writes to Options;
 * command_line::Parse runs the arguments through it, and ParseCommandLine then refuses
 * combinations that no single option can judge. The tournament service's own flags join the same
 * table, but their values leave as text in Options::passOn. The path checks return a problem as a
 * sentence, with an empty string for none.
 */
#include "cli/game_options.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <system_error>

#include "cli/command_line.h"
#include "engine/random.h"
#include "tournament_local/local_service.h"
#include "tournament_local/service_options.h"

namespace targetshot {
namespace {

using command_line::PositiveNumber;
using command_line::Range;
using engine::ParseSeed;
using command_line::WholeNumber;
using Spec = command_line::OptionSpec<Options>;

// Built on the first call and kept for the life of the program. Parse takes the first entry whose
// name matches, so a service flag with the name of an entry already in the list would never be
// reached.
const std::vector<Spec>& Specs() {
  static const std::vector<Spec> specs = [] {
    // The three helpers below make apply functions for a given field or name. A false return makes
    // Parse print the option's "wants" text, so "--scene=" stops with "--scene wants a scene name,
    // not ''".
    auto nonEmpty = [](std::string Options::*field) {
      return [field](std::string_view v, Options& o) {
        if (v.empty()) return false;
        o.*field = std::string(v);
        return true;
      };
    };
    auto side = [](int Options::*field) {
      return [field](std::string_view v, Options& o) {
        // The range is checked on 64 bits before the cast, so a huge number is refused rather than
        // wrapped into a plausible int.
        const auto n = WholeNumber(v, kMinWindowSide, kMaxWindowSide);
        if (n) o.*field = static_cast<int>(*n);
        return n.has_value();
      };
    };
    auto passOn = [](std::string name, std::function<bool(std::string_view)> accepts) {
      return [name = std::move(name), accepts = std::move(accepts)](std::string_view v, Options& o) {
        if (!accepts(v)) return false;
        // Appends instead of replacing: "--store a --store b" leaves both "--store=a" and
        // "--store=b" here, in that order, and the reader of the list has to let the last one win.
        o.passOn.push_back(name + "=" + std::string(v));
        return true;
      };
    };
    const std::string pixels = Range("a whole number of pixels", kMinWindowSide, kMaxWindowSide);
    // In the switches the assignment is also the return value: it yields true, which tells Parse
    // that the option was accepted.
    std::vector<Spec> list = {
        {"--help", "", [](std::string_view, Options& o) { return o.help = true; }},
        {"--headless", "", [](std::string_view, Options& o) { return o.headless = true; }},
        {"--fullscreen", "", [](std::string_view, Options& o) { return o.fullscreen = true; }},
        {"--screenshot", "a PNG file path", nonEmpty(&Options::screenshot)},
        {"--frames", Range("a whole number of frames", 1, kMaxFrames),
         [](std::string_view v, Options& o) {
           // Starting at 1 keeps 0 free to mean "not given", which ParseCommandLine relies on when
           // it fills in a screenshot's frame count.
           const auto n = WholeNumber(v, 1, kMaxFrames);
           if (n) o.frames = *n;
           return n.has_value();
         }},
        {"--width", pixels, side(&Options::width)},
        {"--height", pixels, side(&Options::height)},
        {"--seconds", "a number of seconds above 0 and at most 1000000, such as 2.5",
         [](std::string_view v, Options& o) {
           const auto s = PositiveNumber(v, kMaxSeconds);
           if (s) o.seconds = *s;
           return s.has_value();
         }},
        {"--scene", "a scene name", nonEmpty(&Options::scene)},
        {"--language", "EN, RU, DE or ES",
         [](std::string_view v, Options& o) {
           // The position in this array is the stored number, so reordering it changes what gets
           // saved: "DE" gives 2. The comparison is exact, so "de" is refused.
           static constexpr std::string_view kCodes[] = {"EN", "RU", "DE", "ES"};  // stored as 0..3
           for (int code = 0; code < 4; ++code)
             if (kCodes[code] == v) return o.language = code, true;
           return false;
         }},
        {"--engine-seed", "a whole number from 0 to 2^64-1 (decimal or 0x hex)",
         [](std::string_view v, Options& o) {
           const auto seed = ParseSeed(v);
           // Stored as an optional, so a seed of 0 still counts as given when FixedEngineSeed
           // looks at it.
           if (seed) o.engineSeed = seed;
           return seed.has_value();
         }},
        {"--bot", "steady, quick or wild",
         [](std::string_view v, Options& o) {
           if (v != "steady" && v != "quick" && v != "wild") return false;
           o.bot = std::string(v);
           return true;
         }},
        {"--store", "a file path", passOn("--store", [](std::string_view v) { return !v.empty(); })},
        {"--record", "a file or a folder for the replays", nonEmpty(&Options::record)},
        {"--replay", "a replay file", nonEmpty(&Options::replay)},
        {"--replay-speed", "a number above 0 and at most 64, such as 2",
         [](std::string_view v, Options& o) {
           const auto s = PositiveNumber(v, kMaxReplaySpeed);
           if (s) o.replaySpeed = *s;
           return s.has_value();
         }},
    };
    // These entries outlive the loop, so each lambda captures its own copy of the name. Parse has
    // already refused a switch written with "=value" by the time apply runs.
    for (const tournament_local::ServiceFlag& flag : tournament_local::ServiceOptions::Flags()) {
      const std::string name(flag.name);
      if (flag.wants.empty()) {  // a switch is passed on as it stands
        list.push_back({name, "", [name](std::string_view, Options& o) {
                          o.passOn.push_back(name);
                          return true;
                        }});
        continue;
      }
      list.push_back({name, std::string(flag.wants), passOn(name, [name](std::string_view v) {
                        return tournament_local::ServiceOptions::Accepts(name, v);
                      })});
    }
    return list;
  }();
  return specs;
}

}  // namespace

// Single options are checked first, then help, then the combinations. A bad option before --help
// is still an error, while "--help --frames 0" succeeds because parsing stops at --help.
ParseResult ParseCommandLine(std::span<const std::string_view> args) {
  Options o;
  auto fail = [](std::string line) { return ParseResult{std::nullopt, std::move(line)}; };
  if (std::string error =
          command_line::Parse<Options>("targetshot", Specs(), args, o, [](const Options& x) { return x.help; });
      !error.empty())
    return fail(std::move(error));
  // Returned ahead of the combination checks, so "--headless --screenshot a.png --help" shows the
  // help instead of an error.
  if (o.help) return ParseResult{std::move(o), {}};
  if (o.headless && !o.screenshot.empty())
    return fail("targetshot: --screenshot needs the window and cannot be used with --headless");
  if (!o.replay.empty() && (o.headless || !o.bot.empty()))
    return fail("targetshot: --replay plays in the window and cannot be used with --headless or --bot");
  if (!o.replay.empty() && !o.record.empty())
    return fail("targetshot: --replay plays a recorded match; it cannot be used with --record");
  // Zero can only mean that --frames was absent, since the table refuses "--frames 0"; an explicit
  // count is kept.
  if (!o.screenshot.empty() && o.frames == 0) o.frames = 60;
  return ParseResult{std::move(o), {}};
}

ParseResult ParseCommandLine(int argc, const char* const* argv) {
  // The views point into argv's strings. They need to last only for this call, because Options and
  // the error line hold their own copies.
  const std::vector<std::string_view> args = command_line::Arguments(argc, argv);
  return ParseCommandLine(args);
}

// Written by hand, apart from the frame and window limits. A new option, or a change to the
// default size, the longest time or the fastest replay, has to be made here as well.
std::string UsageText() {
  return "usage: targetshot [options]\n"
         "  (no options)             the game in a window: boot, main menu, the local tournament lobby\n"
         "  --headless               no window: a fixed-step run (4 s unless --seconds/--frames) that\n"
         "                           prints what happened\n"
         "  --screenshot FILE        render with fixed 1/60 s steps, write the last frame as a PNG, exit\n"
         "  --frames N               stop after N frames (1.." +
         std::to_string(kMaxFrames) +
         "; a screenshot takes 60 unless told)\n"
         "  --seconds S              stop after S seconds, decimals allowed (above 0, at most 1000000)\n"
         "  --width W --height H     window size in pixels (" +
         std::to_string(kMinWindowSide) + ".." + std::to_string(kMaxWindowSide) +
         ", default 540 x 960)\n"
         "  --fullscreen             fill the screen\n"
         "  --scene NAME             start on another registered scene (Demo: the renderer demo)\n"
         "  --language EN|RU|DE|ES   store the interface language, then start\n"
         "  --store PATH             the saved-values file (or TARGETSHOT_STORE)\n"
         "  --bot steady|quick|wild  a bot plays one match through the real renderer, prints each shot\n"
         "                           and the score, and writes the finish window (--screenshot FILE)\n"
         "  --engine-seed N          seed of the engine's generator (cosmetic randomness, spawning);\n"
         "                           a window draws a fresh one per launch and logs it, headless and\n"
         "                           screenshot runs use a fixed one\n"
         "  --record PATH            write each finished match's replay: to the file PATH, or into the\n"
         "                           folder PATH (one that exists, or a path ending in /)\n"
         "  --replay FILE            play a recorded match in the window at its recorded pace, with the\n"
         "                           real renderer and sound; the player's input is ignored\n"
         "  --replay-speed X         play it X times as fast (above 0, at most 64; default 1)\n"
         "  --tournament-seed N      every tournament draws seed N (decimal or 0x hex)\n"
         "  --tournament-fail-rate R each tournament request fails with probability R (0..1)\n"
         "  --tournament-fail-next N the next N tournament requests fail\n"
         "  --tournament-latency S   tournament answers wait at least S seconds (0..3600)\n"
         "  --tournament-store PATH  the tournament service's file\n"
         "  --tournament-rotation H  the lobby's tournaments get new seeds every H hours (default 24)\n"
         "  --tournament-rotate      the lobby's tournaments get new seeds now\n"
         "  --help, -h               this text\n"
         "Values go as \"--name value\" or \"--name=value\"; a repeated option keeps its last value.\n"
         "The tournament settings also come from TARGETSHOT_TOURNAMENT_SEED, _FAIL_RATE, _FAIL_NEXT,\n"
         "_LATENCY, _STORE, _ROTATION and _ROTATE (1); a bad environment value is ignored with a warning.\n"
         "A bad option or value stops targetshot with exit status 2.\n";
}

std::optional<uint64_t> FixedEngineSeed(const Options& options) {
  if (options.engineSeed) return options.engineSeed;
  // A window run falls through to the empty result, even with a bot or a replay, unless a
  // screenshot was asked for.
  if (options.headless || !options.screenshot.empty()) return engine::Random::kDefaultSeed;
  return std::nullopt;
}

uint64_t FreshSeed() {
  std::random_device device;
  // Two 32-bit draws fill the high and low halves: 0x1 and 0x2 in that order give
  // 0x0000000100000002. The cast has to come before the shift, since shifting a 32-bit value by 32
  // is undefined.
  return (static_cast<uint64_t>(device()) << 32) ^ device();
}

std::string ScreenshotProblem(const std::filesystem::path& path) {
  namespace fs = std::filesystem;
  // Passed to the file system calls so that a failure gives a plain answer instead of an
  // exception.
  std::error_code ec;
  if (fs::is_directory(path, ec)) return "it is a folder";
  // A bare name such as "shot.png" has an empty parent, which would fail the existence test below;
  // it stands for the current folder.
  const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  if (!fs::exists(folder, ec)) return "the folder '" + folder.string() + "' does not exist";
  if (!fs::is_directory(folder, ec)) return "'" + folder.string() + "' is not a folder";
  // Looks at the name itself without following a link, so a link to nothing counts as existing:
  // opening it then fails with a reason, and the link is never removed.
  const bool existed = fs::exists(fs::symlink_status(path, ec));
  // "r+" opens an existing file without truncating it; "wx" creates a new one and fails if it exists.
  std::FILE* file = std::fopen(path.c_str(), existed ? "r+b" : "wxb");
  // Read at once, before another library call can overwrite errno.
  if (!file) return std::strerror(errno);
  std::fclose(file);
  // Removes only what this probe made: "x" refuses a file that already exists, so a successful
  // open in that mode means the file is new.
  if (!existed) fs::remove(path, ec);
  return {};
}

namespace {

namespace fs = std::filesystem;

const char* KindOf(fs::file_type type) {
  switch (type) {
    case fs::file_type::regular: return "a file";
    case fs::file_type::directory: return "a folder";
    case fs::file_type::block: return "a block device";
    case fs::file_type::character: return "a character device";
    case fs::file_type::fifo: return "a pipe";
    case fs::file_type::socket: return "a socket";
    default: return "not a regular file";
  }
}

}  // namespace

// Only looks and never creates the folder. A path where nothing stands yet is no problem.
std::string ReplayFolderProblem(const std::filesystem::path& tournamentStore) {
  const fs::path folder = tournament_local::ReplayFolderFor(tournamentStore);
  if (folder.empty()) return {};
  std::error_code ec;
  // Two lookups tell a free name from a broken link. This one sees the link itself; the next
  // follows it, so a link to a folder passes, while one whose target is gone comes back as
  // not_found and is reported as "a link to nothing".
  if (fs::symlink_status(folder, ec).type() == fs::file_type::not_found) return {};
  const fs::file_type type = fs::status(folder, ec).type();
  if (type == fs::file_type::directory) return {};
  return "tournament store " + tournamentStore.string() + ": its replays go in " + folder.string() + ", which is " +
         (type == fs::file_type::not_found ? "a link to nothing" : KindOf(type)) +
         ", not a folder; refusing to use it (nothing was changed)";
}

std::string UnknownSceneError(std::string_view scene, const std::vector<std::string>& known) {
  std::string names;
  // The separator goes before every name but the first: "Boot" and "Demo" become "Boot, Demo".
  for (const std::string& name : known) names += (names.empty() ? "" : ", ") + name;
  return "targetshot: --scene wants one of " + names + ", not '" + std::string(scene) + "'";
}

}  // namespace targetshot
