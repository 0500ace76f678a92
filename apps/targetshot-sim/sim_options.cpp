/*
 * Turns the simulator's arguments into a SimOptions value or one error line. A table pairs each
 * option's name with the text for its value and a function that checks the value and stores it.
 * The parser walks the arguments once, finds each name in the table, picks its value from the same
 * or the next argument and calls that function. The first failure ends the walk, and options
 * stored before it are dropped with the result.
 */
#include "sim_options.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <vector>

#include "engine/random.h"

namespace sim {
namespace {

constexpr const char* kProgram = "targetshot-sim: ";
constexpr int kMaxMatches = 1'000'000;

// Decimal or 0x hex over the whole 64-bit range, as the game's own seeds are written.
std::optional<uint64_t> Seed(std::string_view text) {
  // A bare "0x" is too short to count as hex: it is read as decimal, stops at the x and is refused
  // below.
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  uint64_t value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // The end pointer check refuses trailing text such as "12abc". A minus sign or a number above
  // 2^64-1 comes back as an error from from_chars.
  if (text.empty() || ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<int> Int(std::string_view text, int min, int max) {
  int value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() || value < min || value > max)
    return std::nullopt;
  return value;
}

struct Spec {
  std::string name;
  // Also the ending of the error lines for a missing or bad value, so it must read well after
  // "wants".
  std::string wants;  // empty: a switch
  std::function<bool(std::string_view, SimOptions&)> apply;
};

const std::vector<Spec>& Specs() {
  // Built once on first use; the parser compares iterators from separate Specs() calls, which
  // works only because each call returns this same vector.
  static const std::vector<Spec> specs = {
      {"--help", "", [](std::string_view, SimOptions& o) { return o.help = true; }},
      {"--tournament-seed", "a whole number from 0 to 2^64-1 (decimal or 0x hex)",
       [](std::string_view v, SimOptions& o) {
         const auto s = Seed(v);
         if (s) o.tournamentSeed = *s;
         return s.has_value();
       }},
      {"--engine-seed", "a whole number from 0 to 2^64-1 (decimal or 0x hex)",
       [](std::string_view v, SimOptions& o) {
         const auto s = Seed(v);
         if (s) o.engineSeed = *s;
         return s.has_value();
       }},
      {"--level", "a whole number (10, 11 and 12 are the difficulties)",
       [](std::string_view v, SimOptions& o) {
         const auto n = Int(v, INT32_MIN, INT32_MAX);
         if (n) o.level = *n;
         return n.has_value();
       }},
      {"--cash", "", [](std::string_view, SimOptions& o) { return o.cash = true; }},
      {"--matches", "a whole number from 1 to " + std::to_string(kMaxMatches),
       [](std::string_view v, SimOptions& o) {
         const auto n = Int(v, 1, kMaxMatches);
         if (n) o.matches = *n;
         return n.has_value();
       }},
      {"--bot", "steady, quick or wild",
       [](std::string_view v, SimOptions& o) {
         // Matching through BotName is exact, so "Steady" is refused. A new kind must be added to
         // this list as well as to BotName.
         for (BotKind b : {BotKind::Steady, BotKind::Quick, BotKind::Wild})
           if (v == BotName(b)) return o.bot = b, true;
         return false;
       }},
      {"--json", "", [](std::string_view, SimOptions& o) { return o.json = true; }},
  };
  return specs;
}

}  // namespace

const char* BotName(BotKind bot) {
  switch (bot) {
    case BotKind::Steady: return "steady";
    case BotKind::Quick: return "quick";
    case BotKind::Wild: return "wild";
  }
  return "steady";
}

SimOptions::SimOptions() : engineSeed(engine::Random::kDefaultSeed) {}

SimParse ParseSimCommandLine(std::span<const std::string_view> args) {
  SimOptions o;
  auto fail = [](std::string line) { return SimParse{std::nullopt, kProgram + std::move(line)}; };
  for (size_t i = 0; i < args.size(); ++i) {
    // Must come before the length check, which would refuse the two characters of "-h".
    const std::string_view arg = args[i] == "-h" ? std::string_view("--help") : args[i];
    if (arg.size() < 3 || arg.substr(0, 2) != "--")
      return fail("unexpected argument '" + std::string(arg) + "'; options start with --, see --help");
    const size_t equals = arg.find('=');
    // Without an equals sign the whole argument is the name; "--level=5" splits into "--level" and
    // "5".
    const std::string_view name = arg.substr(0, equals);
    const auto spec = std::find_if(Specs().begin(), Specs().end(), [&](const Spec& s) { return s.name == name; });
    if (spec == Specs().end()) return fail("unknown option '" + std::string(name) + "'; see --help");
    std::string_view value;
    if (spec->wants.empty()) {
      if (equals != std::string_view::npos)
        return fail(spec->name + " takes no value, not '" + std::string(arg) + "'");
    } else if (equals != std::string_view::npos) {
      // May be empty, as in "--level=", which the option's own check then refuses.
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size() && args[i + 1].substr(0, 2) != "--") {
      // Stepping i keeps the value from being read as an option next. One leading dash is allowed,
      // so "--level -3" works.
      value = args[++i];
    } else {
      return fail(spec->name + " needs a value: " + spec->wants);
    }
    if (!spec->apply(value, o)) return fail(spec->name + " wants " + spec->wants + ", not '" + std::string(value) + "'");
    // Arguments after --help are not looked at, but an error before it still wins.
    if (o.help) break;
  }
  return SimParse{std::move(o), {}};
}

SimParse ParseSimCommandLine(int argc, const char* const* argv) {
  std::vector<std::string_view> args;
  // Starts at 1 to skip the program name. A null entry becomes an empty argument, and a null argv
  // gives no arguments, hence the defaults.
  for (int i = 1; argv && i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
  return ParseSimCommandLine(args);
}

// Names and defaults are written out by hand, so a change to the table or to the defaults must be
// repeated here.
std::string SimUsageText() {
  return "usage: targetshot-sim [options]\n"
         "Plays whole matches through the real scenes with a bot on the pointer: boot, menu, tutorial,\n"
         "the local tournament lobby, the match, the finish window and back to the lobby.\n"
         "  --bot steady|quick|wild  steady aims at the centre allowing for the wind; quick fires soon\n"
         "                           after aiming starts; wild drags at random (default steady)\n"
         "  --level L                the tournament's \"level\" (10, 11, 12, or any other whole number)\n"
         "  --cash                   the tournament sends the cash flag\n"
         "  --matches N              matches in a row (default 1)\n"
         "  --tournament-seed S      the tournament's seed (default 1; decimal or 0x hex)\n"
         "  --engine-seed E          the engine generator's seed (default the engine's own)\n"
         "  --json                   one JSON object per line and match\n"
         "  --help, -h               this text\n"
         "The same arguments give the same output. A bad option stops with exit status 2.\n";
}

}  // namespace sim
