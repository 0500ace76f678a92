#pragma once
// Procedural art for ring targets and their rigs: the ring-number atlas the face mesh samples, the
// bullet-hole decal, colour schemes for classic faces, and stands, rails, posts and frames for
// still, sliding, rising and spawning rigs. Stands face the shooter: the target face goes at the
// returned mount, facing -z; the stand's root stands on the ground at y = 0.
#include <memory>
#include <string>
#include <vector>

#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/render.h"
#include "engine/world.h"

namespace content::art {

// ---------------------------------------------------------------- ring faces

/// One ring of a face scheme, entry 0 the centre disc (the order of a target's ring list).
struct RingStyle {
  engine::Color color;      // face colour of the ring
  engine::Color fontColor;  // colour of its number, contrasting with color
  int ring = 1;             // the value it scores and shows
  bool showRing = true;     // whether the number is drawn
};

/// A classic face of rings (5 or 10; other counts are clamped to 1..10, the centre valued
/// rings): from the centre out red, white, blue, black, orange bands (two rings a band on a
/// ten-ring face), each neighbour differing in lightness as well as hue so the bands separate
/// without relying on red against green, numbers white on dark bands and black on light ones.
/// No band is the highlight yellow, so a flashing ring always shows.
std::vector<RingStyle> ClassicRingStyles(int rings);

/// Pixels of the ring-number atlas (square; 1024 unless told).
inline constexpr int kRingAtlasSize = 1024;

/// The atlas the face mesh samples: u 0..0.45 opaque white (the faces use 0..0.3; the margin
/// keeps filtered edges white), u 0.5..1 a 4 x 8 grid of 0.125 x 0.125 cells holding the values
/// 1..32 (value s in column s - 4 (ceil(s / 4) - 1), row ceil(s / 4) from the bottom), drawn as
/// bold white digits with antialiased edges on a transparent background (white at alpha 0, so
/// filtering adds no dark fringe). Digits come from a built-in stroke font: no font file needed.
/// Size is rounded up to a multiple of 8 (at least 64). Bilinear, clamped.
std::shared_ptr<engine::Texture> RingNumberAtlas(int size = kRingAtlasSize);
/// The pixel rectangle (origin bottom-left) of value's cell in an atlas of size pixels; an empty
/// rectangle for values outside 1..32.
engine::Rect RingNumberCell(int size, int value);
/// A material for the face: lit, vertex colours over the atlas (a fresh default atlas when none is
/// given), digits cut out at alpha 0.5 (alphaCutoff), so they draw with the opaque surfaces.
std::shared_ptr<engine::Material> RingFaceMaterial(std::shared_ptr<engine::Texture> atlas = nullptr);

/// The bullet-hole decal: a dark hole with a torn light rim on a transparent size x size texture.
std::shared_ptr<engine::Texture> HoleDecalTexture(int size = 128, uint32_t seed = 7);
/// A square quad of side size centred on the origin in the x-y plane, facing -z (at the shooter),
/// uvs spanning [0, 1].
std::shared_ptr<engine::Mesh> HoleDecalMesh(float size = 0.06f);
/// Unlit, transparent, textured with the decal.
std::shared_ptr<engine::Material> HoleDecalMaterial();

// ---------------------------------------------------------------- stands and rigs

enum class StandStyle { Wooden, Metal };

/// Handles to a built stand or rig prop.
struct StandParts {
  engine::Ref<engine::GameObject> root;    // the object passed in
  engine::Ref<engine::GameObject> mount;   // "TargetMount": where the face's root goes (face centre, facing -z)
  engine::Ref<engine::GameObject> moving;  // "Carriage" / "Post": the part a rig's tween moves (null on still stands)
  float travel = 0;                        // rails: usable length along x; posts: rise height (world units)
};

/// A still stand for a face of faceRadius: a backing board on two uprights (wooden: timber with
/// braced feet; metal: a tubular frame with long feet). The mount stands faceRadius + 0.4 above
/// the ground, 3 cm in front of the board.
StandParts BuildTargetStand(engine::World& world, engine::GameObject& root, StandStyle style, float faceRadius = 1);
/// A rail for a sliding target: a track of length along x on sleepers, end stops, and a carriage
/// ("Carriage", at the track's middle) with a post whose mount holds a face of faceRadius. A rig
/// slides the carriage along x within +-travel/2.
StandParts BuildSlideRail(engine::World& world, engine::GameObject& root, float length = 8, float faceRadius = 1);
/// A rising / sinking post: a pit with a sandbag lip in front and a post ("Post") whose mount
/// holds a face of faceRadius; the post's local y = 0 is the raised pose, -travel the hidden one.
StandParts BuildRisingPost(engine::World& world, engine::GameObject& root, float faceRadius = 1);
/// A drop frame for a spawning rig: two uprights and a cross beam of width, height above the
/// ground, with hooks and two cables; the mount (a face of faceRadius hung on the cables) sits
/// under the beam's centre, its top 0.3 below the beam.
StandParts BuildDropFrame(engine::World& world, engine::GameObject& root, float width = 6, float height = 4.5f,
                          float faceRadius = 1);

}  // namespace content::art
