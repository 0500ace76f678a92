/*
 * Forwards vibration requests to the current world's haptics service.
 */
#include "audio/vibration.h"

#include "engine/haptics.h"
#include "engine/world.h"

namespace {

// Looked up anew for each call, so no pointer is kept that could outlive the world it came from.
engine::Haptics* Device() {
  engine::World* world = engine::World::Current();
  return world ? &world->service<engine::Haptics>() : nullptr;
}

}  // namespace

void Vibration::Vibrate(int64_t milliseconds) {
  if (engine::Haptics* haptics = Device()) haptics->Vibrate(milliseconds);
}

void Vibration::Vibrate(const std::vector<int64_t>& pattern, int repeat) {
  if (engine::Haptics* haptics = Device()) haptics->Vibrate(pattern, repeat);
}

void Vibration::Cancel() {
  if (engine::Haptics* haptics = Device()) haptics->Cancel();
}
