#pragma once
// The tournament's random stream: O'Neill's pcg32 (64-bit state, XSH-RR output). Every entrant of
// a tournament seeds it with the tournament's seed, so they all draw the same numbers. The
// generator is the engine's (the same pcg32); what this adds is the fixed stream and the range
// formulas every client of the service must share.
#include <cstdint>

#include "engine/random.h"

namespace tournament_local {

class Pcg32 {
 public:
  /// The stream every tournament uses (inc = (54 << 1) | 1).
  static constexpr uint64_t kStream = 54;

  explicit Pcg32(uint64_t seed = 0, uint64_t stream = kStream) : generator_(seed, stream) {}
  /// The reference seeding: state = 0; step; state += seed; step.
  void Seed(uint64_t seed, uint64_t stream = kStream) { generator_.Seed(seed, stream); }

  uint32_t Next32() { return generator_.Next32(); }
  /// (Next32() >> 8) x 2^-24: uniform in [0, 1) with 24 bits.
  float NextUnit() { return generator_.Value(); }
  /// FloatInRange of the next unit value.
  float Range(float min, float max) { return FloatInRange(NextUnit(), min, max); }
  /// IntInRange of the next unit value.
  int Range(int min, int max) { return IntInRange(NextUnit(), min, max); }

  /// min + v x (max - min), in 32-bit floats.
  static float FloatInRange(float v, float min, float max);
  /// min + floor(v x (max - min)): in [min, max) when max > min, min when they are equal; for
  /// max < min the formula is applied as it stands (a value in (max, min]).
  static int IntInRange(float v, int min, int max);

 private:
  engine::Random generator_;
};

}  // namespace tournament_local
