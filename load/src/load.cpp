/*
 * Each player slot runs on a thread of its own, with its own HTTP client and tally, so measuring
 * takes no lock; what the slots share is the Run (the match pool and a few atomic counters).
 * RunLoad first asks the server for its health, then starts the match processes, the slots and a
 * reporter thread, and joins them. After that it adds the tallies up and has Check compare the
 * leaderboards with the results the slots kept. That order matters: the tallies and results are
 * plain data, readable from RunLoad's thread once the slot threads have been joined. Check sends
 * its requests through a Caller without a tally, so they stay out of the figures.
 */
#include "load/load.h"

#include <httplib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <thread>

#include "load/match_pool.h"
#include "server/verify.h"

namespace load {
namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Indexes kRoutes and the arrays in Tally; kEndpoints comes last so that its value is the number
// of endpoints.
enum Endpoint { kRegister, kName, kTournaments, kTicket, kResult, kMatch, kLeaderboard, kReplay, kEndpoints };

struct Route {
  const char* name;
  const char* route;
};
// In the order of Endpoint, since Call looks a row up by the enum's value. The routes keep {id}
// unfilled, so failures on different matches fall under one kind in errorsByKind.
constexpr std::array<Route, kEndpoints> kRoutes = {{{"register", "POST /v1/players"},
                                                    {"name", "PATCH /v1/players/me"},
                                                    {"tournaments", "GET /v1/tournaments"},
                                                    {"ticket", "POST /v1/tournaments/{id}/tickets"},
                                                    {"result", "POST /v1/matches/{id}/result"},
                                                    {"match", "GET /v1/matches/{id}"},
                                                    {"leaderboard", "GET /v1/tournaments/{id}/leaderboard"},
                                                    {"replay", "GET /v1/matches/{id}/replay"}}};

// Error answers shown in full, at most.
constexpr size_t kMostSamples = 10;
// Problems kept, at most (the count of the rest is said).
constexpr size_t kMostProblems = 50;
// A step of a player that fails this many times in a row stops that player.
constexpr int kMostFailuresInARow = 5;

// What one thread measured; the threads' are added up at the end.
struct Tally {
  // Milliseconds, one entry per request sent, failed ones and repeats included; the vector's size
  // is therefore also the endpoint's request count.
  std::array<std::vector<double>, kEndpoints> latency;
  std::array<int64_t, kEndpoints> errors{};
  std::map<std::string, int64_t> errorsByKind;
  std::vector<std::string> errorSamples;
  std::vector<double> lag, play;
  std::map<std::string, int64_t> verdicts;
  int64_t played = 0, unfinished = 0, submitted = 0, registered = 0;
  std::vector<std::string> problems;
  // Problems met after the list was full; RunLoad turns the number into a closing line.
  int64_t problemsLeftOut = 0;

  // Keeps the first 50 and counts the rest, so a run in which everything fails still gives a
  // summary of bounded size.
  void Problem(std::string what) {
    if (problems.size() < kMostProblems)
      problems.push_back(std::move(what));
    else
      ++problemsLeftOut;
  }
  // Adds another thread's tally to this one and takes its strings. Problems go through Problem(),
  // so the cap holds for the sum too: tallies with 40 and 30 problems give 50 kept and 20 left
  // out, and whatever the other had already left out is added to that.
  void Add(Tally&& o) {
    for (size_t e = 0; e < kEndpoints; ++e) {
      latency[e].insert(latency[e].end(), o.latency[e].begin(), o.latency[e].end());
      errors[e] += o.errors[e];
    }
    for (const auto& [k, n] : o.errorsByKind) errorsByKind[k] += n;
    for (std::string& s : o.errorSamples)
      if (errorSamples.size() < kMostSamples) errorSamples.push_back(std::move(s));
    lag.insert(lag.end(), o.lag.begin(), o.lag.end());
    play.insert(play.end(), o.play.begin(), o.play.end());
    for (const auto& [k, n] : o.verdicts) verdicts[k] += n;
    played += o.played, unfinished += o.unfinished, submitted += o.submitted, registered += o.registered;
    for (std::string& p : o.problems) Problem(std::move(p));
    problemsLeftOut += o.problemsLeftOut;
  }
};

// What came of one request. Without an answer, status stays 0, doc stays null and ok stays false,
// so callers can read any field without testing answered first.
struct Reply {
  bool answered = false;
  int status = 0;
  std::string body;
  /// The body read as JSON (discarded when it is not).
  json doc;
  // Seconds to wait before asking again, 1 unless the answer names another number.
  int retryAfter = 1;
  /// The status the API promises for this request.
  bool ok = false;
};

// One player's HTTP client: times every request into a tally and counts every answer that is not
// the one promised.
class Caller {
 public:
  Caller(const LoadOptions& o, Tally* tally, std::atomic<int64_t>* errors)
      : client_(o.host, o.port), tally_(tally), errors_(errors) {
    // A request that runs into one of these limits comes back with no answer and is counted as an
    // error, so a server that hangs cannot hold a player's thread in one wait for good.
    client_.set_connection_timeout(5, 0);
    client_.set_read_timeout(30, 0);
    client_.set_write_timeout(10, 0);
    client_.set_keep_alive(o.keepAlive);
  }

  // Sends one request and records it. Any method other than POST and PATCH goes out as a GET,
  // without the body. An empty token sends no Authorization header, as registering needs, since
  // there is no player yet.
  Reply Call(Endpoint e, const std::string& method, const std::string& path, const std::string& token,
             const std::string& body, int expected) {
    httplib::Headers headers;
    if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
    const auto start = Clock::now();
    httplib::Result r = method == "POST"    ? client_.Post(path, headers, body, "application/json")
                        : method == "PATCH" ? client_.Patch(path, headers, body, "application/json")
                                            : client_.Get(path, headers);
    // Taken before the body is parsed, so the client's own JSON work does not count as the
    // server's latency.
    const double ms = Milliseconds(Clock::now() - start);
    Reply reply;
    if (r) {
      reply.answered = true;
      reply.status = r->status;
      reply.body = std::move(r->body);
      // The type must match exactly for the body to be parsed; for any other, a replay file for
      // instance, doc stays null and the bytes are left in body.
      if (r->get_header_value("Content-Type") == "application/json")
        reply.doc = json::parse(reply.body, nullptr, false);
      // A body that does not parse ends up as null too, which leaves readers one case to handle:
      // contains() is false, and Whole and Text find nothing.
      if (reply.doc.is_discarded()) reply.doc = json();
      // Held between 1 and 10 s: "120" waits 10, "0" waits 1, and so does a date such as "Wed,
      // ...", which atoi reads as 0.
      if (const std::string after = r->get_header_value("Retry-After"); !after.empty())
        reply.retryAfter = std::clamp(std::atoi(after.c_str()), 1, 10);
      reply.ok = reply.status == expected;
    }
    // The end's checks pass no tally and judge the reply themselves.
    if (tally_) {
      tally_->latency[e].push_back(ms);
      if (!reply.ok) {
        ++tally_->errors[e];
        const std::string kind =
            std::string(kRoutes[e].route) + " " +
            (r ? std::to_string(reply.status) : "no answer (" + httplib::to_string(r.error()) + ")");
        ++tally_->errorsByKind[kind];
        // A sample has the real path and the start of the body, which the kind leaves out; the cap
        // and the 300 characters keep the summary short.
        if (tally_->errorSamples.size() < kMostSamples) {
          char after[32];
          std::snprintf(after, sizeof after, " after %.1f ms", ms);
          tally_->errorSamples.push_back(method + " " + path + ": " +
                                         (r ? std::to_string(reply.status) + " " + reply.body.substr(0, 300)
                                            : "no answer (" + httplib::to_string(r.error()) + ")") +
                                         after);
        }
        // The run's shared count, read by the progress line while the players are still at work.
        if (errors_) ++*errors_;
      }
    }
    return reply;
  }

  // The same, again after a pause while the answer says "come back" (no answer, a 429, a 5xx), a
  // few times. A result's submission may be repeated: the server answers a repeat as the first.
  Reply Retrying(Endpoint e, const std::string& method, const std::string& path, const std::string& token,
                 const std::string& body, int expected) {
    // Each attempt goes through Call and is timed and counted by itself, so a request that
    // succeeds at the third try leaves three latencies and two errors. Another 4xx, or a success
    // status that is not the expected one, returns at once, as asking again would not be expected
    // to change it.
    Reply reply;
    for (int attempt = 0; attempt < kMostFailuresInARow; ++attempt) {
      reply = Call(e, method, path, token, body, expected);
      if (reply.ok || (reply.answered && reply.status < 500 && reply.status != 429)) return reply;
      std::this_thread::sleep_for(std::chrono::seconds(reply.answered ? reply.retryAfter : 1));
    }
    return reply;
  }

 private:
  // Used by one thread at a time: the slot's own, or RunLoad's for the checks.
  httplib::Client client_;
  Tally* tally_;
  std::atomic<int64_t>* errors_;
};

// A result as the player submitted it and the verdict it saw.
struct Submitted {
  // Kept for each acknowledged result; the end's checks rest on these records and not on what the
  // server says later about the same match.
  std::string matchId;
  // Together they name one board. The period is the ticket's, so a match still belongs to the
  // board it was played for if a new period starts before its verdict.
  int64_t tournamentId = 0, period = 0;
  int32_t score = 0;
  /// The verdict's kind; "none" while there is none.
  std::string verdict = "none";
  std::string reason;
};

// One registered player. A slot can own several, one after another, and keeps the earlier ones
// because their results are still checked at the end.
struct Player {
  int64_t id = 0;
  std::string token;
  /// In the order submitted.
  std::vector<Submitted> results;
};

// Empty when the object is no object, the field is missing, or its value is not an integer (3.0 is
// not one to the JSON library). The contains() test has to come first: operator[] on a const
// object requires the key to exist.
std::optional<int64_t> Whole(const json& object, const char* name) {
  if (!object.is_object() || !object.contains(name) || !object[name].is_number_integer()) return std::nullopt;
  return object[name].get<int64_t>();
}
// Empty when there is no such string; a caller cannot tell that from a field that is there and
// empty.
std::string Text(const json& object, const char* name) {
  if (!object.is_object() || !object.contains(name) || !object[name].is_string()) return {};
  return object[name].get<std::string>();
}
// Reads a seed sent as a decimal string over the full unsigned 64-bit range. Digits alone are let
// through because stoull would also take spaces and signs and turn "-1" into 18446744073709551615.
std::optional<uint64_t> SeedOf(const json& object, const char* name) {
  const std::string text = Text(object, name);
  if (text.empty() || text.size() > 20 || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  // The largest value has 20 digits, but not every 20-digit number fits: 99999999999999999999
  // passes the tests above and makes stoull throw.
  try {
    return std::stoull(text);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// What the slots share. It holds references to the options and the pool, so both must outlive it
// and the threads that use it.
struct Run {
  Run(const LoadOptions& o, MatchPool& p, Clock::time_point end) : options(o), pool(p), deadline(end) {}
  const LoadOptions& options;
  MatchPool& pool;
  // Sent with each request for a ticket.
  const std::string build = server::VerifierBuild();
  const Clock::time_point deadline;
  // For the progress line; the summary's figures come from the tallies instead.
  std::atomic<int64_t> played{0}, verified{0}, errors{0};
};

// One player slot: plays until its matches are done or the run's time is up.
class Slot {
 public:
  // The caller keeps a pointer to this slot's tally_, so a slot must stay where it was built;
  // RunLoad holds each by unique_ptr for the vector to grow without moving them.
  Slot(Run& run, int index) : run_(run), index_(index), caller_(run.options, &tally_, &run.errors) {}

  void Play() {
    int played = 0;
    // Starting at the slot's index spreads the players over the tournaments: with three open, slot
    // 0 goes through 0, 1, 2 and slot 1 through 1, 2, 0.
    size_t turn = static_cast<size_t>(index_);
    // With a duration set, the clock decides and the number of matches is ignored. It is asked
    // between matches, so one begun just before the deadline is still played, submitted and
    // followed to its verdict.
    auto more = [&] {
      return run_.options.durationSeconds > 0 ? Clock::now() < run_.deadline : played < run_.options.matches;
    };
    // failures_ goes back to 0 when a result is acknowledged, not when a registration or a line-up
    // succeeds, so a player that registers well but never gets a ticket still stops.
    while (more() && failures_ < kMostFailuresInARow) {
      if (!me_ && !Register()) continue;
      const Reply list = caller_.Retrying(kTournaments, "GET", "/v1/tournaments", me_->token, "", 200);
      if (!list.ok || !list.doc.contains("tournaments") || !list.doc["tournaments"].is_array()) {
        Failed("reading the line-up");
        continue;
      }
      // Tournaments this player can still enter; one that does not state its attempts counts as
      // having none left.
      std::vector<int64_t> open;
      for (const json& t : list.doc["tournaments"])
        if (Whole(t, "attemptsLeft").value_or(0) > 0 && Whole(t, "id")) open.push_back(*Whole(t, "id"));
      if (open.empty()) {
        // Out of attempts everywhere this period: the slot goes on as a new device.
        me_ = nullptr;
        continue;
      }
      // The turn counts towards the slot's matches however far PlayOne got.
      PlayOne(open[turn++ % open.size()]);
      ++played;
    }
    if (failures_ >= kMostFailuresInARow)
      tally_.Problem("player slot " + std::to_string(index_) + " stopped: " + std::to_string(kMostFailuresInARow) +
                     " steps in a row failed (the last: " + lastFailure_ + ")");
  }

  Tally& tally() { return tally_; }
  std::vector<std::unique_ptr<Player>>& players() { return players_; }

 private:
  // The pause keeps a step that fails at once from being repeated in a tight loop.
  void Failed(const std::string& what) {
    ++failures_;
    lastFailure_ = what;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }

  // Makes a new player and points me_ at it, or counts a failure and leaves me_ null, so that the
  // loop in Play comes back here. An id of 0 or less is refused, which lets the checks use 0 for a
  // row without a player.
  bool Register() {
    const Reply r = caller_.Retrying(kRegister, "POST", "/v1/players", "", "", 201);
    auto p = std::make_unique<Player>();
    p->token = Text(r.doc, "token");
    p->id = Whole(r.doc, "playerId").value_or(0);
    if (!r.ok || p->token.empty() || p->id <= 0) {
      Failed("registering");
      return false;
    }
    ++tally_.registered;
    // The slot's index and the player's number within the slot: "load 3.2" is the second player of
    // slot 3.
    const std::string name = "load " + std::to_string(index_) + "." + std::to_string(players_.size() + 1);
    const Reply named =
        caller_.Retrying(kName, "PATCH", "/v1/players/me", p->token, json{{"displayName", name}}.dump(), 200);
    // A naming that fails does not stop the player, as the caller has already counted the error;
    // this looks for a name that was accepted but changed.
    if (named.ok && Text(named.doc, "displayName") != name)
      tally_.Problem("player " + std::to_string(p->id) + " was named \"" + name + "\" but reads back as " +
                     named.body.substr(0, 100));
    // The player lives on the heap, so me_ and the pointers given to the checks stay valid as the
    // vector grows.
    players_.push_back(std::move(p));
    me_ = players_.back().get();
    return true;
  }

  // One match from ticket to replay. A failed ticket or submission counts towards failures_; a
  // match the bot could not finish is reported as a problem and leaves that count alone.
  void PlayOne(int64_t tournament) {
    const std::string board = "/v1/tournaments/" + std::to_string(tournament);
    const Reply ticket =
        caller_.Retrying(kTicket, "POST", board + "/tickets", me_->token, json{{"build", run_.build}}.dump(), 201);
    MatchTerms terms;
    terms.tournament = Text(ticket.doc, "tournament");
    terms.level = static_cast<int>(Whole(ticket.doc, "level").value_or(0));
    // Unlike Text and Whole, value() throws when the document is not an object, hence the test
    // before it.
    terms.cash = ticket.doc.is_object() && ticket.doc.value("cash", false);
    terms.bot = run_.options.bot;
    const std::optional<uint64_t> seed = SeedOf(ticket.doc, "seed"), engineSeed = SeedOf(ticket.doc, "engineSeed");
    const std::string match = Text(ticket.doc, "matchId");
    // Without both seeds, the tournament's name and a match id there is nothing to play or to
    // submit to; a missing level or cash flag falls back to 0 or false.
    if (!ticket.ok || !seed || !engineSeed || match.empty() || terms.tournament.empty()) {
      Failed("taking a ticket");
      return;
    }
    terms.seed = *seed;
    terms.engineSeed = *engineSeed;
    // Blocks this thread until a match process is free, so with fewer processes than players the
    // slots queue here.
    const PlayedMatch m = run_.pool.Play(terms);
    ++tally_.played;
    ++run_.played;
    tally_.play.push_back(m.milliseconds);
    if (!m.finished) {
      ++tally_.unfinished;
      tally_.Problem("the match " + match + " (" + terms.tournament + ", seed " + std::to_string(terms.seed) +
                     ") was not played: " + m.error);
      return;
    }

    Submitted s;
    s.matchId = match;
    s.tournamentId = tournament;
    s.period = Whole(ticket.doc, "period").value_or(0);
    s.score = m.score;
    // Taken before the submission, so the lag and the verdict's time limit both include any
    // repeats of it and the pauses between them.
    const auto sent = Clock::now();
    // 202 acknowledges the result without judging it; the verdict is asked for below.
    const Reply result = caller_.Retrying(kResult, "POST", "/v1/matches/" + match + "/result", me_->token,
                                          json{{"claimedScore", m.score}, {"replay", m.replayBase64}}.dump(), 202);
    if (!result.ok) {
      Failed("submitting a result");
      return;
    }
    failures_ = 0;
    ++tally_.submitted;

    // The loop ends at this time with the verdict still "none", which is how a lost result is
    // recognised.
    const auto giveUp = sent + std::chrono::seconds(run_.options.verdictTimeoutSeconds);
    while (Clock::now() < giveUp) {
      // A plain Call, since the loop is itself the retry: a poll that fails is counted as an error
      // and the next one follows.
      const Reply v = caller_.Call(kMatch, "GET", "/v1/matches/" + match, me_->token, "", 200);
      const std::string state = Text(v.doc, "state");
      if (v.ok && !state.empty() && state != "queued") {
        // Includes the wait between polls, so at the default setting a verdict can be seen some 50
        // ms after it was there.
        tally_.lag.push_back(Milliseconds(Clock::now() - sent));
        s.verdict = v.doc.contains("verdict") ? Text(v.doc["verdict"], "kind") : "";
        s.reason = v.doc.contains("verdict") ? Text(v.doc["verdict"], "reason") : "";
        // A match that left the queue without naming a kind is filed under its state. "state
        // verified" is not "verified", so the end's checks report such a match.
        if (s.verdict.empty()) s.verdict = "state " + state;
        break;
      }
      // After a 429 the server's own wait applies, 3000 ms for a Retry-After of 3, in place of the
      // much shorter poll interval.
      std::this_thread::sleep_for(v.status == 429 ? std::chrono::milliseconds(1000 * v.retryAfter)
                                                  : std::chrono::milliseconds(run_.options.pollMilliseconds));
    }
    ++tally_.verdicts[s.verdict];
    if (s.verdict == "verified") ++run_.verified;
    if (s.verdict == "none")
      tally_.Problem("the match " + match + " had no verdict " + std::to_string(run_.options.verdictTimeoutSeconds) +
                     " s after its result was acknowledged");
    // Stored whatever the verdict, and before the board is read, because the return just below
    // would otherwise keep this result from the end's checks.
    me_->results.push_back(s);

    // What a player looks at next: the board, and the leader's match.
    const Reply top = caller_.Retrying(kLeaderboard, "GET", board + "/leaderboard", me_->token, "", 200);
    if (!top.ok) return;
    // The periods are compared because the board read here is the current one: if the ticket was
    // for period 7 and the board has moved on to 8, the player is rightly absent.
    if (s.verdict == "verified" && Whole(top.doc, "period") == s.period && top.doc.contains("you") &&
        top.doc["you"].is_null())
      tally_.Problem("player " + std::to_string(me_->id) + "'s verified match " + match +
                     " is not on the leaderboard just after its verdict");
    if (top.doc.contains("top") && top.doc["top"].is_array() && !top.doc["top"].empty()) {
      const std::string leader = Text(top.doc["top"][0], "matchId");
      const Reply replay = caller_.Retrying(kReplay, "GET", "/v1/matches/" + leader + "/replay", me_->token, "", 200);
      if (replay.ok && replay.body.empty()) tally_.Problem("the leader's replay " + leader + " came back empty");
    }
  }

  Run& run_;
  int index_;
  // Written by the slot's thread alone, and read by RunLoad after the join.
  Tally tally_;
  Caller caller_;
  std::vector<std::unique_ptr<Player>> players_;
  // The current player, owned by players_; null when the slot has to register before it can go on.
  Player* me_ = nullptr;
  int failures_ = 0;
  std::string lastFailure_;
};

// The end's checks of the boards against what the players submitted and saw.
class Check {
 public:
  // Null for tally and error count keeps these requests out of the measured figures; what the
  // checks find goes into the run's total tally and the summary.
  Check(const LoadOptions& options, Summary& summary, Tally& tally)
      : caller_(options, nullptr, nullptr), summary_(summary), tally_(tally) {}

  void Run(const std::vector<Player*>& players) {
    // Every match the bots played is honest: each must have verified.
    for (const Player* p : players)
      for (const Submitted& s : p->results)
        if (s.verdict != "verified")
          tally_.Problem("the honest match " + s.matchId + " of player " + std::to_string(p->id) + " was " + s.verdict +
                         (s.reason.empty() ? "" : ": " + s.reason));
    // Each board (tournament and period) with the players who submitted to it.
    std::map<std::pair<int64_t, int64_t>, std::vector<const Player*>> boards;
    for (const Player* p : players)
      for (const Submitted& s : p->results) {
        // Players are taken one at a time, so a player already entered on this board is its last
        // entry, and looking at back() is enough to avoid a duplicate, even when its results
        // alternate between boards.
        std::vector<const Player*>& entrants = boards[{s.tournamentId, s.period}];
        if (entrants.empty() || entrants.back() != p) entrants.push_back(p);
      }
    for (const auto& [key, entrants] : boards) CheckBoard(key.first, key.second, entrants);
  }

 private:
  struct Best {
    int32_t score = 0;
    std::string matchId;
  };

  // A player's best verified result on the board: the highest score, the earlier of equal ones.
  static std::optional<Best> BestOf(const Player& p, int64_t tournament, int64_t period) {
    // The strict comparison keeps the earlier of equal scores: 900, 1200, 1200 gives the second
    // match. This relies on results being in the order submitted.
    std::optional<Best> best;
    for (const Submitted& s : p.results)
      if (s.tournamentId == tournament && s.period == period && s.verdict == "verified" &&
          (!best || s.score > best->score))
        best = Best{s.score, s.matchId};
    return best;
  }

  // Checks one board twice over: its rows as anyone sees them, then each entrant's own row as that
  // player sees it.
  void CheckBoard(int64_t tournament, int64_t period, const std::vector<const Player*>& entrants) {
    const std::string path = "/v1/tournaments/" + std::to_string(tournament) + "/leaderboard";
    const std::string name =
        "the leaderboard of tournament " + std::to_string(tournament) + ", period " + std::to_string(period);
    // An entrant with no verified result has an entry too, an empty one. That separates a player
    // of this run who should have no row from a stranger, who is not in the map.
    std::map<int64_t, std::optional<Best>> expected;
    for (const Player* p : entrants) expected[p->id] = BestOf(*p, tournament, period);
    const int64_t ranked = std::count_if(expected.begin(), expected.end(), [](const auto& e) { return e.second; });

    // The period is named so that the board that was played for is read, even if a newer one has
    // begun. entrants is never empty here, as a board exists because somebody submitted to it.
    const Reply all = caller_.Retrying(kLeaderboard, "GET", path + "?top=100&period=" + std::to_string(period),
                                       entrants.front()->token, "", 200);
    if (!all.ok || !all.doc.contains("top") || !all.doc["top"].is_array()) {
      tally_.Problem(name + " could not be read: " + std::to_string(all.status) + " " + all.body.substr(0, 200));
      return;
    }
    // A missing count becomes -1, which is below any number of ranked players and so is reported
    // by the next test.
    const int64_t count = Whole(all.doc, "entrants").value_or(-1);
    // At least as many, not exactly as many: players from outside this run may be on the board
    // too.
    if (count < ranked)
      tally_.Problem(name + " counts " + std::to_string(count) + " entrants, fewer than the " + std::to_string(ranked) +
                     " players of this run with a verified result");
    const json& rows = all.doc["top"];
    // The request asked for 100 rows, so the two numbers can be compared up to that size; a board
    // of 250 entrants would rightly show fewer rows than it counts.
    if (count >= 0 && count <= 100 && static_cast<int64_t>(rows.size()) != count)
      tally_.Problem(name + " shows " + std::to_string(rows.size()) + " rows of its " + std::to_string(count) +
                     " entrants");
    std::optional<int64_t> previous;
    for (size_t i = 0; i < rows.size(); ++i) {
      const json& row = rows[i];
      ++summary_.rowsChecked;
      // A missing player becomes 0, an id no player of the run has, and a missing score the lowest
      // number there is, which equals no best score.
      const int64_t player = Whole(row, "playerId").value_or(0), score = Whole(row, "score").value_or(INT64_MIN);
      const std::string match = Text(row, "matchId");
      const std::string where = name + ", rank " + std::to_string(i + 1);
      // Ranks run 1, 2, 3 without gaps or shared places, equal scores included.
      if (Whole(row, "rank") != static_cast<int64_t>(i + 1))
        tally_.Problem(where + " says rank " + row.value("rank", json()).dump());
      // Equal scores may follow each other; a rise may not.
      if (previous && score > *previous) tally_.Problem(where + " scores above the row before it");
      previous = score;
      if (const auto mine = expected.find(player); mine != expected.end()) {
        if (!mine->second)
          tally_.Problem(where + " is player " + std::to_string(player) + ", who has no verified result there");
        else if (score != mine->second->score || match != mine->second->matchId)
          tally_.Problem(where + " is player " + std::to_string(player) + "'s " + std::to_string(score) + " (" + match +
                         "), not its best verified " + std::to_string(mine->second->score) + " (" +
                         mine->second->matchId + ")");
        // The run saw this match's verdict itself, so there is no need to fetch the match again.
        continue;
      }
      // Another player's (the server was not this run's alone): its match must be verified too.
      ++summary_.foreignRows;
      const Reply m = caller_.Retrying(kMatch, "GET", "/v1/matches/" + match, entrants.front()->token, "", 200);
      // The score found by replaying the match, which has to equal the one on the board.
      const std::optional<int64_t> replayed = m.doc.contains("verdict") ? Whole(m.doc["verdict"], "replayedScore")
                                                                        : std::nullopt;
      if (!m.ok || Text(m.doc, "state") != "verified" || replayed != score || Whole(m.doc, "playerId") != player)
        tally_.Problem(where + " (" + match + ") is not a verified result of its player with its score: " +
                       std::to_string(m.status) + " " + m.body.substr(0, 200));
    }
    // Each player of the run sees its own row: its best, or none.
    for (const Player* p : entrants) {
      // This also reaches players ranked below the 100 rows read above, whose rows have not been
      // looked at yet.
      ++summary_.playersChecked;
      const Reply mine = caller_.Retrying(kLeaderboard, "GET",
                                          path + "?top=1&around=0&period=" + std::to_string(period), p->token, "", 200);
      // The entry exists for each entrant, filled in at the start of this method.
      const std::optional<Best>& best = expected[p->id];
      const std::string who = name + " as player " + std::to_string(p->id) + " sees it";
      if (!mine.ok || !mine.doc.contains("you")) {
        tally_.Problem(who + ": " + std::to_string(mine.status) + " " + mine.body.substr(0, 200));
      } else if (!best) {
        if (!mine.doc["you"].is_null()) tally_.Problem(who + ": a row without a verified result, " + mine.body);
      } else if (Whole(mine.doc["you"], "score") != best->score || Text(mine.doc["you"], "matchId") != best->matchId ||
                 Whole(mine.doc["you"], "playerId") != p->id) {
        // A null row lands here too when a best was expected: its fields read as empty and differ
        // from the best, so a player missing from the board is reported.
        tally_.Problem(who + ": " + mine.doc["you"].dump() + ", not its best verified " + std::to_string(best->score) +
                       " (" + best->matchId + ")");
      }
    }
  }

  Caller caller_;
  Summary& summary_;
  Tally& tally_;
};

}  // namespace

// Takes the value at rank ceil(p * n), counted from 1 in sorted order. Of 10 values p50 is the 5th
// and p99, ceil(9.9) = 10, the largest; of a single value all three figures are that value.
Percentiles PercentilesOf(std::vector<double>& values) {
  if (values.empty()) return {};
  std::sort(values.begin(), values.end());
  auto rank = [&](double p) {
    const size_t n = static_cast<size_t>(std::ceil(p * static_cast<double>(values.size())));
    // The clamp keeps the rank between 1 and n, so that subtracting 1 gives a valid index whatever
    // the rounding did.
    return values[std::clamp<size_t>(n, 1, values.size()) - 1];
  };
  return {rank(0.50), rank(0.99), values.back()};
}

Summary RunLoad(const LoadOptions& options) {
  {
    // Asked before anything is started, so a wrong address or an unhealthy server ends the run
    // with one clear error and no match processes launched.
    httplib::Client probe(options.host, options.port);
    probe.set_connection_timeout(5, 0);
    probe.set_read_timeout(10, 0);
    const httplib::Result health = probe.Get("/v1/health");
    if (!health)
      throw std::runtime_error("no server answers at http://" + options.host + ":" + std::to_string(options.port) +
                               " (" + httplib::to_string(health.error()) + ")");
    if (health->status != 200)
      throw std::runtime_error("the server at http://" + options.host + ":" + std::to_string(options.port) +
                               " is not healthy: GET /v1/health answers " + std::to_string(health->status) + " " +
                               health->body.substr(0, 200));
  }
  // hardware_concurrency may return 0 when it cannot tell, which would otherwise leave the pool
  // with no process.
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  // 10 players on 4 cores get 4 processes and 3 players on 16 cores get 3; a number given in the
  // options is used as it is.
  const int processes = options.processes > 0 ? options.processes : std::min(options.players, cores);
  MatchPool pool(options.selfExe, processes);
  // Read once the pool is built, so launching the processes does not use up the run's time.
  const auto start = Clock::now();
  Run run(options, pool,
          start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options.durationSeconds)));

  // Filled completely before the first thread starts, as each thread holds a reference to its
  // element and growing the vector would move the elements.
  std::vector<std::unique_ptr<Slot>> slots;
  for (int i = 0; i < options.players; ++i) slots.push_back(std::make_unique<Slot>(run, i));
  std::vector<std::thread> threads;
  for (auto& slot : slots) threads.emplace_back([&slot] { slot->Play(); });
  std::atomic<bool> done{false};
  // Calls options.progress from this thread while the players run, so the callback must not count
  // on being on RunLoad's caller's thread. The short sleeps let it notice the end within about 100
  // ms instead of 10 s.
  std::thread reporter([&] {
    auto next = start + std::chrono::seconds(10);
    while (!done) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (Clock::now() < next || !options.progress) continue;
      // Advances from the planned time and not from now, so delays do not add up over a long run.
      next += std::chrono::seconds(10);
      options.progress(std::to_string(static_cast<int>(Milliseconds(Clock::now() - start) / 1000)) +
                       " s: " + std::to_string(run.played) + " matches played, " + std::to_string(run.verified) +
                       " verified, " + std::to_string(run.errors) + " error answers");
    }
  });
  for (std::thread& t : threads) t.join();
  done = true;
  reporter.join();

  Summary summary;
  summary.server = "http://" + options.host + ":" + std::to_string(options.port);
  summary.players = options.players;
  summary.processes = pool.size();
  // Taken before the merging and the checks, since the rates below divide by it.
  summary.seconds = Milliseconds(Clock::now() - start) / 1000;
  Tally total;
  // Plain pointers into the slots, which stay alive until this function returns.
  std::vector<Player*> players;
  for (auto& slot : slots) {
    total.Add(std::move(slot->tally()));
    for (auto& p : slot->players()) players.push_back(p.get());
  }
  // The players are done and nothing else of the run is sending requests, so a change made here is
  // seen by the checks alone.
  if (options.beforeCheck) options.beforeCheck();
  // Has to run before the totals are moved into the summary, because it adds its problems to the
  // same tally.
  Check(options, summary, total).Run(players);
  // Added past the cap on purpose: 57 problems give 50 lines and "and 7 more problems".
  if (total.problemsLeftOut)
    total.problems.push_back("and " + std::to_string(total.problemsLeftOut) + " more problems");

  summary.registered = total.registered;
  summary.matchesPlayed = total.played;
  summary.unfinished = total.unfinished;
  summary.submitted = total.submitted;
  summary.matchesPerSecond = summary.seconds > 0 ? static_cast<double>(total.played) / summary.seconds : 0;
  summary.playTime = PercentilesOf(total.play);
  for (size_t e = 0; e < kEndpoints; ++e) {
    EndpointFigures f;
    f.name = kRoutes[e].name;
    f.route = kRoutes[e].route;
    // Each request left one latency, so their number is the number of requests.
    f.requests = static_cast<int64_t>(total.latency[e].size());
    f.errors = total.errors[e];
    f.perSecond = summary.seconds > 0 ? static_cast<double>(f.requests) / summary.seconds : 0;
    f.latency = PercentilesOf(total.latency[e]);
    summary.errorAnswers += f.errors;
    summary.endpoints.push_back(std::move(f));
  }
  summary.lagCount = static_cast<int64_t>(total.lag.size());
  summary.lag = PercentilesOf(total.lag);
  // The moves empty the total tally, so they come after the last use of it.
  summary.verdicts = std::move(total.verdicts);
  summary.errorsByKind = std::move(total.errorsByKind);
  summary.errorSamples = std::move(total.errorSamples);
  summary.problems = std::move(total.problems);
  return summary;
}

}  // namespace load
