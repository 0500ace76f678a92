#pragma once
// Request accounting shared by the API's threads: token buckets per key (an address, a token) for
// the rate limits, and the counters and latency histograms /metrics shows.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace server {

/// At most rate requests a second per key, with bursts of up to burst; rate 0 lets everything by.
class RateLimiter {
 public:
  RateLimiter(double rate, double burst) : rate_(rate), burst_(burst) {}
  /// Takes one request's token for the key at nowMs; false when its bucket is empty.
  bool Allow(const std::string& key, int64_t nowMs);
  /// Seconds until the key's next token.
  int RetryAfterSeconds() const;

 private:
  struct Bucket {
    double tokens = 0;
    int64_t lastMs = 0;
  };
  double rate_, burst_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
  int64_t lastSweepMs_ = 0;
};

class Metrics {
 public:
  /// One answered request: its route ("POST /v1/players"), status and time taken.
  void Record(const std::string& route, int status, double seconds);
  /// The Prometheus text of the counters so far (the queue's figures are added by the caller).
  std::string Text() const;

 private:
  struct Latency {
    std::vector<uint64_t> buckets;
    uint64_t count = 0;
    double sum = 0;
  };
  mutable std::mutex mutex_;
  std::map<std::pair<std::string, int>, uint64_t> requests_;
  std::map<std::string, Latency> latencies_;
};

}  // namespace server
