#pragma once
// A window that pops open and closes, with a pressable close button, and a pulsing badge above it.
#include "engine/world.h"

namespace content {

/// Builds the window, the badge and a small director into the scene being built: the window pops
/// open at once, closes after four seconds (or when its button is clicked) and opens again 1.5 s
/// after it has hidden.
void AddTweenDemo(engine::World& world);

}  // namespace content
