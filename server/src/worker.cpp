/*
 * Runs the verification loop: take a queued result, replay it against its ticket, store the
 * verdict, repeat until told to stop. VerifyNext does one job, and RunWorker owns the connection,
 * the waiting and the reconnecting. An exception from the verification itself becomes a verdict,
 * while database errors from the store travel up to RunWorker, which opens a new Store.
 */
#include "server/worker.h"

#include <unistd.h>

#include <chrono>
#include <iostream>
#include <thread>

#include "server/verify.h"

namespace server {

int64_t SystemNowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

bool VerifyNext(service::Store& store, const std::string& worker, int64_t nowMs, int64_t leaseMs) {
  std::optional<service::Job> job = store.TakeJob(worker, VerifierBuild(), nowMs, leaseMs);
  if (!job) return false;
  service::Verdict verdict;
  // The current take is counted in attempts, so a job with attempts 4 reports 3 earlier stops.
  // Giving up here keeps a replay that kills its worker from returning to the queue forever.
  if (job->attempts > kMostJobAttempts) {
    verdict.kind = "unverifiable";
    verdict.reason = "its verification stopped " + std::to_string(job->attempts - 1) + " times without a verdict";
  } else {
    try {
      verdict = ToStored(VerifyAgainstTicket(job->replay, job->claimed, TermsOf(job->ticket)));
    } catch (const std::exception& e) {
      // The same replay would fail the same way again: that is its verdict.
      verdict.kind = "unverifiable";
      verdict.reason = std::string("its verification failed: ") + e.what();
    }
  }
  // A job verified twice (its lease ran out under a slow worker) keeps the first verdict.
  store.FinishJob(job->resultId, verdict, nowMs);
  return true;
}

uint64_t RunWorker(const WorkerOptions& options, const std::atomic<bool>& stop) {
  const std::function<int64_t()> now = options.clock ? options.clock : SystemNowMs;
  std::string name = options.name;
  if (name.empty()) {
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    name = std::string(host) + ":" + std::to_string(getpid());
  }
  uint64_t verified = 0;
  std::unique_ptr<service::Store> store;
  std::string lastError;
  // Sleeps in steps of 10 ms, so a stop request is noticed quickly and not after the whole wait.
  auto idle = [&](int ms) {
    for (int waited = 0; waited < ms && !stop; waited += 10) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  };
  while (!stop) {
    try {
      if (!store || !store->ok()) store = std::make_unique<service::Store>(options.database);
      if (VerifyNext(*store, name, now(), options.leaseMs)) {
        // Counts every job that was given to FinishJob, rejected and unverifiable ones too.
        ++verified;
        lastError.clear();
        continue;
      }
      idle(options.idleMs);
    } catch (const pg::Error& e) {
      // Said once per kind of failure, not once per try.
      if (e.what() != lastError) std::cerr << "targetshot-server worker: " << e.what() << "; trying again\n";
      lastError = e.what();
      store.reset();
      idle(std::max(options.idleMs, 500));
    }
  }
  return verified;
}

}  // namespace server
