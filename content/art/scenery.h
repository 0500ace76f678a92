#pragma once
// Procedural scenery sets for the match: ground, the shooting lane, distant hills, trees, rocks,
// fence posts, a berm behind the target line and a sky dome, with each set's light and fog.
// Everything keeps clear of the line of fire: the shooter stands near the origin looking along
// +z, targets stand between z 30 and 110 within |x| < 8, and no prop stands within |x| < 10 of the
// lane before z 118. Colliders are not added (the scene decides what can be hit).
#include <string>
#include <vector>

#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/render.h"
#include "engine/world.h"

namespace content::art {

/// Sets BuildScenery knows: 0 green range at noon, 1 desert at dusk, 2 snowy forest.
inline constexpr int kScenerySets = 3;

/// The light, fog and sky of a set.
struct SceneryLook {
  std::string name;                     // "Meadow", "Desert", "Snow"
  engine::Color skyZenith, skyHorizon;  // sky dome gradient, top and at the horizon
  engine::Color fogColor;               // close to skyHorizon so far hills melt into the sky
  float fogStart = 70, fogEnd = 420;    // world units from the camera (targets at 110 stay ~90 % clear)
  engine::Color ambient;                // ambient light
  engine::Color sunColor;               // directional light colour
  float sunIntensity = 1;
  engine::Vec3 sunEuler{50, -30, 0};  // the light's rotation, Euler degrees (it shines along its +z)
};

/// Handles to a built set.
struct SceneryParts {
  SceneryLook look;
  engine::Ref<engine::GameObject> root;    // the object passed in
  engine::Ref<engine::GameObject> sky;     // "Sky": the dome (radius kSkyRadius around the root), unlit, "_Fog" 0
  engine::Ref<engine::GameObject> ground;  // "Ground"
  engine::Ref<engine::Light> sun;          // on "Sun"
  std::vector<engine::Ref<engine::GameObject>> props;  // trees, rocks, posts, hills, berm
};

/// Radius of the sky dome; cameras need a far plane beyond it.
inline constexpr float kSkyRadius = 460;

/// The look of set (wrapped modulo kScenerySets).
SceneryLook SceneryLookOf(int set);
/// Writes look's ambient light and fog into the world's render settings.
void ApplySceneryLook(engine::World& world, const SceneryLook& look);
/// Builds set (wrapped) under root and applies its look to the world. Deterministic: the props'
/// placement comes from a fixed seed of the set, never from the engine's generator.
SceneryParts BuildScenery(engine::World& world, engine::GameObject& root, int set);

}  // namespace content::art
