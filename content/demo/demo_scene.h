#pragma once
// The demo scene shown until the game's own scenes exist: it exercises the engine headlessly and
// shows every renderer feature in the window (sky behind the world, lit ground and target, fog,
// a weapon seen through its own camera, a camera drawing into a texture, and an interface).
#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/render.h"
#include "engine/world.h"

namespace content {

/// Registers the scene "Demo".
void RegisterDemoScene(engine::World& world);

/// Layers the demo draws on besides the defaults.
inline constexpr int kSkyLayer = 9;

/// Procedural meshes (front faces wind clockwise as seen from the front).
namespace meshes {
/// A rectangle of size around the origin in the plane of right and up, facing -cross(right, up)
/// (so right = +x, up = +y faces -z, towards a camera looking along +z). UVs 0..uvScale.
std::shared_ptr<engine::Mesh> Quad(engine::Vec2 size, engine::Vec3 right = {1, 0, 0}, engine::Vec3 up = {0, 1, 0},
                                   engine::Vec2 uvScale = {1, 1});
/// An axis-aligned box of size around the origin, faces outwards.
std::shared_ptr<engine::Mesh> Box(engine::Vec3 size, engine::Color color = engine::Color::White());
/// A disc facing -z made of rings (outer edge radius, equal widths), vertex colours per ring.
std::shared_ptr<engine::Mesh> RingDisc(float radius, const std::vector<engine::Color>& ringColors, int segments = 48);
/// Repaints a RingDisc's rings (same ring count and segments) in place.
void PaintRings(engine::Mesh& disc, const std::vector<engine::Color>& ringColors, int segments = 48);
}  // namespace meshes

}  // namespace content
