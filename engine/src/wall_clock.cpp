/*
 * Gives the current time in whole seconds, from an installed source or the system clock.
 */
#include "engine/wall_clock.h"

#include <chrono>

namespace engine {

int64_t WallClock::UnixSeconds() const {
  if (source) return source();
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace engine
