#pragma once
// The application shell's scenes and resources: the boot scene "Boot", "MainMenu" (with its
// achievements window), "EmptyRoom", the badge room "AchievesRoom" (progress_room.h), the template
// meta-game's "Load" and "Level", the tutorial template "Moulds/Tutorial", the "Localization",
// "Achievements" and "ProgressionElements" tables and every synthesised clip under "Sound/" and
// "Music/". The match scenes come from RegisterGameScenes (game_scene.h; RegisterAllScenes
// registers both).
//
// Start the game with world.LoadSceneNow("Boot") after registering.
#include <functional>
#include <string>

#include "engine/world.h"

namespace content {

/// The boot scene's name.
inline constexpr const char* kBootScene = "Boot";

struct ShellOptions {
  /// Runs while the boot scene is built, after the saved-values facade exists: the place for the
  /// other objects that must live for the whole run (the progression record with its elements,
  /// content::AddProgressionRecord).
  std::function<void(engine::World&)> addToBoot;
  /// Start synthesising every clip in the background when the boot scene is built (a running
  /// game wants this; tests that never play sound can skip the work).
  bool warmSounds = true;
};

/// A new canvas with the backdrop every shell screen shares: a night sky over a darker range.
engine::GameObject* ShellScenery(engine::World& world, const std::string& canvasName, int sortingOrder = 0);

/// Registers the scenes, the tutorial template, the localisation table and the clips.
void RegisterShellScenes(engine::World& world);
void RegisterShellScenes(engine::World& world, ShellOptions options);

}  // namespace content
