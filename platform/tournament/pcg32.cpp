#include "tournament_local/pcg32.h"

#include <cmath>

namespace tournament_local {

void Pcg32::Seed(uint64_t seed, uint64_t stream) {
  state_ = 0;
  inc_ = (stream << 1u) | 1u;
  Next32();
  state_ += seed;
  Next32();
}

uint32_t Pcg32::Next32() {
  const uint64_t old = state_;
  state_ = old * 6364136223846793005ULL + inc_;
  const auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  const auto rot = static_cast<uint32_t>(old >> 59u);
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

float Pcg32::NextUnit() { return static_cast<float>(Next32() >> 8) * 0x1p-24f; }

float Pcg32::FloatInRange(float v, float min, float max) { return min + v * (max - min); }

int Pcg32::IntInRange(float v, int min, int max) {
  // In double the product is exact (24-bit v times a 33-bit span), so floor never rounds up to the
  // excluded end; the span is formed in 64 bits so wide ranges do not overflow.
  const auto span = static_cast<int64_t>(max) - static_cast<int64_t>(min);
  return static_cast<int>(static_cast<int64_t>(min) +
                          static_cast<int64_t>(std::floor(static_cast<double>(v) * static_cast<double>(span))));
}

}  // namespace tournament_local
