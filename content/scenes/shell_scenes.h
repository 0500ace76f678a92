#pragma once
// The application shell's scenes and resources: the boot scene "Boot", "MainMenu", "EmptyRoom",
// the template meta-game's "Load" and "Level", the tutorial template "Moulds/Tutorial", the
// "Localization" table and every synthesised clip under "Sound/" and "Music/". The match scenes
// come from RegisterGameScenes (game_scene.h; RegisterAllScenes registers both). Until the
// progression room is built, "AchievesRoom" is a room that says it is coming soon and leads back
// to the tournament lobby; a real scene registered under that name, before or after, takes its
// place.
//
// Start the game with world.LoadSceneNow("Boot") after registering.
#include <functional>

#include "engine/world.h"

namespace content {

/// The boot scene's name.
inline constexpr const char* kBootScene = "Boot";

struct ShellOptions {
  /// Runs while the boot scene is built, after the saved-values facade exists: the place for the
  /// other objects that must live for the whole run (the progression record with its elements).
  std::function<void(engine::World&)> addToBoot;
  /// Start synthesising every clip in the background when the boot scene is built (a running
  /// game wants this; tests that never play sound can skip the work).
  bool warmSounds = true;
};

/// Registers the scenes, the tutorial template, the localisation table and the clips.
void RegisterShellScenes(engine::World& world);
void RegisterShellScenes(engine::World& world, ShellOptions options);

}  // namespace content
