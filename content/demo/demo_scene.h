#pragma once
// A small scene that exercises the engine headlessly until the game's own scenes exist.
#include <string>

#include "engine/world.h"

namespace content {

/// Registers the scene "Demo".
void RegisterDemoScene(engine::World& world);

}  // namespace content
