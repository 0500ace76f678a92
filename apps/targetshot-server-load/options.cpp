/*
 * Turns the load tool's arguments into an Options and holds its help text. ParseCommandLine hands
 * the arguments to the shared command-line parser with the table from Specs, whose functions each
 * check one value and store it in the Options being filled. A function that returns false has
 * refused its value and left the field as it was. What no single entry can decide, such as two
 * options that exclude each other, is checked after the table has run.
 */
#include "targetshot-server-load/options.h"

#include <vector>

#include "cli/command_line.h"

namespace targetshot_server_load {
namespace {

using Spec = command_line::OptionSpec<Options>;

// http://HOST:PORT, HOST a name or an IPv4 address; a '/' after it is allowed.
bool ParseServer(std::string_view value, Options& o) {
  constexpr std::string_view scheme = "http://";
  if (!value.starts_with(scheme)) return false;
  value.remove_prefix(scheme.size());
  if (value.ends_with('/')) value.remove_suffix(1);
  const size_t colon = value.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  const std::string_view host = value.substr(0, colon);
  // A colon, a slash and an '@' are not in this set, so an IPv6 address, or a path or user name
  // before the port, is refused here.
  if (host.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-") !=
      std::string_view::npos)
    return false;
  const std::optional<uint64_t> port = command_line::WholeNumber(value.substr(colon + 1), 1, 65535);
  if (!port) return false;
  // Written only once host and port have both passed, so a refused URL changes nothing.
  o.host = std::string(host);
  o.port = static_cast<int>(*port);
  return true;
}

// A whole number option stored as an int.
Spec Whole(const char* name, const char* what, int min, int max, int load::LoadOptions::*field,
           bool Options::*given = nullptr) {
  // The same bounds go into the message and the check, so the two agree. They are cast to
  // unsigned, so min must not be negative. The lambda copies what it captures because it lives on
  // in the table after this call.
  return {name, command_line::Range(what, static_cast<uint64_t>(min), static_cast<uint64_t>(max)),
          [=](std::string_view v, Options& o) {
            const auto n = command_line::WholeNumber(v, static_cast<uint64_t>(min), static_cast<uint64_t>(max));
            if (n) o.*field = static_cast<int>(*n);
            // Set only for an accepted value, and only for options that need to know they were
            // given.
            if (n && given) o.*given = true;
            return n.has_value();
          }};
}

const std::vector<Spec>& Specs() {
  static const std::vector<Spec> specs = {
      {"--help", "", [](std::string_view, Options& o) { return (o.help = true); }},
      {"--server", "the server's address, http://HOST:PORT", ParseServer},
      Whole("--players", "a number of players", 1, 10'000, &load::LoadOptions::players),
      Whole("--matches", "a number of matches a player", 1, 1'000'000, &load::LoadOptions::matches,
            &Options::matchesGiven),
      {"--duration", "seconds, a number above 0 and at most 86400",
       [](std::string_view v, Options& o) {
         const auto s = command_line::PositiveNumber(v, 86'400);
         if (s) o.durationSeconds = *s;
         return s.has_value();
       }},
      {"--bot", "steady, quick or wild",
       [](std::string_view v, Options& o) {
         // The accepted words come from BotName, but the message above is typed by hand: a new
         // kind needs adding to both.
         for (sim::BotKind b : {sim::BotKind::Steady, sim::BotKind::Quick, sim::BotKind::Wild})
           if (v == sim::BotName(b)) return o.bot = b, true;
         return false;
       }},
      Whole("--processes", "a number of match processes", 1, 256, &load::LoadOptions::processes),
      Whole("--poll-ms", "milliseconds", 1, 10'000, &load::LoadOptions::pollMilliseconds),
      Whole("--verdict-timeout", "seconds", 1, 3'600, &load::LoadOptions::verdictTimeoutSeconds),
      {"--keep-alive", "", [](std::string_view, Options& o) { return (o.keepAlive = true); }},
      {"--json", "", [](std::string_view, Options& o) { return (o.json = true); }},
  };
  return specs;
}

}  // namespace

ParseResult ParseCommandLine(std::span<const std::string_view> args) {
  Options options;
  const std::string error = command_line::Parse<Options>("targetshot-server-load", Specs(), args, options,
                                                         [](const Options& o) { return o.help; });
  if (!error.empty()) return {std::nullopt, error};
  // matchesGiven is needed because the count alone cannot tell a typed "--matches 1" from the
  // default. A duration needs no such flag: above 0 means one was set. With --help the clash is
  // let through, so the help still appears.
  if (!options.help && options.matchesGiven && options.durationSeconds > 0)
    return {std::nullopt,
            "targetshot-server-load: --matches and --duration exclude each other: a number of matches a player, or "
            "a time"};
  return {options, {}};
}

// The defaults in parentheses are plain text; a changed default has to be changed here too.
std::string UsageText() {
  return R"(usage: targetshot-server-load [options]

Simulated players against a targetshot-server: each registers, reads the line-up, takes tickets,
plays real headless matches with a bot from each ticket's terms, submits the result and replay,
waits for the verdict and reads the leaderboard. It then says, per endpoint, how many requests a
second were answered and their p50 and p99 times; the verification lag (result sent to verdict
seen); the verdicts; every error answer; and whether every leaderboard row is a verified result
and every player's best, and every honest match verified.

  --server URL            the server, http://HOST:PORT (http://127.0.0.1:8090)
  --players N             simulated players at once (10)
  --matches M             matches each player plays (1)
  --duration S            play for S seconds instead: no match is started after that
  --bot steady|quick|wild the bot that plays (steady)
  --processes N           processes playing the matches, one at a time each (one per core, at
                          most one per player)
  --poll-ms N             how often a player asks for a queued match's verdict (50)
  --verdict-timeout S     a result without a verdict after S seconds counts as lost (60)
  --keep-alive            keep each player's connection open (a connection a request otherwise)
  --json                  the summary as one JSON object
  --help                  this text

Exit status 0 when there was no error answer, every match was played and submitted, and nothing
was found wrong; 1 otherwise; 2 for a bad option.
)";
}

}  // namespace targetshot_server_load
