#include "tournament_local/pcg32.h"

#include <cmath>

namespace tournament_local {

float Pcg32::FloatInRange(float v, float min, float max) { return min + v * (max - min); }

int Pcg32::IntInRange(float v, int min, int max) {
  // In double the product is exact (24-bit v times a 33-bit span), so floor never rounds up to the
  // excluded end; the span is formed in 64 bits so wide ranges do not overflow.
  const auto span = static_cast<int64_t>(max) - static_cast<int64_t>(min);
  return static_cast<int>(static_cast<int64_t>(min) +
                          static_cast<int64_t>(std::floor(static_cast<double>(v) * static_cast<double>(span))));
}

}  // namespace tournament_local
