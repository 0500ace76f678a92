/*
 * Serves the tournament service's HTTP API: it issues players and match tickets, queues submitted
 * replays for the verification workers, and reads back verdicts, leaderboards and progression. A
 * request passes the per-address limit, then the wrapper that Route puts around its handler, which
 * checks the token where needed, lends one pooled database connection and turns exceptions into
 * JSON errors with a status. Handlers therefore refuse by throwing BadInput and send only
 * successes themselves. The server's threads share the pool, the rate limiters and the metrics.
 * Bind must succeed before Run, which serves until Stop.
 */
#include "server/api.h"

#include <sys/socket.h>

#include <httplib.h>

#include <charconv>
#include <chrono>
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>

#include "server/input.h"
#include "server/limits.h"
#include "server/verify.h"
#include "server/worker.h"
#include "service/rules.h"
#include "service/secrets.h"

namespace server {
namespace {

using nlohmann::json;

// The one namespace that clients may read or write here; its values also go into a ticket's
// allowed starting values.
constexpr const char* kPlayerData = "PlayerData";
constexpr size_t kTokenHexDigits = 64;  // 256 bits
// One cap for both the keys asked for in a GET of /v1/progression and the values written by a PUT.
constexpr size_t kMostProgressionValues = 256;
constexpr size_t kMostKeyBytes = 64;
constexpr size_t kMostBuildBytes = 200;

// A store connection lent to one request; back to the pool when done, unless it broke.
class StorePool {
 public:
  // Opens nothing yet: Acquire makes connections on demand. most must be at least 1, or the first
  // Acquire would wait for ever.
  StorePool(std::string url, size_t most) : url_(std::move(url)), most_(most) {}

  // Gives its store back in the destructor, so a handler that throws returns it too. Copying is
  // deleted so that one store is returned once. It refers to the pool, which must outlive it.
  class Lease {
   public:
    Lease(StorePool& pool, std::unique_ptr<service::Store> store) : pool_(pool), store_(std::move(store)) {}
    ~Lease() { pool_.Return(std::move(store_)); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    service::Store& operator*() { return *store_; }
    service::Store* operator->() { return store_.get(); }

   private:
    StorePool& pool_;
    std::unique_ptr<service::Store> store_;
  };

  /// Throws pg::Error when a new connection cannot be made.
  std::unique_ptr<Lease> Acquire() {
    std::unique_lock lock(mutex_);
    // Waits while all allowed connections are in use. It wakes for an idle one or for a free slot,
    // which appears when a broken connection is dropped or an attempt to open one fails.
    free_.wait(lock, [&] { return !idle_.empty() || open_ < most_; });
    if (!idle_.empty()) {
      std::unique_ptr<service::Store> store = std::move(idle_.back());
      idle_.pop_back();
      return std::make_unique<Lease>(*this, std::move(store));
    }
    // The slot is claimed before the lock is released, so callers that arrive while this
    // connection opens cannot exceed the limit. With most_ 4 and open_ 3, this caller makes it 4
    // and the next one waits. Connecting happens without the lock, so leases can be returned
    // meanwhile.
    ++open_;
    lock.unlock();
    try {
      return std::make_unique<Lease>(*this, std::make_unique<service::Store>(url_));
    } catch (...) {
      // The claimed slot goes back and a waiter is woken to try it; otherwise each failed
      // connection would shrink the pool for good.
      lock.lock();
      --open_;
      free_.notify_one();
      throw;
    }
  }

 private:
  // Runs from Lease's destructor. A store that is no longer ok is dropped and its slot freed, so a
  // later Acquire opens a fresh connection in its place. Either way one more caller can go on,
  // hence the notification in both cases.
  void Return(std::unique_ptr<service::Store> store) {
    std::lock_guard lock(mutex_);
    if (store && store->ok())
      idle_.push_back(std::move(store));
    else
      --open_;
    free_.notify_one();
  }

  std::string url_;
  size_t most_;
  std::mutex mutex_;
  std::condition_variable free_;
  // Connections open but not lent; guarded by mutex_, as is open_.
  std::vector<std::unique_ptr<service::Store>> idle_;
  // Counts connections lent, idle and being opened, so it stays at or below most_.
  size_t open_ = 0;
};

json Error(const std::string& field, const std::string& message) { return {{"error", message}, {"field", field}}; }

void Send(httplib::Response& res, int status, const json& body) {
  res.status = status;
  // What a client sent comes back in messages (a query's name, a path): bytes that are not UTF-8
  // are shown as U+FFFD rather than failing the answer.
  res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
}

// Seeds travel as strings because many JSON readers hold numbers as doubles, which are exact only
// up to 2^53: 9007199254740993 would arrive as 9007199254740992.
std::string SeedText(uint64_t v) { return std::to_string(v); }

// Times are kept in milliseconds and sent in whole seconds, rounded down: an expiry at 1999 ms is
// sent as 1, so a client never sees a ticket as lasting longer than it does.
json TicketJson(const service::Ticket& t) {
  json saved = json::object();
  for (const auto& [key, value] : t.allowedSaved) saved[key] = value;
  return {{"matchId", t.id},
          {"tournamentId", t.tournamentId},
          {"tournament", t.tournamentName},
          {"period", t.period},
          {"seed", SeedText(t.seed)},
          {"level", t.level},
          {"cash", t.cash},
          {"engineSeed", SeedText(t.engineSeed)},
          {"build", t.build},
          {"saved", saved},
          {"issuedAt", t.issuedMs / 1000},
          {"expiresAt", t.expiresMs / 1000}};
}

json RowJson(const service::BoardRow& r) {
  return {{"rank", r.rank},
          {"playerId", r.playerId},
          {"displayName", r.displayName},
          {"score", r.score},
          {"matchId", r.matchId}};
}

json OptionalJson(const std::optional<int64_t>& v) { return v ? json(*v) : json(nullptr); }

}  // namespace

// Used when options.lineUp is empty. The constructor hands the line-up to EnsureTournaments at
// each start.
std::vector<service::TournamentDef> DefaultLineUp() {
  return {
      {"Morning Range", 10, false, 86'400, 10},
      {"Ridge Open", 11, false, 86'400, 10},
      {"Summit Masters", 12, false, 86'400, 10},
      {"Prize Shoot", 11, true, 86'400, 10},
  };
}

// The handlers capture this, so the object must stay at one address; Api holds it through a
// unique_ptr. http is declared after the pool, limiters and metrics its handlers use, so it is
// destroyed before them.
struct Api::Impl {
  ApiOptions options;
  std::function<int64_t()> now;
  std::set<std::string> builds;
  StorePool pool;
  RateLimiter addressLimit, tokenLimit;
  Metrics metrics;
  httplib::Server http;
  /// The listening socket, once bound (the library keeps it to itself).
  int listening = -1;

  // Members are initialised in the order they are declared, and options comes first because now,
  // the pool and the limiters read it. The pool gets as many connections as there are request
  // threads; as a request holds at most one lease, a thread need not wait long for another's.
  explicit Impl(ApiOptions o)
      : options(std::move(o)),
        now(options.clock ? options.clock : SystemNowMs),
        pool(options.database, static_cast<size_t>(std::max(1, options.threads))),
        addressLimit(options.addressRate, options.addressRate * 2),
        tokenLimit(options.tokenRate, options.tokenRate * 2) {
    // Leaves builds with at least one entry, which the ticket route relies on when it names
    // builds.begin() in its refusal.
    if (options.builds.empty()) options.builds.push_back(VerifierBuild());
    builds.insert(options.builds.begin(), options.builds.end());
    {
      // Schema and tournaments are put in place over a connection of its own, closed at the end of
      // this block. A failure here leaves the constructor as an exception, so no server starts
      // without them.
      service::Store store(options.database);
      store.Migrate();
      store.EnsureTournaments(options.lineUp.empty() ? DefaultLineUp() : options.lineUp);
    }
    const int threads = std::max(1, options.threads);
    // The library calls this when it starts listening and owns the pool it gets. threads is
    // captured by value because the local is gone by then.
    http.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    // Answers go out when written: with Nagle's algorithm a small answer waits for the client's
    // delayed acknowledgement (40 ms a request on keep-alive connections).
    http.set_tcp_nodelay(true);
    // Only the listening socket gets these options; it is kept to widen its backlog after binding.
    http.set_socket_options([this](socket_t sock) {
      httplib::default_socket_options(sock);
      listening = sock;
    });
    // A larger body is refused by the library with 413, which the error handler below turns into
    // JSON.
    http.set_payload_max_length(kMostBodyBytes);
    http.set_read_timeout(options.readTimeoutSeconds, 0);
    http.set_write_timeout(5, 0);
    http.set_keep_alive_timeout(5);
    // Runs before routing, so a refused address costs no token check and no database connection.
    // Unhandled lets the request go on to its route; Handled ends it here. These refusals are
    // counted under one fixed name, since no route's accounting sees them.
    http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      if (addressLimit.Allow(req.remote_addr, now())) return httplib::Server::HandlerResponse::Unhandled;
      res.set_header("Retry-After", std::to_string(addressLimit.RetryAfterSeconds()));
      Send(res, 429, Error("address", "too many requests from this address; try again shortly"));
      metrics.Record("rate-limited", 429, 0);
      return httplib::Server::HandlerResponse::Handled;
    });
    http.set_error_handler([this](const httplib::Request& req, httplib::Response& res) {
      // The library calls this handler for error statuses, including those the routes set
      // themselves. Those already carry a JSON body and were counted by Route, so replacing or
      // counting them again would be wrong.
      if (!res.body.empty()) return;
      switch (res.status) {
        case 404: Send(res, 404, Error("path", "no such endpoint: " + req.method + " " + req.path)); break;
        case 413:
          Send(res, 413, Error("body", "the body is larger than " + std::to_string(kMostBodyBytes) + " bytes"));
          break;
        case 414: Send(res, 414, Error("path", "the path is too long")); break;
        default:
          Send(res, res.status, Error("request", "the request is not well-formed HTTP/1.1, or did not arrive in time"));
      }
      metrics.Record("unrouted", res.status, 0);
    });
    Routes();
  }

  // What one request's handler works with. now is read once, so all steps of a request agree on
  // the time. player stays 0 on routes without authentication. store() needs the lease to be set,
  // which Route sees to before it calls the handler.
  struct Call {
    const httplib::Request& req;
    httplib::Response& res;
    int64_t now = 0;
    int64_t player = 0;
    std::unique_ptr<StorePool::Lease> lease;
    service::Store& store() { return **lease; }
  };
  using Handler = std::function<void(Call&)>;

  // Every handler runs here: its route's accounting, the caller's token when it needs one, and
  // every refusal as a JSON error naming what was wrong.
  void Route(const char* method, const std::string& pattern, const std::string& name, bool authenticated,
             Handler handler) {
    // Capturing copies keeps the handler and the name alive as long as the server. The name is
    // written with {id} instead of the real id, so requests are counted per route and not per
    // match.
    auto wrapped = [this, name, authenticated, handler](const httplib::Request& req, httplib::Response& res) {
      const auto started = std::chrono::steady_clock::now();
      Call call{req, res, now(), 0, nullptr};
      try {
        if (authenticated) Authenticate(call);
        // Authenticate has already taken a lease on its routes. Taking a second one while holding
        // the first could lock up the pool: with all connections lent, each request would wait for
        // another to give one back.
        if (!call.lease) call.lease = pool.Acquire();
        handler(call);
      } catch (const BadInput& e) {
        // Within the routes a 429 comes from the token limit, as the address limit answers before
        // routing; so the wait is asked of tokenLimit.
        if (e.status() == 429) res.set_header("Retry-After", std::to_string(tokenLimit.RetryAfterSeconds()));
        if (e.status() == 401) res.set_header("WWW-Authenticate", "Bearer");
        Send(res, e.status(), Error(e.field(), e.what()));
      } catch (const pg::Error& e) {
        // Failing to get a connection lands here too, since Acquire is called inside the try. A
        // database that is away is worth a retry and gives 503; another database error gives 500,
        // with its text going to the log and not to the client.
        if (e.unavailable()) {
          res.set_header("Retry-After", "1");
          Send(res, 503, Error("database", "the service's database cannot take requests now; try again shortly"));
        } else {
          std::cerr << "targetshot-server: " << name << ": " << e.what() << "\n";
          Send(res, 500, Error("server", "the server failed to answer; this is its fault, not the request's"));
        }
      } catch (const std::exception& e) {
        std::cerr << "targetshot-server: " << name << ": " << e.what() << "\n";
        Send(res, 500, Error("server", "the server failed to answer; this is its fault, not the request's"));
      }
      // Reached after success and refusal alike, so both are counted. The time includes waiting
      // for a connection but not writing the answer, which the library does after this lambda
      // returns. By then the lease has ended too, so a slow reader holds no connection.
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
      metrics.Record(name, res.status, seconds);
    };
    // Only these four methods register anything; a route with another one would need its own line
    // here.
    const std::string m = method;
    if (m == "GET") http.Get(pattern, wrapped);
    if (m == "POST") http.Post(pattern, wrapped);
    if (m == "PUT") http.Put(pattern, wrapped);
    if (m == "PATCH") http.Patch(pattern, wrapped);
  }

  // Checks run from cheapest to dearest: the header's form, then the token's limit, then the
  // database. A malformed or over-limit token thus takes no connection. On success the lease stays
  // in the call for the handler to use.
  void Authenticate(Call& call) {
    const std::string header = call.req.get_header_value("Authorization");
    if (header.empty()) throw BadInput(401, "Authorization", "this endpoint needs Authorization: Bearer <token>");
    const std::string prefix = "Bearer ";
    // The prefix must match exactly, capitals included. Without it the token is left empty and
    // fails the length check below.
    const std::string token = header.rfind(prefix, 0) == 0 ? header.substr(prefix.size()) : "";
    if (token.size() != kTokenHexDigits || token.find_first_not_of("0123456789abcdef") != std::string::npos)
      throw BadInput(401, "Authorization", "the token is not one this service issues (64 lowercase hex digits)");
    // Hashes the token's hex text, not the bytes it spells. POST /v1/players stores the same hash,
    // so the two must change together.
    const auto hash = service::Sha256(token);
    // Keyed by the token's hash: the token itself is kept nowhere, not even in memory's tables.
    if (!tokenLimit.Allow(service::Hex(hash), call.now))
      throw BadInput(429, "Authorization", "too many requests with this token; try again shortly");
    call.lease = pool.Acquire();
    const std::optional<int64_t> player = call.store().PlayerByTokenHash(hash);
    if (!player) throw BadInput(401, "Authorization", "no player has this token");
    call.player = *player;
  }

  // Refuses parameters a route does not know, so a misspelt name is an error instead of being
  // silently ignored. With no known names it refuses any query at all. The parameters come from a
  // multimap, so a repeated name shows up twice and is caught by seen.
  static void NoQuery(const httplib::Request& req, std::initializer_list<std::string_view> known = {}) {
    std::set<std::string> seen;
    for (const auto& [key, value] : req.params) {
      bool found = false;
      for (const std::string_view k : known) found = found || key == k;
      if (!found) throw BadInput(400, key, "unknown query parameter \"" + key + "\"");
      if (!seen.insert(key).second) throw BadInput(400, key, "the query parameter \"" + key + "\" is given twice");
    }
  }

  // An absent parameter gives nullopt and the caller picks the default; one that is present but
  // wrong is refused and never replaced by the default.
  static std::optional<int64_t> QueryInteger(const httplib::Request& req, const std::string& name, int64_t min,
                                             int64_t max) {
    if (!req.has_param(name.c_str())) return std::nullopt;
    const std::string text = req.get_param_value(name.c_str());
    int64_t v = 0;
    // from_chars stops at the first character that is not part of the number, so ptr must have
    // reached the end: "10x" reads 10 and is refused. A number too large for 64 bits is refused
    // through ec.
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() || v < min || v > max)
      throw BadInput(400, name,
                     "the query parameter \"" + name + "\" must be a whole number from " + std::to_string(min) +
                         " to " + std::to_string(max));
    return v;
  }

  static json Body(const httplib::Request& req, bool emptyIsObject = false) {
    return ParseObject(req.body, req.get_header_value("Content-Type"), emptyIsObject);
  }

  // matches[0] is the whole path and matches[1] the pattern's first group, so this serves only
  // routes whose first group is the match id.
  static std::string MatchIdOf(const httplib::Request& req) {
    const std::string id = req.matches[1];
    if (!IsMatchId(id)) throw BadInput(400, "matchId", "a match id is 32 lowercase hex digits");
    return id;
  }

  static int64_t TournamentIdOf(const httplib::Request& req) {
    const std::optional<int64_t> id = PathId(std::string(req.matches[1]));
    if (!id) throw BadInput(400, "tournamentId", "a tournament id is a whole number from 1");
    return *id;
  }

  // A malformed id is refused with 400 by TournamentIdOf before the database is asked; a
  // well-formed one that names nothing gives 404.
  service::Tournament TournamentOf(Call& call) {
    std::optional<service::Tournament> t = call.store().TournamentById(TournamentIdOf(call.req));
    if (!t) throw BadInput(404, "tournamentId", "no such tournament");
    return *t;
  }

  // The reserved check comes first so that those namespaces get 403; after the second check they
  // would get the 400 of an unknown name.
  static std::string NamespaceOf(const std::string& nameSpace) {
    if (service::rules::IsReservedNamespace(nameSpace))
      throw BadInput(403, "namespace", "that namespace holds the service's own records");
    if (nameSpace != kPlayerData) throw BadInput(400, "namespace", "the only namespace is \"PlayerData\"");
    return nameSpace;
  }

  // field is the input to blame in the error, "keys" for a GET and "values" for a PUT. The allowed
  // characters leave out the comma, which the GET uses to separate keys.
  static void CheckKey(const std::string& key, const std::string& field) {
    if (key.empty() || key.size() > kMostKeyBytes ||
        key.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_.-") != std::string::npos)
      throw BadInput(400, field,
                     "a progression key is 1 to " + std::to_string(kMostKeyBytes) +
                         " letters, digits, '_', '.' or '-'");
  }

  void Routes() {
    // Route lends a connection here as well, and the schema version is read through it, so health
    // answers 503 while the database is away.
    Route("GET", "/v1/health", "GET /v1/health", false, [](Call& c) {
      NoQuery(c.req);
      Send(c.res, 200, {{"status", "ok"}, {"schemaVersion", c.store().SchemaVersion()}});
    });

    Route("GET", "/metrics", "GET /metrics", false, [this](Call& c) {
      NoQuery(c.req);
      const service::QueueStats q = c.store().Queue(c.now);
      // Taken before this request is recorded, so a scrape does not count itself.
      std::string text = metrics.Text();
      text += "# HELP targetshot_verification_queue_depth Results waiting for their verdict.\n";
      text += "# TYPE targetshot_verification_queue_depth gauge\n";
      text += "targetshot_verification_queue_depth " + std::to_string(q.queued) + "\n";
      text += "# HELP targetshot_verification_lag_seconds How long the oldest waiting result has waited.\n";
      text += "# TYPE targetshot_verification_lag_seconds gauge\n";
      text += "targetshot_verification_lag_seconds " + std::to_string(q.oldestQueuedMs / 1000.0) + "\n";
      text +=
          "# HELP targetshot_verification_lag_p99_seconds Submission to verdict, 99th percentile of the last "
          "minute's verdicts.\n";
      text += "# TYPE targetshot_verification_lag_p99_seconds gauge\n";
      text += "targetshot_verification_lag_p99_seconds " + std::to_string(q.lagP99Ms / 1000.0) + "\n";
      text += "# HELP targetshot_verdicts_total Verdicts given, by kind.\n";
      text += "# TYPE targetshot_verdicts_total counter\n";
      // The kinds are listed here so that one without verdicts still shows as 0. A new kind must
      // be added to this list to appear.
      for (const char* kind :
           {"verified", "rejected", "unreadable", "header-mismatch", "wrong-build", "unverifiable"}) {
        const auto it = q.verdicts.find(kind);
        text += std::string("targetshot_verdicts_total{verdict=\"") + kind + "\"} " +
                std::to_string(it == q.verdicts.end() ? 0 : it->second) + "\n";
      }
      c.res.status = 200;
      c.res.set_content(text, "text/plain; version=0.0.4");
    });

    Route("POST", "/v1/players", "POST /v1/players", false, [](Call& c) {
      NoQuery(c.req);
      OnlyFields(Body(c.req, true), {});
      // Half as many random bytes as hex digits: 32 bytes become the 64 digits that Authenticate
      // expects. Only the hash is stored, so this answer is the one place the player can get the
      // token from.
      const std::string token = service::Hex(service::RandomBytes(kTokenHexDigits / 2));
      const int64_t id = c.store().CreatePlayer(service::Sha256(token), c.now);
      Send(c.res, 201, {{"playerId", id}, {"token", token}});
    });

    Route("GET", "/v1/players/me", "GET /v1/players/me", true, [](Call& c) {
      NoQuery(c.req);
      const std::optional<std::string> name = c.store().DisplayName(c.player);
      Send(c.res, 200, {{"playerId", c.player}, {"displayName", name ? json(*name) : json(nullptr)}});
    });

    Route("PATCH", "/v1/players/me", "PATCH /v1/players/me", true, [](Call& c) {
      NoQuery(c.req);
      const json body = Body(c.req);
      OnlyFields(body, {"displayName"});
      // 80 bytes is room for the longest name DisplayNameProblem accepts: 20 characters of up to 4
      // UTF-8 bytes each.
      const std::string name = StringField(body, "displayName", 80);
      if (const std::string problem = DisplayNameProblem(name); !problem.empty())
        throw BadInput(400, "displayName", problem);
      c.store().SetDisplayName(c.player, name);
      Send(c.res, 200, {{"playerId", c.player}, {"displayName", name}});
    });

    Route("GET", "/v1/tournaments", "GET /v1/tournaments", true, [](Call& c) {
      NoQuery(c.req);
      json list = json::array();
      for (const service::Tournament& t : c.store().Tournaments()) {
        const service::Period p = c.store().CurrentPeriod(t, c.now);
        // May exceed the tournament's limit if that was lowered during a period; the answer below
        // then shows 0 attempts left, not a negative number.
        const int32_t used = c.store().AttemptsUsed(c.player, t.id, p.number);
        // Asks for no rows at the top or around the caller, as only the caller's own row and the
        // number of entrants are used.
        const service::Board board = c.store().Leaderboard(t.id, p.number, c.player, 0, 0);
        list.push_back({{"id", t.id},
                        {"name", t.def.name},
                        {"level", t.def.level},
                        {"cash", t.def.cash},
                        {"periodSeconds", t.def.periodSeconds},
                        {"attemptsPerPeriod", t.def.attemptsPerPeriod},
                        {"attemptsLeft", std::max(0, t.def.attemptsPerPeriod - used)},
                        {"period", p.number},
                        {"periodEndsAt", p.endsMs / 1000},
                        {"best", board.caller ? json(board.caller->score) : json(nullptr)},
                        {"rank", board.caller ? json(board.caller->rank) : json(nullptr)},
                        {"entrants", board.entrants}});
      }
      Send(c.res, 200, {{"tournaments", list}, {"now", c.now / 1000}});
    });

    Route("POST", R"(/v1/tournaments/([^/]+)/tickets)", "POST /v1/tournaments/{id}/tickets", true, [this](Call& c) {
      NoQuery(c.req);
      const int64_t tournament = TournamentIdOf(c.req);
      const json body = Body(c.req);
      OnlyFields(body, {"build"});
      const std::string build = StringField(body, "build", kMostBuildBytes);
      if (builds.count(build) == 0)
        throw BadInput(426, "build",
                       "update the game: this server verifies the matches of \"" + *builds.begin() + "\", not of \"" +
                           build + "\"");
      // What a match may start from: a new player's values under the player's own.
      service::SavedValues allowed;
      for (const auto& [key, value] : NewPlayerSavedValues()) allowed[key] = value;
      // Must follow the loop above: the player's own values overwrite the defaults under the same
      // key, and keys the player never stored keep the default.
      for (const auto& [key, value] : c.store().Progression(c.player, kPlayerData)) allowed[key] = value;
      const service::TicketIssue issue =
          c.store().IssueTicket(c.player, tournament, build, allowed, c.now, options.ticketTtlMs);
      // Every refusal throws, so the ticket below is read only when one was issued.
      switch (issue.refusal) {
        case service::TicketIssue::Refusal::None: break;
        case service::TicketIssue::Refusal::NoSuchTournament: throw BadInput(404, "tournamentId", "no such tournament");
        case service::TicketIssue::Refusal::NoAttemptsLeft:
          throw BadInput(409, "tournamentId", "no attempts left in this tournament's period");
        case service::TicketIssue::Refusal::NoSuchPlayer: throw BadInput(401, "Authorization", "no such player");
      }
      json answer = TicketJson(*issue.ticket);
      answer["attemptsLeft"] = issue.attemptsLeft;
      Send(c.res, 201, answer);
    });

    Route("POST", R"(/v1/matches/([^/]+)/result)", "POST /v1/matches/{id}/result", true, [](Call& c) {
      NoQuery(c.req);
      const std::string match = MatchIdOf(c.req);
      const json body = Body(c.req);
      OnlyFields(body, {"claimedScore", "replay"});
      // IntegerField has already held the value to the 32-bit range, so the cast loses nothing.
      const int32_t claimed = static_cast<int32_t>(IntegerField(body, "claimedScore", INT32_MIN, INT32_MAX));
      const std::string text = StringField(body, "replay", kMostBodyBytes);
      const std::optional<std::vector<uint8_t>> replay = DecodeBase64(text);
      if (!replay) throw BadInput(400, "replay", "the replay must be standard base64 with its padding");
      if (replay->empty()) throw BadInput(400, "replay", "the replay is empty");
      // The size that counts here is that of the decoded bytes; base64 spells 3 bytes as 4
      // characters, so the text may be a third longer.
      if (replay->size() > kMostReplayBytes)
        throw BadInput(413, "replay", "the replay is larger than " + std::to_string(kMostReplayBytes) + " bytes");
      const service::Submission s = c.store().SubmitResult(c.player, match, claimed, *replay, c.now);
      switch (s.outcome) {
        case service::Submission::Outcome::Queued: break;
        case service::Submission::Outcome::NoSuchTicket: throw BadInput(404, "matchId", "no such match");
        case service::Submission::Outcome::NotYours: throw BadInput(403, "matchId", "that match is another player's");
        case service::Submission::Outcome::Conflict:
          throw BadInput(409, "matchId", "that match already has another result");
        case service::Submission::Outcome::Expired: throw BadInput(410, "matchId", "that match's ticket has expired");
      }
      // 202 and not 200: the replay is only queued, and its verdict comes later from a worker, to
      // be read at GET /v1/matches/{id}.
      Send(c.res, 202, {{"matchId", match}, {"state", "queued"}});
    });

    Route("GET", R"(/v1/matches/([^/]+))", "GET /v1/matches/{id}", true, [](Call& c) {
      NoQuery(c.req);
      const std::optional<service::MatchState> m = c.store().Match(MatchIdOf(c.req));
      // Another player's match is shown once it is on the board, and never before: its seed is
      // the period's.
      if (!m || (m->ticket.playerId != c.player && m->state != "verified"))
        throw BadInput(404, "matchId", "no such match");
      json answer = TicketJson(m->ticket);
      answer["playerId"] = m->ticket.playerId;
      answer["state"] = m->state;
      answer["claimedScore"] = m->claimed ? json(*m->claimed) : json(nullptr);
      // Until a verdict is stored, "verdict" is null and "verifiedAt" is absent.
      if (m->verdict) {
        answer["verdict"] = {{"kind", m->verdict->kind},
                             {"replayedScore", m->verdict->replayed ? json(*m->verdict->replayed) : json(nullptr)},
                             {"departFrame", OptionalJson(m->verdict->departFrame)},
                             {"departShot", m->verdict->departShot ? json(*m->verdict->departShot) : json(nullptr)},
                             {"reason", m->verdict->reason}};
        answer["verifiedAt"] = m->verifiedMs / 1000;
      } else {
        answer["verdict"] = nullptr;
      }
      // The saved values are the other player's own progression, so they are left out even when
      // the match itself may be shown.
      if (m->ticket.playerId != c.player) answer.erase("saved");
      Send(c.res, 200, answer);
    });

    Route("GET", R"(/v1/matches/([^/]+)/replay)", "GET /v1/matches/{id}/replay", true, [](Call& c) {
      NoQuery(c.req);
      const std::string id = MatchIdOf(c.req);
      const std::optional<service::MatchState> m = c.store().Match(id);
      // The same rule as in GET /v1/matches/{id}, and the two must stay alike. A hidden match gets
      // the same answer as one that does not exist, so the caller cannot tell them apart.
      if (!m || (m->ticket.playerId != c.player && m->state != "verified"))
        throw BadInput(404, "matchId", "no such match");
      const std::optional<std::vector<uint8_t>> replay = c.store().Replay(id);
      if (!replay) throw BadInput(404, "matchId", "that match has no result yet");
      c.res.status = 200;
      c.res.set_content(std::string(replay->begin(), replay->end()), "application/octet-stream");
    });

    Route("GET", R"(/v1/tournaments/([^/]+)/leaderboard)", "GET /v1/tournaments/{id}/leaderboard", true,
          [this](Call& c) {
            NoQuery(c.req, {"top", "around", "period"});
            const service::Tournament t = TournamentOf(c);
            const int32_t top = static_cast<int32_t>(QueryInteger(c.req, "top", 1, 100).value_or(10));
            const int32_t around = static_cast<int32_t>(QueryInteger(c.req, "around", 0, 50).value_or(5));
            const service::Period current = c.store().CurrentPeriod(t, c.now);
            // The current period is both the default and the highest one allowed, so it has to be
            // found first. With 7 as current, no parameter means 7, period=6 shows an earlier
            // board and period=8 is refused.
            const int64_t period = QueryInteger(c.req, "period", INT32_MIN, current.number).value_or(current.number);
            const service::Board board = c.store().Leaderboard(t.id, period, c.player, top, around);
            json rows = json::array(), near = json::array();
            for (const service::BoardRow& r : board.top) rows.push_back(RowJson(r));
            for (const service::BoardRow& r : board.aroundCaller) near.push_back(RowJson(r));
            Send(c.res, 200,
                 {{"tournamentId", t.id},
                  {"period", period},
                  {"entrants", board.entrants},
                  {"top", rows},
                  {"around", near},
                  {"you", board.caller ? RowJson(*board.caller) : json(nullptr)}});
          });

    Route("GET", "/v1/progression", "GET /v1/progression", true, [](Call& c) {
      NoQuery(c.req, {"namespace", "keys"});
      const std::string nameSpace =
          NamespaceOf(c.req.has_param("namespace") ? c.req.get_param_value("namespace") : kPlayerData);
      std::vector<std::string> keys;
      if (c.req.has_param("keys")) {
        const std::string list = c.req.get_param_value("keys");
        // Splits at commas: "a,b" gives "a" from 0, then "b" from 2, where no further comma ends
        // the loop. Empty pieces, as in "a,,b", "a," or an empty list, are refused by CheckKey.
        for (size_t start = 0;;) {
          const size_t comma = list.find(',', start);
          keys.push_back(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
          CheckKey(keys.back(), "keys");
          if (comma == std::string::npos) break;
          start = comma + 1;
        }
        if (keys.size() > kMostProgressionValues)
          throw BadInput(400, "keys", "at most " + std::to_string(kMostProgressionValues) + " keys at once");
      }
      json values = json::object();
      for (const auto& [key, value] : c.store().Progression(c.player, nameSpace, keys)) values[key] = value;
      Send(c.res, 200, {{"namespace", nameSpace}, {"values", values}});
    });

    Route("PUT", "/v1/progression", "PUT /v1/progression", true, [](Call& c) {
      NoQuery(c.req);
      const json body = Body(c.req);
      OnlyFields(body, {"namespace", "values"});
      const std::string nameSpace = NamespaceOf(StringField(body, "namespace", 100));
      const auto values = body.find("values");
      if (values == body.end()) throw BadInput(400, "values", "the field \"values\" is missing");
      if (!values->is_object() || values->empty())
        throw BadInput(400, "values", "\"values\" must be an object of at least one key and its whole number");
      if (values->size() > kMostProgressionValues)
        throw BadInput(400, "values", "at most " + std::to_string(kMostProgressionValues) + " values at once");
      // All values are checked and gathered before the store is called, so one bad value means
      // that none are written.
      std::map<std::string, int32_t> write;
      for (auto it = values->begin(); it != values->end(); ++it) {
        CheckKey(it.key(), "values");
        // Non-negative numbers are parsed as unsigned and must be compared as such:
        // 18446744073709551615 read as int64_t would become -1 and seem to fit.
        if (!it->is_number_integer() || (it->is_number_unsigned() && it->get<uint64_t>() > INT32_MAX) ||
            (!it->is_number_unsigned() && (it->get<int64_t>() < INT32_MIN || it->get<int64_t>() > INT32_MAX)))
          throw BadInput(400, "values." + it.key(), "each value must be a whole number that fits in 32 bits");
        write[it.key()] = static_cast<int32_t>(it->get<int64_t>());
      }
      c.store().PutProgression(c.player, nameSpace, write);
      Send(c.res, 200, {{"namespace", nameSpace}, {"written", write.size()}});
    });
  }
};

Api::Api(ApiOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}
Api::~Api() = default;

// Returns the bound port, or -1 on failure. Port 0 lets the system choose a free one, so callers
// must use the returned number.
int Api::Bind(const std::string& host, int port) {
  const int bound = port == 0 ? impl_->http.bind_to_any_port(host.c_str())
                              : (impl_->http.bind_to_port(host.c_str(), port) ? port : -1);
  // The library listens with a backlog of 5 compiled into it: under many players opening a
  // connection each, the queue overflows and every overflow waits a second for the client's retry.
  // Listening again on a listening socket only changes its backlog.
  if (bound > 0 && impl_->listening >= 0) ::listen(impl_->listening, SOMAXCONN);
  return bound;
}

// Blocks the calling thread while the server runs, so Stop has to come from another one.
bool Api::Run() { return impl_->http.listen_after_bind(); }

void Api::Stop() { impl_->http.stop(); }

}  // namespace server
