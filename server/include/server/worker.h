#pragma once
// Verification workers: each takes the oldest free job of its build from the database (leased, so
// a worker that dies leaves it to another after the lease), replays it against its ticket and
// stores the verdict. Any number of them, in any number of processes and machines, share the
// queue through the database alone. The game's singletons are per process, so one process
// verifies one replay at a time: more workers are more processes.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "service/store.h"

namespace server {

struct WorkerOptions {
  std::string database;
  /// Names the worker in the jobs it leases (host and process by default).
  std::string name;
  /// How long a job is leased: a worker that has not finished by then is taken to be dead.
  int64_t leaseMs = 30'000;
  /// How long to wait before looking again when the queue is empty or the database is away.
  int idleMs = 50;
  /// Unix milliseconds; empty: the system's clock.
  std::function<int64_t()> clock;
};

/// A job leased this many times without a verdict (its workers died on it, or ran past the lease
/// each time) is given up on: it gets the verdict "unverifiable" instead of killing more workers.
inline constexpr int32_t kMostJobAttempts = 3;

/// Takes one job of this server's build, verifies it and stores its verdict. False when there was
/// no job. Throws pg::Error when the database fails.
bool VerifyNext(service::Store& store, const std::string& worker, int64_t nowMs, int64_t leaseMs);

/// Verifies jobs until stop is set, connecting again whenever the database goes away. Returns the
/// number of jobs verified.
uint64_t RunWorker(const WorkerOptions& options, const std::atomic<bool>& stop);

/// Unix milliseconds of the system's clock.
int64_t SystemNowMs();

}  // namespace server
