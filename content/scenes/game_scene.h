#pragma once
// The match scene "Game" and the preview scene "Range".
//
// "Game": three scenery sets (the referee draws one), the shooter with its cameras, rifles and
// red dots, the level with its four rigs, the game controller, the referee with its display and
// windows, the customisation window and its room, the boost machine with the booster buttons, the
// sound manager, the audio façade and the ambience. The boost machine opens every match and starts it when its reels have settled.
//
// "Range": every rig at the distances of levels 10, 11 and 12 under a still camera; no match.
#include "engine/world.h"
#include "scenes/shell_scenes.h"

namespace content {

/// Registers "Game" and "Range".
void RegisterGameScenes(engine::World& world);
/// The whole game's content: the match scenes first, then the shell's scenes and resources
/// (RegisterShellScenes). The application, the simulator and the tests all register through this.
void RegisterAllScenes(engine::World& world, ShellOptions options = {});

/// World position of the shooter's eye.
inline constexpr float kEyeHeight = 1.6f;

}  // namespace content
