/*
 * Turns the simulator's arguments into a SimCommandLine and holds its help text.
 * ParseSimCommandLine works in two passes: it first picks out --verify with its list of files,
 * which the one-value entries of the table have no place for, then gives the remaining arguments
 * to the shared parser with the table from Specs. Both passes fill the same object. Combinations
 * that make no sense are refused at the end, and the result holds either the options or one error
 * line.
 */
#include "options.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <vector>

#include "cli/command_line.h"
#include "engine/random.h"

namespace sim {
namespace {

// Used for both the message and the check of --matches, so they cannot drift apart.
constexpr int kMaxMatches = 1'000'000;

using engine::ParseSeed;
using Spec = command_line::OptionSpec<SimCommandLine>;

// Reads a signed number within the bounds, or nothing. As min and max are ints themselves, an
// accepted number fits the cast.
std::optional<int> Int(std::string_view text, int min, int max) {
  const auto n = command_line::SignedNumber(text, min, max);
  return n ? std::optional<int>(static_cast<int>(*n)) : std::nullopt;
}

// Built on the first call and kept until exit. Flags ignore their value and return the assignment
// itself, which is true; the others return false to refuse a value.
const std::vector<Spec>& Specs() {
  static const std::vector<Spec> specs = {
      {"--help", "", [](std::string_view, SimCommandLine& o) { return o.help = true; }},
      {"--tournament-seed", "a whole number from 0 to 2^64-1 (decimal or 0x hex)",
       [](std::string_view v, SimCommandLine& o) {
         // Seeds use the whole unsigned 64-bit range, which Int could not hold.
         const auto s = ParseSeed(v);
         if (s) o.tournamentSeed = *s;
         return s.has_value();
       }},
      {"--engine-seed", "a whole number from 0 to 2^64-1 (decimal or 0x hex)",
       [](std::string_view v, SimCommandLine& o) {
         const auto s = ParseSeed(v);
         if (s) o.engineSeed = *s;
         return s.has_value();
       }},
      {"--level", "a whole number (10, 11 and 12 are the difficulties)",
       [](std::string_view v, SimCommandLine& o) {
         // The full 32-bit range is accepted, negative levels included; 10, 11 and 12 are not
         // singled out here.
         const auto n = Int(v, INT32_MIN, INT32_MAX);
         if (n) o.level = *n;
         return n.has_value();
       }},
      {"--cash", "", [](std::string_view, SimCommandLine& o) { return o.cash = true; }},
      {"--matches", "a whole number from 1 to " + std::to_string(kMaxMatches),
       [](std::string_view v, SimCommandLine& o) {
         const auto n = Int(v, 1, kMaxMatches);
         if (n) o.matches = *n;
         return n.has_value();
       }},
      {"--bot", "steady, quick or wild",
       [](std::string_view v, SimCommandLine& o) {
         // The comma expression stores the kind and then returns true. The words come from
         // BotName, while the message above lists them by hand.
         for (BotKind b : {BotKind::Steady, BotKind::Quick, BotKind::Wild})
           if (v == BotName(b)) return o.bot = b, true;
         return false;
       }},
      {"--spin", "wait or tap",
       [](std::string_view v, SimCommandLine& o) {
         for (SpinMode m : {SpinMode::Wait, SpinMode::Tap})
           if (v == SpinName(m)) return o.spin = m, true;
         return false;
       }},
      {"--boosters", "none, all or random",
       [](std::string_view v, SimCommandLine& o) {
         // As with --bot, a use left out of this list cannot be chosen, even if BoosterUseName
         // knows it.
         for (BoosterUse u : {BoosterUse::None, BoosterUse::All, BoosterUse::Random})
           if (v == BoosterUseName(u)) return o.boosters = u, true;
         return false;
       }},
      {"--json", "", [](std::string_view, SimCommandLine& o) { return o.json = true; }},
      {"--record", "a file or a folder for the replays",
       [](std::string_view v, SimCommandLine& o) {
         o.record = std::string(v);
         // An empty path is refused, so an empty record elsewhere can mean that nothing is
         // recorded.
         return !v.empty();
       }},
  };
  return specs;
}

}  // namespace

// With "--bot wild --verify a b --json", a and b go to o.verify and the table gets "--bot wild
// --json".
SimParse ParseSimCommandLine(std::span<const std::string_view> args) {
  SimCommandLine o;
  // --verify takes every file after it up to the next option; the table takes the rest.
  std::vector<std::string_view> rest;
  // Remembers that --verify was typed, since an empty file list alone cannot tell a missing list
  // from a missing option.
  bool verify = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // Only these two spellings match; something like "--verifyx" goes on to the table with the
    // rest.
    if (arg == "--verify" || arg.starts_with("--verify=")) {
      verify = true;
      // "--verify=" is 9 characters with the '=' at index 8, so "--verify=a.tsreplay" yields
      // "a.tsreplay". This form can also name a file that starts with "--", which would end the
      // list below. A bare "--verify=" adds nothing by itself.
      if (arg.size() > 9 && arg[8] == '=') o.verify.emplace_back(arg.substr(9));
      while (i + 1 < args.size() && !args[i + 1].starts_with("--")) o.verify.emplace_back(args[++i]);
      // The inner loop has already moved i to the last file taken, so the outer loop goes on with
      // the next option. A second --verify adds to the same list.
      continue;
    }
    rest.push_back(arg);
  }
  // The table fills the same o that already holds the files, so the checks below see both passes
  // together.
  if (std::string error = command_line::Parse<SimCommandLine>("targetshot-sim", Specs(), rest, o,
                                                              [](const SimCommandLine& x) { return x.help; });
      !error.empty())
    return SimParse{std::nullopt, std::move(error)};
  // --help wins over a missing file list, so the help can still be shown.
  if (verify && o.verify.empty() && !o.help)
    return SimParse{std::nullopt, "targetshot-sim: --verify needs one or more replay files"};
  // Verifying plays existing replays and starts no new match, so there would be nothing to record.
  if (!o.verify.empty() && !o.record.empty())
    return SimParse{std::nullopt, "targetshot-sim: --verify plays replays; it cannot be used with --record"};
  return SimParse{std::move(o), {}};
}

// args lives only for this call; the file names and the record path are copied into strings, so
// the result does not depend on it.
SimParse ParseSimCommandLine(int argc, const char* const* argv) {
  const std::vector<std::string_view> args = command_line::Arguments(argc, argv);
  return ParseSimCommandLine(args);
}

// The pieces join into one string with no breaks of their own, so every line needs its \n.
// Defaults and option words are typed by hand and must follow the table and SimCommandLine.
std::string SimUsageText() {
  return "usage: targetshot-sim [options]\n"
         "Plays whole matches through the real scenes with a bot on the pointer: boot, menu, tutorial,\n"
         "the local tournament lobby, the boost machine, the match, the finish window and back to the\n"
         "lobby.\n"
         "  --bot steady|quick|wild  steady aims at the centre allowing for the wind; quick fires soon\n"
         "                           after aiming starts; wild drags at random (default steady)\n"
         "  --spin wait|tap          wait: the boost machine's reels start and stop by themselves; tap:\n"
         "                           the bot taps the machine's button to start them early and again to\n"
         "                           stop them sooner (default wait; the boosters won are the same)\n"
         "  --boosters none|all|random\n"
         "                           none: no booster button is pressed; all: every enabled button once,\n"
         "                           the first before shot 1, the second before shot 2, the third before\n"
         "                           shot 3 (one loaded with None too, which only dims it); random: for\n"
         "                           each loaded button the bot decides, from the engine seed, whether\n"
         "                           and before which shot to press it (default none)\n"
         "  --level L                the tournament's \"level\" (10, 11, 12, or any other whole number)\n"
         "  --cash                   the tournament sends the cash flag\n"
         "  --matches N              matches in a row (default 1)\n"
         "  --tournament-seed S      the tournament's seed (default 1; decimal or 0x hex)\n"
         "  --engine-seed E          the engine generator's seed (default the engine's own)\n"
         "  --json                   one JSON object per line and match\n"
         "  --record PATH            write each match's replay: to the file PATH (one match), or into\n"
         "                           the folder PATH as <tournament seed>-<match>.tsreplay\n"
         "  --verify FILE...         play the replay files headless instead and print, for each, the\n"
         "                           recorded score, the replayed score and \"verified\" or the first\n"
         "                           frame where the match departs from the record; exit status 0 only\n"
         "                           when every file verified\n"
         "  --help, -h               this text\n"
         "The same arguments give the same output. A bad option stops with exit status 2.\n";
}

}  // namespace sim
