#pragma once
// The command-line rules every targetshot program follows: options start with "--", take their
// value as "--name value" or "--name=value" (the last repeat wins), a value given by a space may
// not start with "--" (that is the next option), and any mistake stops the program with one line
// "<program>: ..." that names the option and says what it wants. Each program lists its options
// as a table of OptionSpec.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/compat.h"

namespace command_line {

/// A whole number in [min, max], checked before the caller narrows it to its own type.
inline std::optional<uint64_t> WholeNumber(std::string_view text, uint64_t min, uint64_t max) {
  uint64_t value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() || value < min || value > max)
    return std::nullopt;
  return value;
}

/// A signed whole number in [min, max].
inline std::optional<int64_t> SignedNumber(std::string_view text, int64_t min, int64_t max) {
  int64_t value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() || value < min || value > max)
    return std::nullopt;
  return value;
}

/// A finite decimal number above 0 and at most max ("2.5", "10", "1e2").
inline std::optional<double> PositiveNumber(std::string_view text, double max) {
  double value = 0;
  const auto [ptr, ec] = engine::FromChars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() || !std::isfinite(value) || !(value > 0) ||
      value > max)
    return std::nullopt;
  return value;
}

/// "from min to max" for an option's description.
inline std::string Range(const char* what, uint64_t min, uint64_t max) {
  return std::string(what) + " from " + std::to_string(min) + " to " + std::to_string(max);
}

/// One option of a program.
template <class Options>
struct OptionSpec {
  std::string name;   // "--width"
  std::string wants;  // what the value must be, for messages; empty: a switch, which takes no value
  /// Stores the value; false when it does not parse (the options are then not used at all).
  std::function<bool(std::string_view value, Options& options)> apply;
};

/// Edits to turn a into b (insert, delete, replace), for suggesting what a typo meant.
inline size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

/// The arguments after the program name.
inline std::vector<std::string_view> Arguments(int argc, const char* const* argv) {
  std::vector<std::string_view> args;
  for (int i = 1; argv && i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
  return args;
}

/// Parses args into options by the table. Returns the one line to print ("<program>: ..."), or
/// an empty string when every argument was good. "-h" reads as "--help"; parsing stops as soon as
/// stop(options) holds (after --help).
template <class Options>
std::string Parse(std::string_view program, const std::vector<OptionSpec<Options>>& specs,
                  std::span<const std::string_view> args, Options& options,
                  const std::function<bool(const Options&)>& stop) {
  const std::string prefix = std::string(program) + ": ";
  auto unknown = [&](std::string_view name) {
    std::string line = prefix + "unknown option '" + std::string(name) + "'";
    const OptionSpec<Options>* closest = nullptr;
    size_t best = 3;  // more edits than this is a different word, not a typo
    for (const auto& spec : specs)
      if (const size_t d = EditDistance(name, spec.name); d < best) best = d, closest = &spec;
    if (closest) line += " (did you mean " + closest->name + "?)";
    return line + "; see --help";
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i] == "-h" ? std::string_view("--help") : args[i];
    if (arg.size() < 3 || arg.substr(0, 2) != "--") {
      if (!arg.empty() && arg[0] == '-') return unknown(arg);
      return prefix + "unexpected argument '" + std::string(arg) + "'; options start with --, see --help";
    }
    const size_t equals = arg.find('=');
    const std::string_view name = arg.substr(0, equals);
    const auto spec = std::find_if(specs.begin(), specs.end(), [&](const auto& s) { return s.name == name; });
    if (spec == specs.end()) return unknown(name);

    std::string_view value;
    if (spec->wants.empty()) {
      if (equals != std::string_view::npos)
        return prefix + spec->name + " takes no value, not '" + std::string(arg) + "'";
    } else if (equals != std::string_view::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size() && args[i + 1].substr(0, 2) != "--") {
      value = args[++i];
    } else {
      return prefix + spec->name + " needs a value: " + spec->wants;
    }
    if (!spec->apply(value, options))
      return prefix + spec->name + " wants " + spec->wants + ", not '" + std::string(value) + "'";
    if (stop && stop(options)) break;
  }
  return {};
}

}  // namespace command_line
