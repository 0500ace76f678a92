/*
 * Maps each bot, spin and booster setting to a fixed lower-case word, and starts a new option set
 * on the engine generator's default seed.
 */
#include "sim/options.h"

#include "engine/random.h"

namespace sim {

const char* BotName(BotKind bot) {
  switch (bot) {
    case BotKind::Steady: return "steady";
    case BotKind::Quick: return "quick";
    case BotKind::Wild: return "wild";
  }
  // Reached only when the value matches no enumerator, such as a cast integer; it then reads as
  // Steady.
  return "steady";
}

const char* SpinName(SpinMode spin) { return spin == SpinMode::Tap ? "tap" : "wait"; }

const char* BoosterUseName(BoosterUse use) {
  switch (use) {
    case BoosterUse::None: return "none";
    case BoosterUse::All: return "all";
    case BoosterUse::Random: return "random";
  }
  return "none";
}

SimOptions::SimOptions() : engineSeed(engine::Random::kDefaultSeed) {}

}  // namespace sim
