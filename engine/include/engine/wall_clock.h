#pragma once
// The calendar clock, for the few things that record when they happened (never for anything that
// shapes a match). A world service: world.service<WallClock>(). Tests and replays set a source.
#include <cstdint>
#include <functional>

namespace engine {

class WallClock {
 public:
  /// Whole seconds since 1970-01-01 00:00 UTC; null reads the system clock.
  std::function<int64_t()> source;

  int64_t UnixSeconds() const;
};

}  // namespace engine
