#pragma once
// The targetshot-sim command line. Every option is checked before anything starts: an unknown
// option or a bad value gives one line "targetshot-sim: ..." and exit status 2, the way targetshot
// itself answers.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sim/options.h"

namespace sim {

struct SimCommandLine : SimOptions {
  bool help = false;
  /// Replay files to play headless and check instead of playing matches.
  std::vector<std::string> verify;
};

struct SimParse {
  std::optional<SimCommandLine> options;
  /// The one line to print when options is empty.
  std::string error;
};

/// The arguments after the program name; "--name value" and "--name=value" both work, the last of
/// a repeated option wins.
SimParse ParseSimCommandLine(std::span<const std::string_view> args);
SimParse ParseSimCommandLine(int argc, const char* const* argv);

std::string SimUsageText();

}  // namespace sim
