/*
 * Builds the local service's settings from the command line, the environment and built-in
 * defaults, in that order of preference. One table drives the work: its rows name a flag, its
 * environment variable and the values it takes, and a row's position picks the parser that fills
 * the field. Text is first looked up, then parsed in full or refused, so a refused value leaves
 * the field as it was. The check for a single flag runs through the same parser, and so agrees
 * with what the command line accepts.
 */
#include "tournament_local/service_options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>

#include "engine/compat.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/store.h"

namespace tournament_local {
namespace {

// An unset variable and an empty one both read as empty, which the caller takes as absent.
std::string_view Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string_view(value) : std::string_view();
}

// The last "--name value" or "--name=value" on the command line; empty when absent. A switch
// (takes no value) reads "on" when present.
std::string_view Flag(int argc, const char* const* argv, std::string_view name, bool isSwitch) {
  // Later matches overwrite earlier ones: "--tournament-latency 1 --tournament-latency=2" gives
  // "2". A value found is a view into argv, not a copy.
  std::string_view found;
  for (int i = 1; argv && i < argc; ++i) {
    if (!argv[i]) continue;
    const std::string_view arg = argv[i];
    if (isSwitch) {
      if (arg == name) found = "on";
      continue;
    }
    if (arg == name) {
      // The next argument is taken as the value whatever it looks like, and the loop then skips
      // it.
      if (i + 1 < argc && argv[i + 1])
        found = argv[++i];
      else
        engine::Log::Warning(std::string(name) + " needs a value; ignoring it");
    } else if (arg.size() > name.size() && arg.substr(0, name.size()) == name && arg[name.size()] == '=') {
      found = arg.substr(name.size() + 1);
    }
  }
  return found;
}

std::optional<int> ParseCount(std::string_view text) {
  int value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Trailing text, a negative number and a number too big for an int are refused: "12x", "-1" and
  // "2147483648" all give nothing.
  if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

std::optional<double> ParseNumber(std::string_view text, double min, double max) {
  double value = 0;
  const auto [ptr, ec] = engine::FromChars(text.data(), text.data() + text.size(), value);
  // isfinite is needed for NaN, which would slip past both range comparisons; the bounds
  // themselves are accepted.
  if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() || !std::isfinite(value) || value < min ||
      value > max)
    return std::nullopt;
  return value;
}

// An empty last column marks a switch, which takes no value.
constexpr ServiceFlag kFlags[] = {
    {"--tournament-seed", "TARGETSHOT_TOURNAMENT_SEED", "a whole number from 0 to 2^64-1 (decimal or 0x hex)"},
    {"--tournament-fail-rate", "TARGETSHOT_TOURNAMENT_FAIL_RATE", "a probability from 0 to 1"},
    {"--tournament-fail-next", "TARGETSHOT_TOURNAMENT_FAIL_NEXT", "a whole number of requests from 0 to 2147483647"},
    {"--tournament-latency", "TARGETSHOT_TOURNAMENT_LATENCY", "a number of seconds from 0 to 3600"},
    {"--tournament-store", "TARGETSHOT_TOURNAMENT_STORE", "a file path"},
    {"--tournament-rotation", "TARGETSHOT_TOURNAMENT_ROTATION", "a number of hours from 1 to 8760"},
    {"--tournament-rotate", "TARGETSHOT_TOURNAMENT_ROTATE", ""},
};
// The order must match the rows of kFlags, since the row index is what Apply switches on.
enum FlagIndex { kSeed, kFailRate, kFailNext, kLatency, kStore, kRotation, kRotate };

// Sets the flag's field from value; false (options untouched) when the value does not parse.
bool Apply(size_t flag, std::string_view value, ServiceOptions& options) {
  switch (flag) {
    case kSeed:
      if (const auto seed = engine::ParseSeed(value)) return options.seed = seed, true;
      return false;
    case kFailRate:
      if (const auto rate = ParseNumber(value, 0, 1)) return options.failRate = *rate, true;
      return false;
    case kFailNext:
      if (const auto count = ParseCount(value)) return options.failNext = *count, true;
      return false;
    case kLatency:
      if (const auto seconds = ParseNumber(value, 0, 3600)) return options.latencySeconds = *seconds, true;
      return false;
    case kStore:
      if (value.empty()) return false;
      options.storePath = engine::StoreLocation(std::filesystem::path(value), engine::StoreOrigin::Named);
      return true;
    case kRotation:
      if (const auto hours = ParseNumber(value, 1, 8760)) return options.rotationHours = *hours, true;
      return false;
    case kRotate:
      // On the command line a switch arrives as "on"; the variable says "1".
      if (value == "on" || value == "1") return options.rotate = true, true;
      return false;
    default: return false;
  }
}

}  // namespace

std::span<const ServiceFlag> ServiceOptions::Flags() { return kFlags; }

bool ServiceOptions::Accepts(std::string_view flagName, std::string_view value) {
  for (size_t i = 0; i < std::size(kFlags); ++i) {
    if (kFlags[i].name != flagName) continue;
    ServiceOptions scratch;
    return Apply(i, value, scratch);
  }
  return false;
}

ServiceOptions ServiceOptions::FromCommandLine(int argc, const char* const* argv) {
  ServiceOptions options;
  for (size_t i = 0; i < std::size(kFlags); ++i) {
    const ServiceFlag& flag = kFlags[i];
    std::string_view source = flag.name;
    std::string_view text = Flag(argc, argv, flag.name, flag.wants.empty());
    // "--name=" counts as absent, so the variable is tried. A value that is present but refused
    // does not fall back to the variable: the default stays.
    if (text.empty()) {
      source = flag.env;
      text = Env(std::string(flag.env).c_str());
    }
    if (!text.empty() && !Apply(i, text, options))
      engine::Log::Warning("Tournament service: ignoring " + std::string(source) + " \"" + std::string(text) +
                           "\"; it wants " + std::string(flag.wants));
  }
  if (options.storePath.empty()) {
    const engine::StoreLocation game = engine::DefaultStorePath(argc, argv);
    // With no path given, the store sits beside the game's own and takes over its origin.
    options.storePath = engine::StoreLocation(game.parent_path() / "tournament.sqlite", game.origin());
  }
  return options;
}

}  // namespace tournament_local
