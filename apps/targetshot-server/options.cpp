/*
 * Turns the server's arguments into an Options and holds its help text. ParseCommandLine runs the
 * shared parser over the table from Specs; each entry checks one value, stores it if it is good
 * and returns whether it was. --tournament may be repeated and adds to the line-up, so its check
 * also looks at what earlier ones stored. Rules that span options, such as the required database,
 * are applied last, on the filled Options.
 */
#include "targetshot-server/options.h"

#include <vector>

#include "cli/command_line.h"
#include "service/rules.h"

namespace targetshot_server {
namespace {

using Spec = command_line::OptionSpec<Options>;

// Takes an address and a port, not a name: "localhost:8090" is refused because its host is not
// four numbers. Both are stored only after every check has passed.
bool ParseListen(std::string_view value, Options& o) {
  const size_t colon = value.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  const std::string_view host = value.substr(0, colon);
  // A dotted IPv4 address: four numbers from 0 to 255.
  int parts = 0;
  for (size_t start = 0; start <= host.size(); ++parts) {
    const size_t dot = std::min(host.find('.', start), host.size());
    // The length test refuses a part padded with zeros, such as "0001", whatever its value.
    if (!command_line::WholeNumber(host.substr(start, dot - start), 0, 255) || dot - start > 3) return false;
    start = dot + 1;
  }
  const std::optional<uint64_t> port = command_line::WholeNumber(value.substr(colon + 1), 1, 65535);
  // The loop accepts any number of parts, so "10.0.1" with its three gets this far and is turned
  // down here.
  if (parts != 4 || !port) return false;
  o.listenHost = std::string(host);
  o.listenPort = static_cast<int>(*port);
  return true;
}

// "NAME,LEVEL,cash|none,HOURS,ATTEMPTS": a tournament of the line-up.
bool ParseTournament(std::string_view value, Options& o) {
  std::vector<std::string_view> parts;
  // Splits at each comma and keeps empty pieces, so n commas give n + 1 parts: "Cup,10,cash,24,5"
  // gives five. A name therefore cannot contain a comma; it would shift the rest and make six.
  for (size_t start = 0;;) {
    const size_t comma = value.find(',', start);
    parts.push_back(value.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  if (parts.size() != 5 || parts[0].empty() || parts[0].size() > 60) return false;
  const auto level = command_line::WholeNumber(parts[1], 1, 1000);
  // 24 * 366 is 8784 hours, a leap year.
  const auto hours = command_line::PositiveNumber(parts[3], 24 * 366);
  const auto attempts = command_line::WholeNumber(parts[4], 1, 1000);
  if (!level || (parts[2] != "cash" && parts[2] != "none") || !hours || !attempts) return false;
  // Names are compared exactly, so "Cup" and "cup" count as two tournaments.
  for (const service::TournamentDef& t : o.lineUp)
    if (t.name == parts[0]) return false;
  // Filled by position: the values must stay in the order of TournamentDef's fields. Nothing is
  // added before this point, so a refused value leaves the line-up alone.
  o.lineUp.push_back({std::string(parts[0]), static_cast<int32_t>(*level), parts[2] == "cash",
                      service::rules::PeriodSeconds(*hours), static_cast<int32_t>(*attempts)});
  return true;
}

// Built on the first call and kept until exit, so the reference stays valid. Numeric ranges are
// written twice in an entry, once for the message and once for the check; change both together.
const std::vector<Spec>& Specs() {
  static const std::vector<Spec> specs = {
      {"--help", "", [](std::string_view, Options& o) { return (o.help = true); }},
      {"--listen", "an IPv4 address and port (127.0.0.1:8090)", ParseListen},
      {"--database", "a PostgreSQL URL (postgresql://user@host:port/database)",
       [](std::string_view v, Options& o) {
         // Refusing an empty URL lets ParseCommandLine read an empty database as "not given".
         if (v.empty()) return false;
         o.database = std::string(v);
         return true;
       }},
      {"--workers", command_line::Range("a number of worker processes", 0, 256),
       [](std::string_view v, Options& o) {
         const auto n = command_line::WholeNumber(v, 0, 256);
         // Held as an optional because 0 is a real choice here and must differ from no choice,
         // which means one per core.
         if (n) o.workers = static_cast<int>(*n);
         return n.has_value();
       }},
      {"--worker", "", [](std::string_view, Options& o) { return (o.worker = true); }},
      {"--threads", command_line::Range("a number of threads", 1, 1024),
       [](std::string_view v, Options& o) {
         const auto n = command_line::WholeNumber(v, 1, 1024);
         if (n) o.threads = static_cast<int>(*n);
         return n.has_value();
       }},
      {"--rate-per-address", command_line::Range("requests a second (0: no limit)", 0, 1'000'000),
       [](std::string_view v, Options& o) {
         const auto n = command_line::WholeNumber(v, 0, 1'000'000);
         if (n) o.addressRate = static_cast<double>(*n);
         return n.has_value();
       }},
      {"--rate-per-token", command_line::Range("requests a second (0: no limit)", 0, 1'000'000),
       [](std::string_view v, Options& o) {
         const auto n = command_line::WholeNumber(v, 0, 1'000'000);
         if (n) o.tokenRate = static_cast<double>(*n);
         return n.has_value();
       }},
      {"--tournament",
       "NAME,LEVEL,cash|none,HOURS,ATTEMPTS (a name of 1 to 60 characters given once, a level from 1 to 1000, "
       "a period of up to a year in hours, 1 to 1000 attempts a period)",
       ParseTournament},
      {"--ticket-minutes", command_line::Range("minutes", 1, 24 * 60),
       [](std::string_view v, Options& o) {
         // At most 24 * 60 = 1440 minutes, one day.
         const auto n = command_line::WholeNumber(v, 1, 24 * 60);
         if (n) o.ticketMinutes = static_cast<int>(*n);
         return n.has_value();
       }},
  };
  return specs;
}

}  // namespace

ParseResult ParseCommandLine(std::span<const std::string_view> args) {
  Options options;
  const std::string error = command_line::Parse<Options>("targetshot-server", Specs(), args, options,
                                                         [](const Options& o) { return o.help; });
  if (!error.empty()) return {std::nullopt, error};
  // Checked here because the table only sees options that were typed. --help has to work without a
  // database.
  if (!options.help && options.database.empty())
    return {std::nullopt,
            "targetshot-server: --database is needed: the PostgreSQL URL to keep the service in "
            "(make server starts a private one)"};
  // Tests whether --workers was given, not its value, so --worker with --workers 0 is refused as
  // well.
  if (options.worker && options.workers)
    return {std::nullopt, "targetshot-server: --worker is a worker itself; it takes no --workers"};
  return {options, {}};
}

// The defaults named here repeat the initial values in Options by hand, for example 16 threads and
// 15 minutes; keep the two in step.
std::string UsageText() {
  return R"(usage: targetshot-server --database URL [options]

The online tournament service: players, tournaments, match tickets, results and leaderboards in
PostgreSQL; a result counts only once a worker has replayed its match.

  --database URL          the PostgreSQL database (libpq's URL; a password is best kept in a
                          passfile, ?passfile=PATH)
  --listen HOST:PORT      where the API listens (127.0.0.1:8090)
  --workers N             verifying worker processes started beside the API (0 to 256; one per
                          core by default); they stop with it
  --worker                this process only verifies (run any number, on any machine)
  --threads N             threads answering requests (16)
  --rate-per-address N    requests a second from one address (200; 0: no limit)
  --rate-per-token N      requests a second with one token (50; 0: no limit)
  --ticket-minutes N      how long a match ticket may be submitted (15)
  --tournament NAME,LEVEL,cash|none,HOURS,ATTEMPTS
                          a tournament of the line-up (repeat for more; the default line-up is the
                          local service's four, a day a period, ten attempts); one already in the
                          database keeps its rules
  --help                  this text

SIGINT or SIGTERM stops the API and its workers cleanly.
)";
}

}  // namespace targetshot_server
