#pragma once
// Debug log: levels, an on/off switch, and a record of recent lines so tests can read what was said.
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error };

struct LogRecord {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  static void Debug(std::string_view text) { Write(LogLevel::Debug, text); }
  static void Info(std::string_view text) { Write(LogLevel::Info, text); }
  static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
  static void Error(std::string_view text) { Write(LogLevel::Error, text); }
  static void Write(LogLevel level, std::string_view text);

  /// Off: nothing is printed or recorded.
  static void SetEnabled(bool enabled);
  static bool Enabled();
  /// Lines below this level are dropped (default Info).
  static void SetMinimumLevel(LogLevel level);
  /// Print to stderr (default on); tests usually turn it off and read Records().
  static void SetEcho(bool echo);
  /// Lines below this level are kept off stderr (default Debug: every line is printed). They are still
  /// recorded and written to the log file. The command-line programs keep stderr for errors.
  static void SetStderrLevel(LogLevel level);
  /// Also appends every line to this file, flushed line by line; an empty path stops it. False, with
  /// the reason in *error, when the file cannot be opened for appending (the old one is kept then).
  static bool SetFile(const std::filesystem::path& path, std::string* error = nullptr);

  /// The most recent lines (at most 1,000), oldest first.
  static std::vector<LogRecord> Records();
  static void ClearRecords();
  /// True when a recorded line of this level contains the text.
  static bool Contains(LogLevel level, std::string_view text);
  static size_t Count(LogLevel level, std::string_view text);
};

const char* ToString(LogLevel level);

}  // namespace engine
