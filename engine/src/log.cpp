/*
 * Keeps a bounded in-memory history of log messages and optionally echoes them to stderr. All
 * calls share one state object, and each access to its fields holds its mutex. Write filters and
 * stores, while Records, Count and Contains let callers inspect what was kept.
 */
#include "engine/log.h"

#include <cstdio>

namespace engine {
namespace {

struct LogState {
  std::mutex mutex;
  bool enabled = true;
  bool echo = true;
  LogLevel minimum = LogLevel::Info;
  std::deque<LogRecord> records;
};

LogState& State() {
  // Built on first use, so logging also works during static initialisation of other files.
  static LogState state;
  return state;
}

constexpr size_t kMaxRecords = 1000;

}  // namespace

const char* ToString(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}

void Log::Write(LogLevel level, std::string_view text) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  // Filtered messages are neither echoed nor stored. The comparison relies on LogLevel's declared
  // order.
  if (!s.enabled || level < s.minimum) return;
  // The explicit length is needed because a string_view may lack a terminating null.
  if (s.echo) std::fprintf(stderr, "[%s] %.*s\n", ToString(level), static_cast<int>(text.size()), text.data());
  s.records.push_back({level, std::string(text)});
  if (s.records.size() > kMaxRecords) s.records.pop_front();
}

void Log::SetEnabled(bool enabled) {
  std::lock_guard lock(State().mutex);
  State().enabled = enabled;
}
bool Log::Enabled() {
  std::lock_guard lock(State().mutex);
  return State().enabled;
}
void Log::SetMinimumLevel(LogLevel level) {
  std::lock_guard lock(State().mutex);
  State().minimum = level;
}
void Log::SetEcho(bool echo) {
  std::lock_guard lock(State().mutex);
  State().echo = echo;
}
std::vector<LogRecord> Log::Records() {
  std::lock_guard lock(State().mutex);
  // Returns a copy, so callers can read it after the lock is released.
  return {State().records.begin(), State().records.end()};
}
void Log::ClearRecords() {
  std::lock_guard lock(State().mutex);
  State().records.clear();
}
size_t Log::Count(LogLevel level, std::string_view text) {
  std::lock_guard lock(State().mutex);
  size_t n = 0;
  for (const LogRecord& r : State().records)
    if (r.level == level && r.text.find(text) != std::string::npos) ++n;
  return n;
}
// Takes no lock here: Count locks the mutex, which is not recursive.
bool Log::Contains(LogLevel level, std::string_view text) { return Count(level, text) > 0; }

}  // namespace engine
