#pragma once
// The tournament service's HTTP API (HTTP/1.1 through cpp-httplib, JSON bodies, paths under /v1;
// docs/server.md lists every endpoint). Each request runs on one of the server's threads with a
// store connection of its own from a pool; the database is the only state shared between API
// processes (rate limits and request counters are per process).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "service/store.h"

namespace server {

/// The tournaments a server starts with when its database has none of their names: the local
/// service's line-up, a day a period, ten attempts a period.
std::vector<service::TournamentDef> DefaultLineUp();

/// The most bytes of a replay a result may carry, and of any request body.
inline constexpr size_t kMostReplayBytes = 64 * 1024;
inline constexpr size_t kMostBodyBytes = 96 * 1024;

struct ApiOptions {
  /// libpq's URL of the database.
  std::string database;
  /// Threads answering requests (each may hold a database connection).
  int threads = 16;
  /// Requests a second per client address and per token (bursts of twice that); 0: no limit.
  double addressRate = 200;
  double tokenRate = 50;
  /// How long a ticket may be submitted after it is issued.
  int64_t ticketTtlMs = 15 * 60 * 1000;
  /// The builds tickets are issued to (a worker of each must run); empty: this server's own.
  std::vector<std::string> builds;
  /// Tournaments added when missing; empty: DefaultLineUp().
  std::vector<service::TournamentDef> lineUp;
  /// Unix milliseconds; empty: the system's clock.
  std::function<int64_t()> clock;
  /// Seconds a client may take to send a request before it is dropped.
  int readTimeoutSeconds = 5;
};

class Api {
 public:
  /// Connects to the database, applies the schema's migrations and adds the line-up; throws
  /// pg::Error or std::runtime_error (a database of a newer schema) when it cannot.
  explicit Api(ApiOptions options);
  ~Api();
  Api(const Api&) = delete;
  Api& operator=(const Api&) = delete;

  /// Binds to host:port (port 0: a free one); the port, or -1 when it cannot be bound.
  int Bind(const std::string& host, int port);
  /// Serves until Stop (from any thread); false when it could not listen.
  bool Run();
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace server
