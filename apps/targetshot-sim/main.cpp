// targetshot-sim: whole matches through the real scenes, played by a bot on the pointer, without a
// window. See sim_options.h for the command line; one readable line per shot, or with --json one
// JSON object per line and match. The same arguments print the same bytes.
#include <cstdio>
#include <string>

#include "engine/log.h"
#include "sim_match.h"
#include "sim_options.h"

int main(int argc, char** argv) {
  const sim::SimParse parsed = sim::ParseSimCommandLine(argc, argv);
  if (!parsed.options) {
    std::fprintf(stderr, "%s\n", parsed.error.c_str());
    return 2;
  }
  const sim::SimOptions& options = *parsed.options;
  if (options.help) {
    std::fputs(sim::SimUsageText().c_str(), stdout);
    return 0;
  }
  // The game's own notes go to stderr; only what went wrong is worth reading in a long run.
  engine::Log::SetMinimumLevel(engine::LogLevel::Warning);
  sim::Simulator simulator(options);
  int failed = 0;
  for (int i = 1; i <= options.matches; ++i) {
    const sim::MatchReport report = simulator.PlayMatch();
    const std::string out = options.json ? sim::ToJson(report) + "\n" : sim::ToText(report, i);
    std::fwrite(out.data(), 1, out.size(), stdout);
    if (!report.finished) {
      std::fprintf(stderr, "targetshot-sim: match %d could not be completed\n", i);
      ++failed;
      break;
    }
  }
  std::fflush(stdout);
  return failed ? 1 : 0;
}
