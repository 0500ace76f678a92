#pragma once
// targetshot-server's command line.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "service/store.h"

namespace targetshot_server {

struct Options {
  bool help = false;
  std::string listenHost = "127.0.0.1";
  int listenPort = 8090;
  std::string database;
  /// Verifying worker processes started beside the API; none given: one per core.
  std::optional<int> workers;
  /// This process only verifies.
  bool worker = false;
  int threads = 16;
  double addressRate = 200;
  double tokenRate = 50;
  int ticketMinutes = 15;
  /// --tournament, in order; empty: the server's default line-up.
  std::vector<service::TournamentDef> lineUp;
};

struct ParseResult {
  std::optional<Options> options;
  std::string error;
};

ParseResult ParseCommandLine(std::span<const std::string_view> args);
std::string UsageText();

}  // namespace targetshot_server
