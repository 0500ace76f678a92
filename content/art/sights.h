#pragma once
// Procedural red-dot sights for the shooter's sight templates: a body, the lens that shows the
// magnified picture, a reticle surface ("lensMast") just in front of it, and the eye point. The
// scene adds the game's sight component and points its fields at the parts returned here.
//
// Frame (the sight root's local space, placed at a rifle's "RedDotMount" with zero local pose):
// +z forward, +y up; the root sits on the mount's top surface. The optical axis runs along z at
// x = 0, y = lensHeight.
//
// Lens orientation: the lens mesh lies in its local x-z plane, facing its local +y, with uvs
// u = 0.5 + x / width and v = 0.5 + z / height spanning [0, 1]. The "Lens" object is turned by
// Euler (-90, 0, 0): local +z becomes the sight's up (+y), local +x stays right and local +y (the
// face) points back along -z, at the eye. So uv (0, 0) is the lower-left of the lens as the
// shooter sees it, as the lens window expects ("up" = local +z).
#include <memory>
#include <string>

#include "engine/game_object.h"
#include "engine/ref.h"
#include "engine/render.h"
#include "engine/world.h"

namespace content::art {

/// Styles BuildSight knows: 0 tube red dot, 1 open reflex (wide window, hood), 2 compact reflex.
inline constexpr int kSightStyles = 3;

enum class ReticleStyle { Dot, Cross, CircleDot };

/// Handles to the parts of one built sight.
struct SightParts {
  std::string styleName;                       // e.g. "Tube", for logs and menus
  engine::Ref<engine::GameObject> root;        // the object passed in
  engine::Ref<engine::GameObject> body;        // "Body": housing and mount parts
  engine::Ref<engine::MeshRenderer> lens;      // on "Lens": x-z plane mesh, uvs in [0, 1], material shows the view
  engine::Ref<engine::MeshRenderer> lensMast;  // on "LensMast": reticle overlay 1 mm in front of the lens, transparent
  engine::Ref<engine::GameObject>
      viewPosition;          // "ViewPosition": the lens centre (0, lensHeight, 0) in the root's space
  float lensHeight = 0;      // optical axis above the root (world units)
  engine::Vec2 lensSize{0};  // lens width (x) and height (z before the turn), world units
};

/// Builds sight style (wrapped modulo kSightStyles) under root. The lens material is unlit,
/// opaque, white, with no texture (the sight component assigns the main camera's picture); the
/// lens mast material is unlit and transparent, textured with a reticle of the style's kind and
/// tint. Adds no colliders, no game components, no layers.
SightParts BuildSight(engine::World& world, engine::GameObject& root, int style);

/// The display name of a style ("Tube", "Reflex", "Compact"); wrapped like BuildSight.
std::string SightStyleName(int style);

/// A reticle on a transparent texture size pixels wide and size / aspect high (aspect = the lens's
/// width / height, so the mark stays round on a wide lens): a bright centre (dot, cross or circle
/// and dot in tint, white-hot in the middle) with a dark outline, so it reads on both sky and
/// ground; the rest clear. Alpha-blended, bilinear.
std::shared_ptr<engine::Texture> ReticleTexture(int size, ReticleStyle style, engine::Color tint = {1, 0.15f, 0.1f, 1},
                                                float aspect = 1);

}  // namespace content::art
