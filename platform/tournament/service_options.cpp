#include "tournament_local/service_options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/log.h"
#include "engine/store.h"

namespace tournament_local {
namespace {

std::string_view Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string_view(value) : std::string_view();
}

// The last "--name value" or "--name=value" on the command line; empty when absent.
std::string_view Flag(int argc, const char* const* argv, std::string_view name) {
  std::string_view found;
  for (int i = 1; argv && i < argc; ++i) {
    if (!argv[i]) continue;
    const std::string_view arg = argv[i];
    if (arg == name) {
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

std::string_view Setting(int argc, const char* const* argv, std::string_view flag, const char* env) {
  const std::string_view value = Flag(argc, argv, flag);
  return value.empty() ? Env(env) : value;
}

std::optional<uint64_t> ParseSeed(std::string_view text) {
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  uint64_t value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (text.empty() || ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<int> ParseCount(std::string_view text) {
  int value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

std::optional<double> ParseNumber(std::string_view text, double min, double max) {
  double value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() || !std::isfinite(value) || value < min ||
      value > max)
    return std::nullopt;
  return value;
}

void Ignored(std::string_view what, std::string_view value) {
  engine::Log::Warning("Tournament service: ignoring " + std::string(what) + " \"" + std::string(value) + "\"");
}

}  // namespace

ServiceOptions ServiceOptions::FromCommandLine(int argc, const char* const* argv) {
  ServiceOptions options;
  if (const auto text = Setting(argc, argv, "--tournament-seed", "TARGETSHOT_TOURNAMENT_SEED"); !text.empty()) {
    if (const auto seed = ParseSeed(text))
      options.seed = seed;
    else
      Ignored("seed", text);
  }
  if (const auto text = Setting(argc, argv, "--tournament-fail-rate", "TARGETSHOT_TOURNAMENT_FAIL_RATE");
      !text.empty()) {
    if (const auto rate = ParseNumber(text, 0, 1))
      options.failRate = *rate;
    else
      Ignored("failure rate (0..1)", text);
  }
  if (const auto text = Setting(argc, argv, "--tournament-fail-next", "TARGETSHOT_TOURNAMENT_FAIL_NEXT");
      !text.empty()) {
    if (const auto count = ParseCount(text))
      options.failNext = *count;
    else
      Ignored("failure count", text);
  }
  if (const auto text = Setting(argc, argv, "--tournament-latency", "TARGETSHOT_TOURNAMENT_LATENCY"); !text.empty()) {
    if (const auto seconds = ParseNumber(text, 0, 3600))
      options.latencySeconds = *seconds;
    else
      Ignored("latency (seconds)", text);
  }
  const auto store = Setting(argc, argv, "--tournament-store", "TARGETSHOT_TOURNAMENT_STORE");
  options.storePath = store.empty() ? engine::DefaultStorePath(argc, argv).parent_path() / "tournament.sqlite"
                                    : std::filesystem::path(store);
  return options;
}

}  // namespace tournament_local
