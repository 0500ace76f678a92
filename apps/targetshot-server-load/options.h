#pragma once
// targetshot-server-load's command line.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "load/load.h"

namespace targetshot_server_load {

struct Options : load::LoadOptions {
  bool help = false;
  /// One JSON object for the summary instead of the readable lines.
  bool json = false;
  /// --matches was given (it and --duration exclude each other).
  bool matchesGiven = false;
};

struct ParseResult {
  std::optional<Options> options;
  /// The one line to print when options is empty.
  std::string error;
};

ParseResult ParseCommandLine(std::span<const std::string_view> args);
std::string UsageText();

}  // namespace targetshot_server_load
