#include "tournament/tournament_client.h"

#include <charconv>

namespace tournament {

std::optional<int32_t> ParseDecimalInt32(std::string_view text) {
  // from_chars takes a minus but no plus; a plus alone or before another sign is not a number.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value, 10);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

std::optional<int32_t> LevelOf(const MatchInfo& info) {
  const auto it = info.gameParameters.find("level");
  if (it == info.gameParameters.end()) return std::nullopt;
  return ParseDecimalInt32(it->second);
}

}  // namespace tournament
