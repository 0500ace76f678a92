#pragma once
// How the local tournament service is set up: tournament seed, failure injection, latency and the
// file of its store. Read from the command line, then the environment:
//
//   --tournament-seed N        TARGETSHOT_TOURNAMENT_SEED       every tournament draws seed N (decimal or 0x hex)
//   --tournament-fail-rate R   TARGETSHOT_TOURNAMENT_FAIL_RATE  each request fails with probability R (0..1)
//   --tournament-fail-next N   TARGETSHOT_TOURNAMENT_FAIL_NEXT  the next N requests fail
//   --tournament-latency S     TARGETSHOT_TOURNAMENT_LATENCY    notifications wait at least S seconds of real time
//   --tournament-store PATH    TARGETSHOT_TOURNAMENT_STORE      the service's SQLite file
//
// Flags take "--flag value" or "--flag=value"; the last one wins, flags beat the environment, and a
// value that does not parse is logged as a warning and ignored. "Requests" are those with a failure
// notification: score submission, progression read and write.
#include <cstdint>
#include <filesystem>
#include <optional>

namespace tournament_local {

struct ServiceOptions {
  /// Fixed seed for every tournament; without one each tournament gets a fresh seed per run.
  std::optional<uint64_t> seed;
  /// Probability (0..1) that a request fails.
  double failRate = 0;
  /// This many requests fail before the rate applies.
  int failNext = 0;
  /// Extra wait of every notification, s of real time (they always wait at least one frame).
  double latencySeconds = 0;
  /// The service's store; empty keeps it in memory.
  std::filesystem::path storePath;
  /// Seed of the failure draws, so a flaky run repeats.
  uint64_t failureSeed = 0x7a0b1c;

  /// Flags, then environment, then defaults; the default store is "tournament.sqlite" in the
  /// folder of the game's own store (engine::DefaultStorePath).
  static ServiceOptions FromCommandLine(int argc, const char* const* argv);
};

}  // namespace tournament_local
