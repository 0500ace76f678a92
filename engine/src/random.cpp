/*
 * Parses seeds from text and produces numbers with the PCG32 generator: Next32 advances a 64-bit
 * state and scrambles the old one, and Value and both Range overloads take at most one such draw.
 */
#include "engine/random.h"

#include <charconv>
#include <cmath>

namespace engine {

std::optional<uint64_t> ParseSeed(std::string_view text) {
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  uint64_t value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (text.empty() || ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

void Random::Seed(uint64_t seed, uint64_t stream) {
  seed_ = seed;
  state_ = 0;
  // Forced odd, which the generator needs for its full period.
  inc_ = (stream << 1u) | 1u;
  Next32();
  state_ += seed;
  Next32();
}

uint32_t Random::Next32() {
  const uint64_t old = state_;
  state_ = old * 6364136223846793005ULL + inc_;
  const auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  const auto rot = static_cast<uint32_t>(old >> 59u);
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

float Random::Value() { return static_cast<float>(Next32() >> 8) * (1.0f / 16777216.0f); }

float Random::Range(float min, float max) {
  if (!(max > min)) return min;
  // Inclusive on both ends, as cosmetic ranges are usually read.
  const float v = static_cast<float>(Next32() >> 8) * (1.0f / 16777215.0f);
  return min + v * (max - min);
}

int Random::Range(int min, int max) {
  if (max <= min) return min;
  // The span is taken in 64 bits, so INT_MIN to INT_MAX cannot overflow. max is exclusive: for
  // Range(0, 10) a draw of 0x80000000 gives 5, the largest draw 9.
  const auto span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
  return static_cast<int>(min + static_cast<int64_t>((static_cast<uint64_t>(Next32()) * span) >> 32));
}

}  // namespace engine
