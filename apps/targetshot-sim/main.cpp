// targetshot-sim: whole matches through the real scenes, played by a bot on the pointer, without a
// window. See options.h for the command line; one readable line per shot, or with --json one
// JSON object per line and match. The same arguments print the same bytes. --record keeps each
// match's replay; --verify plays replays back and checks their scores.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "cli/log_routing.h"
#include "engine/log.h"
#include "engine/replay.h"
#include "options.h"
#include "sim/match.h"
#include "sim/verify.h"
#include "tournament_local/local_service.h"

namespace {

int Verify(const sim::SimCommandLine& options) {
  int failed = 0;
  for (const std::string& file : options.verify) {
    const sim::ReplayCheck check = sim::VerifyReplayFile(file);
    std::printf("%s: %s\n", file.c_str(), check.summary.c_str());
    if (!check.verified) ++failed;
  }
  std::fflush(stdout);
  return failed ? 1 : 0;
}

// Whether --record names a folder: one that exists, a path ending in '/', or several matches.
bool RecordsIntoFolder(const sim::SimOptions& options) {
  std::error_code ec;
  return options.record.ends_with('/') || std::filesystem::is_directory(options.record, ec) || options.matches > 1;
}

// The file a match's replay goes to: PATH itself, or a file in the folder PATH.
std::filesystem::path RecordPath(const sim::SimOptions& options, const engine::Replay& replay, int match) {
  const std::filesystem::path path = options.record;
  std::error_code ec;
  if (!RecordsIntoFolder(options)) return path;
  // Made inside a folder that exists (checked at start); never a chain of them.
  std::filesystem::create_directory(path, ec);
  return path / (std::to_string(replay.header.tournamentSeed) + "-" + std::to_string(match) + ".tsreplay");
}

}  // namespace

int main(int argc, char** argv) {
  const sim::SimParse parsed = sim::ParseSimCommandLine(argc, argv);
  if (!parsed.options) {
    std::fprintf(stderr, "%s\n", parsed.error.c_str());
    return 2;
  }
  const sim::SimCommandLine& options = *parsed.options;
  if (options.help) {
    std::fputs(sim::SimUsageText().c_str(), stdout);
    return 0;
  }
  // Only what went wrong is worth logging in a long run; of that, stderr gets the errors.
  engine::Log::SetMinimumLevel(engine::LogLevel::Warning);
  if (const std::string error = command_line::RouteLogForCommandLine("targetshot-sim"); !error.empty()) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  if (!options.verify.empty()) return Verify(options);
  // Before any match: a long run must not end in replays that cannot be written.
  if (!options.record.empty()) {
    if (const std::string problem = engine::ReplayPathProblem(options.record, RecordsIntoFolder(options));
        !problem.empty()) {
      std::fprintf(stderr, "targetshot-sim: --record cannot write '%s': %s\n", options.record.c_str(), problem.c_str());
      return 2;
    }
  }
  sim::Simulator simulator(options);
  std::optional<engine::Replay> replay;
  if (!options.record.empty())
    simulator.service().recorder().onReplay = [&replay](const engine::Replay& r, const tournament_local::MatchResult&) {
      replay = r;
    };
  int failed = 0;
  for (int i = 1; i <= options.matches; ++i) {
    replay.reset();
    const sim::MatchReport report = simulator.PlayMatch();
    const std::string out = options.json ? sim::ToJson(report) + "\n" : sim::ToText(report, i);
    std::fwrite(out.data(), 1, out.size(), stdout);
    if (replay) {
      const std::filesystem::path path = RecordPath(options, *replay, i);
      std::string error;
      if (!engine::WriteReplayFile(path, engine::EncodeReplay(*replay), &error)) {
        std::fprintf(stderr, "targetshot-sim: %s\n", error.c_str());
        ++failed;
        break;
      }
    }
    if (!report.finished) {
      std::fprintf(stderr, "targetshot-sim: match %d could not be completed\n", i);
      ++failed;
      break;
    }
  }
  std::fflush(stdout);
  return failed ? 1 : 0;
}
