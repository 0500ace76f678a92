#pragma once
// The engine's random generator (cosmetic randomness, spawning); seedable so runs repeat.
#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

/// A seed as the game's seeds are written on command lines and in stores: decimal, or hex after
/// "0x", over the whole 64-bit range and all of the text; none otherwise.
std::optional<uint64_t> ParseSeed(std::string_view text);

/// PCG32 (64-bit state, 32-bit output). Same seed, same numbers on every build.
class Random {
 public:
  /// The seed of a default-constructed generator: tests and headless runs repeat with it.
  static constexpr uint64_t kDefaultSeed = 0x853c49e6748fea9bULL;

  explicit Random(uint64_t seed = kDefaultSeed, uint64_t stream = 0xda3e39cb94b95bdbULL) { Seed(seed, stream); }
  void Seed(uint64_t seed, uint64_t stream = 0xda3e39cb94b95bdbULL);
  uint64_t seed() const { return seed_; }
  /// Where the stream stands: restoring it continues with the same numbers.
  struct State {
    uint64_t state = 0, inc = 1, seed = 0;
  };
  State state() const { return {state_, inc_, seed_}; }
  void Restore(const State& s) {
    state_ = s.state;
    inc_ = s.inc | 1u;
    seed_ = s.seed;
  }

  uint32_t Next32();
  /// [0, 1) with 24 bits.
  float Value();
  /// [min, max]; min when max <= min.
  float Range(float min, float max);
  /// [min, max); min when max <= min.
  int Range(int min, int max);

 private:
  uint64_t state_ = 0;
  uint64_t inc_ = 1;
  uint64_t seed_ = 0;
};

}  // namespace engine
