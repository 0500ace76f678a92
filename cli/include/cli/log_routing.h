#pragma once
// Where a command-line program sends the game's log. Its stderr is for what its user must act on:
// the program's own error lines and the game's errors. The game's other lines (warnings such as the
// progression sync's "All good", notes) go where TARGETSHOT_LOG says: unset or empty, nowhere but the
// log's record; "stderr", to stderr too, as in the window game; anything else names a file they are
// appended to.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/log.h"

namespace command_line {

/// Routes the log as above. Returns the one line "<program>: ..." to print when TARGETSHOT_LOG names a
/// file that cannot be appended to (the program then stops with status 2), else an empty string.
inline std::string RouteLogForCommandLine(std::string_view program) {
  const char* value = std::getenv("TARGETSHOT_LOG");
  const std::string_view where = value ? value : "";
  if (where == "stderr") return {};
  engine::Log::SetStderrLevel(engine::LogLevel::Error);
  std::string error;
  if (!where.empty() && !engine::Log::SetFile(std::filesystem::path(where), &error))
    return std::string(program) + ": TARGETSHOT_LOG names a file the log cannot be appended to (" + error + ")";
  return {};
}

}  // namespace command_line
