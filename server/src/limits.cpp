/*
 * Admits or refuses requests with a token bucket per key, and keeps counts and latencies of
 * answered requests for a plain-text metrics page. Record fills the counters and Text prints them,
 * both under the metrics mutex, so a printout never shows half a recording. The limiter takes the
 * time from its caller.
 */
#include "server/limits.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace server {
namespace {

// Upper bounds of the latency histogram's buckets, seconds.
constexpr double kBuckets[] = {0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1, 2.5};

std::string Escaped(const std::string& label) {
  std::string out;
  for (const char c : label) {
    if (c == '\\' || c == '"') out.push_back('\\');
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out.push_back(c);
  }
  return out;
}

std::string Number(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.9g", v);
  return text;
}

}  // namespace

// A key gains rate_ tokens a second up to burst_, and an admitted request costs one. With rate_ 2
// and burst_ 5, a bucket left at 0 holds 3 after 1500 ms; the call takes one and leaves 2. A rate
// of zero or less turns the limit off.
bool RateLimiter::Allow(const std::string& key, int64_t nowMs) {
  if (rate_ <= 0) return true;
  std::lock_guard lock(mutex_);
  // Buckets that have filled up again are dropped now and then, so the map does not grow without end.
  if (nowMs - lastSweepMs_ > 60'000) {
    lastSweepMs_ = nowMs;
    for (auto it = buckets_.begin(); it != buckets_.end();)
      it = it->second.tokens + (nowMs - it->second.lastMs) / 1000.0 * rate_ >= burst_ ? buckets_.erase(it) : ++it;
  }
  // A new key starts with a full bucket, which is why the sweep may erase filled ones: the next
  // request recreates the same state.
  auto [it, fresh] = buckets_.try_emplace(key, Bucket{burst_, nowMs});
  Bucket& b = it->second;
  if (!fresh) {
    b.tokens = std::min(burst_, b.tokens + std::max<int64_t>(0, nowMs - b.lastMs) / 1000.0 * rate_);
    b.lastMs = nowMs;
  }
  if (b.tokens < 1) return false;
  b.tokens -= 1;
  return true;
}

int RateLimiter::RetryAfterSeconds() const {
  // At 0.2 tokens a second the wait is 5 seconds; at 3 a second, a third of a second rounds up to
  // 1.
  return rate_ > 0 ? std::max(1, static_cast<int>(std::ceil(1 / rate_))) : 1;
}

void Metrics::Record(const std::string& route, int status, double seconds) {
  std::lock_guard lock(mutex_);
  ++requests_[{route, status}];
  Latency& l = latencies_[route];
  if (l.buckets.empty()) l.buckets.assign(std::size(kBuckets), 0);
  // Buckets are cumulative: 0.03 s raises every bucket from 0.05 to 2.5, while 3 s raises none and
  // shows only in sum and count, which Text also prints as +Inf.
  for (size_t i = 0; i < std::size(kBuckets); ++i)
    if (seconds <= kBuckets[i]) ++l.buckets[i];
  ++l.count;
  l.sum += seconds;
}

std::string Metrics::Text() const {
  std::lock_guard lock(mutex_);
  std::string out;
  out += "# HELP targetshot_requests_total Requests answered, by route and status.\n";
  out += "# TYPE targetshot_requests_total counter\n";
  for (const auto& [key, n] : requests_)
    out += "targetshot_requests_total{route=\"" + Escaped(key.first) + "\",status=\"" + std::to_string(key.second) +
           "\"} " + std::to_string(n) + "\n";
  out += "# HELP targetshot_request_seconds Time to answer a request, by route.\n";
  out += "# TYPE targetshot_request_seconds histogram\n";
  for (const auto& [route, l] : latencies_) {
    const std::string label = "route=\"" + Escaped(route) + "\"";
    for (size_t i = 0; i < std::size(kBuckets); ++i)
      out += "targetshot_request_seconds_bucket{" + label + ",le=\"" + Number(kBuckets[i]) + "\"} " +
             std::to_string(l.buckets[i]) + "\n";
    out += "targetshot_request_seconds_bucket{" + label + ",le=\"+Inf\"} " + std::to_string(l.count) + "\n";
    out += "targetshot_request_seconds_sum{" + label + "} " + Number(l.sum) + "\n";
    out += "targetshot_request_seconds_count{" + label + "} " + std::to_string(l.count) + "\n";
  }
  return out;
}

}  // namespace server
