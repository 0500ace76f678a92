#pragma once
// How the local tournament service is set up: tournament seed, failure injection, latency and the
// file of its store. Read from the command line, then the environment:
//
//   --tournament-seed N        TARGETSHOT_TOURNAMENT_SEED       every tournament draws seed N (decimal or 0x hex)
//   --tournament-fail-rate R   TARGETSHOT_TOURNAMENT_FAIL_RATE  each request fails with probability R (0..1)
//   --tournament-fail-next N   TARGETSHOT_TOURNAMENT_FAIL_NEXT  the next N requests fail
//   --tournament-latency S     TARGETSHOT_TOURNAMENT_LATENCY    notifications wait at least S seconds of real time
//   --tournament-store PATH    TARGETSHOT_TOURNAMENT_STORE      the service's SQLite file
//   --tournament-rotation H    TARGETSHOT_TOURNAMENT_ROTATION   the lobby's tournaments get new seeds every H hours
//   --tournament-rotate        TARGETSHOT_TOURNAMENT_ROTATE     new seeds now (a switch; the variable wants 1)
//
// Flags take "--flag value" or "--flag=value"; the last one wins and flags beat the environment.
// The game refuses a command line whose flag value does not parse (ServiceOptions::Accepts); here
// such a value, like a bad environment value, is logged as a warning and ignored. "Requests" are
// those with a failure notification: score submission, progression read and write.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

#include "engine/store.h"

namespace tournament_local {

/// One setting of the service as the command line and the environment name it.
struct ServiceFlag {
  std::string_view name;   // "--tournament-seed"
  std::string_view env;    // "TARGETSHOT_TOURNAMENT_SEED"
  std::string_view wants;  // what a value must be, for messages: "a whole number (decimal or 0x hex)"; empty: a switch
};

struct ServiceOptions {
  /// Fixed seed for every tournament, this run only; without one the lobby's tournaments play the
  /// seeds of the rotation period the clock shows.
  std::optional<uint64_t> seed;
  /// The lobby's tournaments draw new seeds when a period of this many hours begins (periods count
  /// from 1970-01-01 00:00 UTC, so the daily default turns at midnight UTC).
  double rotationHours = 24;
  /// New seeds at start: the current period moves on to its next draw (kept in the store, so the
  /// period keeps these seeds from then on).
  bool rotate = false;
  /// Probability (0..1) that a request fails.
  double failRate = 0;
  /// This many requests fail before the rate applies.
  int failNext = 0;
  /// Extra wait of every notification, s of real time (they always wait at least one frame).
  double latencySeconds = 0;
  /// The service's store; empty keeps it in memory. Named when the player gave it (flag or
  /// environment), so a folder that does not exist is refused rather than created.
  engine::StoreLocation storePath;
  /// Seed of the failure draws, so a flaky run repeats.
  uint64_t failureSeed = 0x7a0b1c;

  /// Flags, then environment, then defaults; the default store is "tournament.sqlite" in the
  /// folder of the game's own store (engine::DefaultStorePath), named when that folder was.
  static ServiceOptions FromCommandLine(int argc, const char* const* argv);

  /// Every flag FromCommandLine reads.
  static std::span<const ServiceFlag> Flags();
  /// True when FromCommandLine would use value for the flag named flagName (false for other names).
  static bool Accepts(std::string_view flagName, std::string_view value);
};

}  // namespace tournament_local
