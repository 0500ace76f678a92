/*
 * Writes the figures of one load run in two forms: ToJson gives a single line of JSON with the
 * numbers rounded by Round, and ToText gives a report of several lines in which the printf formats
 * do the rounding. Both only read the Summary and take the overall outcome from its ok().
 */
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "load/load.h"

namespace load {
namespace {

// Milliseconds to a tenth, rates to a hundredth: the figures' own precision, not the double's.
// Dividing by a whole number gives the double nearest the decimal, which the JSON shows as written.
double Round(double value, double parts) { return std::round(value * parts) / parts; }

// Returns an object, not text, so the callers can add their own keys beside the three times, such
// as the route of an endpoint or the count of the lag. A p50 of 12.34 becomes round(123.4) / 10 =
// 12.3.
nlohmann::json Figures(const Percentiles& p) {
  return {{"p50Ms", Round(p.p50, 10)}, {"p99Ms", Round(p.p99, 10)}, {"maxMs", Round(p.max, 10)}};
}

// Arguments that the format does not use are ignored by snprintf, so one helper serves formats
// with one, two or three numbers. Each conversion must be one for a double, and the result is cut
// at 159 characters.
std::string Format(const char* format, double a, double b = 0, double c = 0) {
  char line[160];
  std::snprintf(line, sizeof line, format, a, b, c);
  return line;
}

}  // namespace

std::string ToJson(const Summary& s) {
  // Made an object explicitly, so a run without endpoints shows {} and not null.
  nlohmann::json endpoints = nlohmann::json::object();
  for (const EndpointFigures& e : s.endpoints) {
    nlohmann::json f = Figures(e.latency);
    f["route"] = e.route;
    f["requests"] = e.requests;
    f["errors"] = e.errors;
    f["perSecond"] = Round(e.perSecond, 100);
    // Keyed by name: a second endpoint with the same name would replace the first here, while
    // ToText prints a row for each.
    endpoints[e.name] = std::move(f);
  }
  nlohmann::json lag = Figures(s.lag);
  lag["count"] = s.lagCount;
  nlohmann::json play = Figures(s.playTime);
  play["perSecond"] = Round(s.matchesPerSecond, 100);
  // The JSON library turns a braced list into an object when each element is a pair starting with
  // a string, which is how the nested groups below get their keys.
  return nlohmann::json{{"ok", s.ok()},
                        {"server", s.server},
                        {"players", s.players},
                        {"registered", s.registered},
                        {"processes", s.processes},
                        {"seconds", Round(s.seconds, 100)},
                        {"matches",
                         {{"played", s.matchesPlayed}, {"unfinished", s.unfinished}, {"submitted", s.submitted}}},
                        {"playTime", play},
                        {"endpoints", endpoints},
                        {"verificationLag", lag},
                        {"verdicts", s.verdicts},
                        {"errorAnswers", s.errorAnswers},
                        {"errorsByKind", s.errorsByKind},
                        {"errorSamples", s.errorSamples},
                        {"check",
                         {{"rows", s.rowsChecked},
                          {"foreignRows", s.foreignRows},
                          {"players", s.playersChecked},
                          {"problems", s.problems}}}}
      .dump();
}

std::string ToText(const Summary& s) {
  std::string out = "targetshot-server-load: " + std::to_string(s.players) + " players (" +
                    std::to_string(s.registered) + " registered) against " + s.server + " for " +
                    Format("%.1f s", s.seconds) + ", matches played by " + std::to_string(s.processes) + " processes\n";
  out += "matches: " + std::to_string(s.matchesPlayed) + " played (" + Format("%.2f/s", s.matchesPerSecond) + "), " +
         std::to_string(s.unfinished) + " unfinished, " + std::to_string(s.submitted) + " submitted; a match " +
         Format("p50 %.1f ms, p99 %.1f ms", s.playTime.p50, s.playTime.p99) + "\n";
  // The column positions are typed by hand to match the widths in the row format below: 12
  // characters and a space put the route at column 14. Change both together.
  out += "endpoint     route                                    requests  errors     per s    p50 ms    p99 ms\n";
  for (const EndpointFigures& e : s.endpoints) {
    char line[200];
    // The widths are minimums, so a longer name or route pushes the rest of its row to the right.
    // The casts make the counts fit %lld whatever integer type they have.
    std::snprintf(line, sizeof line, "%-12s %-40s %8lld %7lld %9.2f %9.1f %9.1f\n", e.name.c_str(), e.route.c_str(),
                  static_cast<long long>(e.requests), static_cast<long long>(e.errors), e.perSecond, e.latency.p50,
                  e.latency.p99);
    out += line;
  }
  out += "verification lag (result sent to verdict seen): " + std::to_string(s.lagCount) + " results, " +
         Format("p50 %.1f ms, p99 %.1f ms, max %.1f ms", s.lag.p50, s.lag.p99, s.lag.max) + "\n";
  out += "verdicts:";
  for (const auto& [kind, n] : s.verdicts) out += " " + kind + " " + std::to_string(n);
  // Completes the line begun above, so a run without verdicts reads "verdicts: none".
  out += s.verdicts.empty() ? " none\n" : "\n";
  out += "error answers: " + std::to_string(s.errorAnswers) + "\n";
  for (const auto& [kind, n] : s.errorsByKind) out += "  " + kind + ": " + std::to_string(n) + "\n";
  for (const std::string& sample : s.errorSamples) out += "  e.g. " + sample + "\n";
  out += "check: " + std::to_string(s.rowsChecked) + " leaderboard rows (" + std::to_string(s.foreignRows) +
         " of other players), " + std::to_string(s.playersChecked) + " players' own rows; " +
         std::to_string(s.problems.size()) + " problem(s)\n";
  for (const std::string& p : s.problems) out += "  " + p + "\n";
  out += s.ok() ? "ok\n" : "NOT OK\n";
  return out;
}

}  // namespace load
