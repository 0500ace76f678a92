// make_replay_corpus FOLDER: records a match with the simulator and writes the replays crafted
// from it (tests/support/crafted_replays.h) into FOLDER, one file each: the corpus the replay fuzz
// targets start from. The same files, made the same way, are the replay tests' table.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>

#include "engine/log.h"
#include "sim/match.h"
#include "sim/options.h"
#include "support/crafted_replays.h"
#include "tournament_local/local_service.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_replay_corpus FOLDER\n");
    return 2;
  }
  engine::Log::SetMinimumLevel(engine::LogLevel::Error);
  sim::SimOptions options;
  options.level = 12;
  options.tournamentSeed = 7;
  options.boosters = sim::BoosterUse::All;
  sim::Simulator simulator(options);
  std::optional<engine::Replay> real;
  simulator.service().recorder().onReplay = [&](const engine::Replay& r, const tournament_local::MatchResult&) {
    real = r;
  };
  if (!simulator.PlayMatch().finished || !real) {
    std::fprintf(stderr, "make_replay_corpus: the match could not be recorded\n");
    return 1;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  int written = 0;
  for (const crafted::Crafted& c : crafted::CraftedReplays(*real)) {
    std::ofstream out(folder / (c.name + ".tsreplay"), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
    if (!out) {
      std::fprintf(stderr, "make_replay_corpus: cannot write into %s\n", folder.string().c_str());
      return 1;
    }
    ++written;
  }
  std::printf("%d crafted replays in %s\n", written, folder.string().c_str());
  return 0;
}
