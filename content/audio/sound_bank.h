#pragma once
// The game's sounds and music, synthesised in code the first time each is loaded and shared by
// every world of the process. Resource paths:
//
//   Music/LoadTheme      lobby loop (the tournament lobby's track, also the empty room's)
//   Music/MenuTheme      main menu loop
//   Music/GameTheme      match loop
//   Sound/Click          interface button release
//   Sound/Tick           score counter step, tutorial page dot
//   Sound/Shot           rifle shot
//   Sound/BulletFly      projectile flight (slow-motion whoosh)
//   Sound/Hit            projectile strikes a ring target
//   Sound/Bullseye       a hit in the centre ring
//   Sound/Miss           projectile lands in the ground
//   Sound/Reload         bolt pulled back and pushed home
//   Sound/Zoom           sight raised to the eye
//   Sound/ReelSpin       boost machine reels turning (loopable)
//   Sound/ReelStop       one reel stops
//   Sound/BoostWin       a booster awarded
//   Sound/Warning        match clock warning beep
//   Sound/TimeUp         match clock ran out
//   Sound/LevelComplete  match finished with all shots
//   Sound/Collect        achievement or badge collected
//   Sound/Swoosh         a window opens
//   Sound/Wind           ambience: a gust
//   Sound/Birds          ambience: birds far away
#include <memory>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/world.h"

namespace content {

/// Every clip path above, music first.
const std::vector<std::string>& SoundPaths();
/// Synthesises the clip at path (cached for the process); null for an unknown path.
std::shared_ptr<engine::AudioClip> SynthesiseClip(const std::string& path);
/// Registers every clip as an AudioClip resource of the world, built on its first load.
void RegisterSounds(engine::World& world);
/// Starts synthesising every clip on a background thread (once per process), so the first frame
/// does not wait for it and no later scene does either; a load meanwhile waits its turn behind
/// the clip being made (the whole bank takes well under a second). Synthesis touches no world, so
/// it is safe off the main loop.
void WarmSounds();

}  // namespace content
