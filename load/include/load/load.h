#pragma once
// The load generator: simulated players, each on a thread of its own with its own HTTP client,
// doing what a player's game does against the tournament server: register and name itself, read the
// line-up, take a ticket, play the match (for real, in a MatchPool process, from the ticket's
// terms), submit its result and replay, wait for the verdict, read the leaderboard and watch the
// leader's replay; again, until its matches are played or the run's time is up. A player whose
// attempts are used up in every tournament registers again, as a new device would.
//
// It measures every request (throughput, latencies per endpoint), the verification lag (from
// submitting a result to its verdict showing on the match) and the verdicts, and counts every
// answer that is not what the API promises (a 4xx or 5xx where none is due, no answer at all). At
// the end it checks the leaderboards against what its players played: every row is a verified
// result, every player's row is its best verified score (the earlier of equal ones), and every
// honest match it submitted verified.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "sim/options.h"

namespace load {

struct LoadOptions {
  std::string host = "127.0.0.1";
  int port = 8090;
  int players = 10;
  /// Matches per player, when durationSeconds is 0.
  int matches = 1;
  /// Players start no new match after this many seconds from the start; 0: play `matches` each.
  double durationSeconds = 0;
  sim::BotKind bot = sim::BotKind::Steady;
  /// Match processes; 0: one per core, at most one per player.
  int processes = 0;
  /// How often a player asks for its match's verdict while it is queued.
  int pollMilliseconds = 50;
  /// A result with no verdict after this long counts as lost.
  int verdictTimeoutSeconds = 60;
  /// Keep each player's connection open between requests (off: a connection a request).
  bool keepAlive = false;
  /// This program, started with --match-process for the match processes.
  std::string selfExe = "/proc/self/exe";
  /// Called about every 10 s with a line on how the run goes; empty: nothing is said.
  std::function<void(const std::string&)> progress;
  /// Called once every player is done, before the end's checks (a test changes the server's
  /// store there, to see the checks find it).
  std::function<void()> beforeCheck;
};

/// Nearest-rank percentiles, milliseconds.
struct Percentiles {
  double p50 = 0, p99 = 0, max = 0;
};
/// Of values (sorted in place); zeros when there are none.
Percentiles PercentilesOf(std::vector<double>& values);

struct EndpointFigures {
  /// "register", "name", "tournaments", "ticket", "result", "match", "leaderboard", "replay".
  std::string name;
  /// "POST /v1/players".
  std::string route;
  int64_t requests = 0;
  /// Answers that were not what the API promises, and requests with no answer.
  int64_t errors = 0;
  /// Requests a second over the run.
  double perSecond = 0;
  Percentiles latency;
};

struct Summary {
  std::string server;
  /// Player slots, and the players they registered (a slot registers again when out of attempts).
  int players = 0;
  int64_t registered = 0;
  int processes = 0;
  /// The run's wall time, s (the end's checks not counted).
  double seconds = 0;
  int64_t matchesPlayed = 0;
  /// Matches the bot could not complete (nothing submitted for them).
  int64_t unfinished = 0;
  int64_t submitted = 0;
  /// Matches a second over the run, and the time a process took to play one.
  double matchesPerSecond = 0;
  Percentiles playTime;
  std::vector<EndpointFigures> endpoints;
  /// From sending a result to its verdict showing on the match, for results that got one.
  int64_t lagCount = 0;
  Percentiles lag;
  /// Verdicts by kind ("verified", "rejected", ...; "none": no verdict in time).
  std::map<std::string, int64_t> verdicts;
  int64_t errorAnswers = 0;
  /// "POST /v1/players 503", "GET /v1/matches/{id} no answer" and how many.
  std::map<std::string, int64_t> errorsByKind;
  /// The first few error answers in full.
  std::vector<std::string> errorSamples;
  /// The end's checks: leaderboard rows checked and how many were other players' (not this run's).
  int64_t rowsChecked = 0;
  int64_t foreignRows = 0;
  int64_t playersChecked = 0;
  /// Everything found wrong: an honest match not verified, a row that is not a verified result or
  /// not the player's best, a player missing from the board.
  std::vector<std::string> problems;

  /// No error answer, no match left unfinished, and nothing found wrong.
  bool ok() const { return errorAnswers == 0 && unfinished == 0 && problems.empty() && submitted > 0; }
};

/// Runs the load against the server; throws std::runtime_error when the match processes cannot
/// be started.
Summary RunLoad(const LoadOptions& options);

/// The summary as one JSON object (no newline), and as readable lines.
std::string ToJson(const Summary& summary);
std::string ToText(const Summary& summary);

}  // namespace load
