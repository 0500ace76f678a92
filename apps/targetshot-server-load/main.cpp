// targetshot-server-load: simulated players playing real matches against a targetshot-server (see
// options.h and load/load.h). Started with --match-process alone, it is one of its own processes
// that play the matches.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/log_routing.h"
#include "engine/log.h"
#include "load/load.h"
#include "load/match_pool.h"
#include "targetshot-server-load/options.h"

int main(int argc, char** argv) {
  const std::vector<std::string_view> args = command_line::Arguments(argc, argv);
  if (args.size() == 1 && args[0] == "--match-process") {
    // Only the answers go to descriptor 3; anything the game prints goes to stderr.
    dup2(2, 1);
    engine::Log::SetMinimumLevel(engine::LogLevel::Warning);
    command_line::RouteLogForCommandLine("targetshot-server-load");
    return load::ServeMatches(0, 3);
  }
  const targetshot_server_load::ParseResult parsed = targetshot_server_load::ParseCommandLine(args);
  if (!parsed.options) {
    std::fprintf(stderr, "%s\n", parsed.error.c_str());
    return 2;
  }
  targetshot_server_load::Options options = *parsed.options;
  if (options.help) {
    std::fputs(targetshot_server_load::UsageText().c_str(), stdout);
    return 0;
  }
  if (const std::string error = command_line::RouteLogForCommandLine("targetshot-server-load"); !error.empty()) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  options.progress = [](const std::string& line) {
    std::fprintf(stderr, "targetshot-server-load: %s\n", line.c_str());
  };
  try {
    const load::Summary summary = load::RunLoad(options);
    const std::string out = options.json ? load::ToJson(summary) + "\n" : load::ToText(summary);
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    return summary.ok() ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "targetshot-server-load: %s\n", e.what());
    return 1;
  }
}
