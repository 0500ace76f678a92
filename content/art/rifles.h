#pragma once
// Procedural rifles for the shooter's weapon templates. Each style is a distinct silhouette built
// from simple meshes under the given root; the scene adds the game's weapon component and points
// its muzzle, mount and eye fields at the named children returned here.
//
// Frame (the root's local space): +z forward along the bore, +y up, +x right; one unit is a
// metre. The bore runs along the z axis at x = 0, y = 0; the grip and trigger sit near z = 0, the
// butt behind (z = -0.38 .. -0.5) and the muzzle ahead (z = 0.45 .. 0.83 by style), so every
// rifle is 0.8 to 1.35 units long. The shooter's gun camera sees it from behind, the root placed to the lower
// right of the view.
#include <string>
#include <vector>

#include "engine/game_object.h"
#include "engine/ref.h"
#include "engine/render.h"
#include "engine/world.h"

namespace content::art {

/// Styles BuildRifle knows: 0 bolt-action hunter, 1 precision sniper (long barrel, bipod),
/// 2 carbine, 3 heavy anti-materiel (muzzle brake), 4 classic wooden, 5 futuristic bullpup.
inline constexpr int kRifleStyles = 6;

/// Handles to the parts of one built rifle (all children of the root, checked handles).
struct RifleParts {
  std::string styleName;                   // e.g. "Hunter", for logs and menus
  engine::Ref<engine::GameObject> root;    // the object passed in
  engine::Ref<engine::GameObject> muzzle;  // "Muzzle": the fire position at the barrel's end, facing +z
  engine::Ref<engine::GameObject>
      redDotMount;  // "RedDotMount": top of the receiver; a sight's root goes here, zero local pose
  engine::Ref<engine::GameObject> viewOffset;  // "ViewOffset": eye point on the mount's centre line, behind the sight
  engine::Ref<engine::GameObject> hand;        // "Hand": where the firing hand holds the grip (a marker, no model)
  engine::Ref<engine::GameObject> model;       // "Model": parent of every visual part (the part an animator poses)
  std::vector<engine::Ref<engine::MeshRenderer>> renderers;  // every visual part, in build order
  float length = 0;                                          // butt to muzzle along z (world units)
};

/// Builds rifle style (taken modulo kRifleStyles, negatives wrapped) under root: a "Model" child
/// holding the visual parts (metal parts carry "_Metallic"), and the markers "Muzzle",
/// "RedDotMount", "ViewOffset" and "Hand". Adds no colliders and no game components; sets no layers (the
/// weapon component moves the tree to the weapon layer). Every call makes fresh meshes and
/// materials.
RifleParts BuildRifle(engine::World& world, engine::GameObject& root, int style);

/// The display name of a style ("Hunter", "Sniper", "Carbine", "Anti-Materiel", "Classic",
/// "Pulse"); wrapped like BuildRifle.
std::string RifleStyleName(int style);

}  // namespace content::art
