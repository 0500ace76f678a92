/*
 * Sends each log message through one filter to up to three places: stderr, an optional file and a
 * bounded in-memory history. The settings, the file handle and the history share one state object,
 * and its mutex is held for each access. Queries search only the history, so a message that was
 * filtered out, cleared or pushed out by newer ones is not found.
 */
#include "engine/log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace engine {
namespace {

struct LogState {
  std::mutex mutex;
  bool enabled = true;
  bool echo = true;
  LogLevel minimum = LogLevel::Info;
  // Applies on top of minimum: with these defaults a Debug line fails the Info test first and
  // never reaches stderr.
  LogLevel stderr_minimum = LogLevel::Debug;
  std::FILE* file = nullptr;  // owned; closed when replaced (or at exit, by the C library)
  std::deque<LogRecord> records;
};

LogState& State() {
  // Built on first use, so logging works even from another file's static initialisers.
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
  if (!s.enabled || level < s.minimum) return;
  if (s.echo && level >= s.stderr_minimum)
    std::fprintf(stderr, "[%s] %.*s\n", ToString(level), static_cast<int>(text.size()), text.data());
  if (s.file) {
    std::fprintf(s.file, "[%s] %.*s\n", ToString(level), static_cast<int>(text.size()), text.data());
    std::fflush(s.file);  // the lines before a crash are the ones worth reading
  }
  s.records.push_back({level, std::string(text)});
  // The 1001st record drops the oldest.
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
void Log::SetStderrLevel(LogLevel level) {
  std::lock_guard lock(State().mutex);
  State().stderr_minimum = level;
}
bool Log::SetFile(const std::filesystem::path& path, std::string* error) {
  std::FILE* file = nullptr;
  // An empty path leaves file null, which turns file output off. Opening comes before the swap, so
  // a failed open keeps the current file.
  if (!path.empty()) {
    file = std::fopen(path.c_str(), "a");
    if (!file) {
      if (error) *error = path.string() + ": " + std::strerror(errno);
      return false;
    }
  }
  std::lock_guard lock(State().mutex);
  if (State().file) std::fclose(State().file);
  State().file = file;
  return true;
}
std::vector<LogRecord> Log::Records() {
  std::lock_guard lock(State().mutex);
  return {State().records.begin(), State().records.end()};
}
void Log::ClearRecords() {
  std::lock_guard lock(State().mutex);
  State().records.clear();
}
// An empty text matches every record of that level.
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
