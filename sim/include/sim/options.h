#pragma once
// What a simulated run plays: the tournament, the bot and how it gets through the boost machine,
// how many matches, and where their reports and replays go. The simulator's command line fills it
// in; the game's bot mode and the benchmarks build one in code.
#include <cstdint>
#include <string>

namespace sim {

enum class BotKind { Steady, Quick, Wild };

/// "steady", "quick" or "wild".
const char* BotName(BotKind bot);

/// How the bot gets through the boost machine that opens every match.
enum class SpinMode {
  /// Watches the reels start and stop by themselves.
  Wait,
  /// Taps the machine's button as soon as it shows (the reels start early) and again a moment
  /// later (they stop sooner); the reels still land on what the tournament drew.
  Tap,
};
/// "wait" or "tap".
const char* SpinName(SpinMode spin);

/// Which of the booster buttons the bot presses once the machine has loaded them.
enum class BoosterUse {
  /// Never presses one.
  None,
  /// Presses every enabled button once, button k before shot k + 1 (a button loaded with None too:
  /// that only dims it).
  All,
  /// For each enabled button loaded with a booster, the bot's own generator (seeded from the engine
  /// seed) decides whether to press it and before which shot; None buttons are left alone.
  Random,
};
/// "none", "all" or "random".
const char* BoosterUseName(BoosterUse use);

struct SimOptions {
  /// The tournament's name, which its replays' headers carry (a server checks it against the
  /// ticket's).
  std::string tournamentName = "Sim Cup";
  /// Every tournament match draws from this seed (the local service's --tournament-seed).
  uint64_t tournamentSeed = 1;
  /// The tournament's "level" game parameter; 10, 11 and 12 select a difficulty, any other value
  /// plays the scene's default range.
  int level = 10;
  /// The tournament sends the cash flag.
  bool cash = false;
  /// Matches played one after another in one run (1..1000000).
  int matches = 1;
  /// Seed of the engine's generator (cosmetic randomness, spawning rigs) for the whole run.
  uint64_t engineSeed;
  BotKind bot = BotKind::Steady;
  SpinMode spin = SpinMode::Wait;
  BoosterUse boosters = BoosterUse::None;
  /// One JSON object per line and match instead of the readable lines.
  bool json = false;
  /// Where each match's replay goes: a file (one match) or a folder (a file per match); empty:
  /// none is written.
  std::string record;

  SimOptions();
};

}  // namespace sim
