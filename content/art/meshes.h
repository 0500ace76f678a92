#pragma once
// Shape primitives for procedural art: a builder that gathers boxes, bevelled bars, cylinders,
// tubes, cones, discs, spheres, lathed profiles and extruded outlines into one mesh, plus the
// few material and object helpers every art builder uses. Units are world units (metres);
// front faces wind clockwise as seen from the front, as the engine expects.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/render.h"
#include "engine/world.h"

namespace content::art {

/// A style or set number folded into 0..count-1, negative numbers included.
inline int WrapIndex(int value, int count) { return ((value % count) + count) % count; }

/// Accumulates primitives into one mesh. Every primitive is placed by the current placement
/// (SetPlacement) and painted with the current vertex colour (SetColor). Normals are written per
/// vertex: flat for boxes, caps and extrusions, smooth around round sides.
class MeshBuilder {
 public:
  /// Vertex colour of the primitives that follow (default white).
  MeshBuilder& SetColor(engine::Color color);
  /// Position and rotation applied to the primitives that follow (default: none).
  MeshBuilder& SetPlacement(engine::Vec3 position, engine::Quat rotation = engine::Quat(1, 0, 0, 0));

  /// An axis-aligned (before placement) box of size centred on center.
  MeshBuilder& Box(engine::Vec3 center, engine::Vec3 size);
  /// A bar along z of size with its four long edges chamfered by bevel (clamped to a third of
  /// the smaller side): an octagonal section, capped at both ends.
  MeshBuilder& BevelBox(engine::Vec3 center, engine::Vec3 size, float bevel);
  /// A frustum from a (radius ra) to b (radius rb) with sides facets (at least 3); caps close the
  /// ends whose radius is above zero when caps is true. ra == rb gives a cylinder, rb == 0 a cone.
  MeshBuilder& Cone(engine::Vec3 a, engine::Vec3 b, float ra, float rb, int sides, bool caps = true);
  MeshBuilder& Cylinder(engine::Vec3 a, engine::Vec3 b, float radius, int sides, bool caps = true);
  /// A hollow pipe from a to b: outer and inner walls and ring faces at both ends (inner < outer).
  MeshBuilder& Tube(engine::Vec3 a, engine::Vec3 b, float outer, float inner, int sides);
  /// A flat disc of radius around center facing normal, uvs mapping its bounding square to [0, 1]:
  /// the in-plane axes are e1 = x (z when normal is along x) projected off normal and e2 =
  /// cross(e1, normal); u grows along e1, v along e2 (normal +y: u along x, v along z; normal -z:
  /// u along x, v along y).
  MeshBuilder& Disc(engine::Vec3 center, engine::Vec3 normal, float radius, int sides);
  /// A UV sphere; inward true turns its faces to the inside (a sky dome seen from within).
  MeshBuilder& Sphere(engine::Vec3 center, float radius, int rings, int sides, bool inward = false);
  /// A surface of revolution about the axis from origin along axis: profile points are
  /// (distance along the axis, radius), in order; consecutive points make one band. Ends are
  /// left open (start or end the profile at radius 0 to close them).
  MeshBuilder& Lathe(engine::Vec3 origin, engine::Vec3 axis, const std::vector<engine::Vec2>& profile, int sides);
  /// A side profile extruded across x: outline points are (z, y), a simple polygon in either
  /// winding (concave allowed), swept from x = x0 to x = x1 with both faces capped.
  MeshBuilder& Extrude(const std::vector<engine::Vec2>& outlineZY, float x0, float x1);
  /// A flat rounded rectangle of size (along the disc's two in-plane axes) around center facing
  /// normal, corners rounded to radius (at most half the shorter side); uvs as Disc.
  MeshBuilder& RoundRect(engine::Vec3 center, engine::Vec3 normal, engine::Vec2 size, float radius,
                         int cornerSegments = 6);
  /// One triangle with its face turned towards outward (flat normal).
  MeshBuilder& Triangle(engine::Vec3 a, engine::Vec3 b, engine::Vec3 c, engine::Vec3 outward);
  /// One flat quad a-b-c-d (in order around its edge) turned towards outward, uvs (0,0) (0,1) (1,1) (1,0).
  MeshBuilder& Quad(engine::Vec3 a, engine::Vec3 b, engine::Vec3 c, engine::Vec3 d, engine::Vec3 outward);

  /// Low level: one vertex (placed like the primitives, painted with color) and one triangle of
  /// vertex indices turned towards outward (given before placement).
  uint32_t AddVertex(engine::Vec3 position, engine::Vec3 normal, engine::Vec2 uv, engine::Color color);
  void AddTriangle(uint32_t a, uint32_t b, uint32_t c, engine::Vec3 outward);

  size_t vertexCount() const { return positions_.size(); }
  size_t triangleCount() const { return triangles_.size() / 3; }
  /// A new mesh holding everything added so far (one SetGeometry); the builder keeps its data.
  std::shared_ptr<engine::Mesh> Build(std::string name) const;

 private:
  uint32_t Vertex(engine::Vec3 p, engine::Vec3 n, engine::Vec2 uv);
  void Tri(uint32_t a, uint32_t b, uint32_t c, engine::Vec3 outward);
  void Wall(engine::Vec3 a, engine::Vec3 b, float ra, float rb, int sides, float facing);

  engine::Color color_ = engine::Color::White();
  engine::Vec3 offset_{0};
  engine::Quat rotation_{1, 0, 0, 0};
  std::vector<engine::Vec3> positions_, normals_;
  std::vector<engine::Color> colors_;
  std::vector<engine::Vec2> uv_;
  std::vector<uint32_t> triangles_;
};

/// One-call meshes.
std::shared_ptr<engine::Mesh> BoxMesh(engine::Vec3 size, engine::Color color = engine::Color::White());
/// A rectangle of size around the origin in the plane of right and up, facing -cross(right, up)
/// (right = +x, up = +y faces -z, towards a camera looking along +z); uvs 0..uvScale.
std::shared_ptr<engine::Mesh> QuadMesh(engine::Vec2 size, engine::Vec3 right = {1, 0, 0}, engine::Vec3 up = {0, 1, 0},
                                       engine::Vec2 uvScale = {1, 1});

// ---------------------------------------------------------------- materials

/// A material with the given look. Lit unless told otherwise.
std::shared_ptr<engine::Material> MakeMaterial(const std::string& name, engine::Color color,
                                               engine::Material::Shading shading = engine::Material::Shading::Lit,
                                               std::shared_ptr<engine::TextureBase> texture = nullptr,
                                               bool vertexColors = false);
/// Lit metal: "_Metallic" = metallic (0..1) gives the renderer's highlight.
std::shared_ptr<engine::Material> MetalMaterial(const std::string& name, engine::Color color, float metallic = 0.8f);
/// Lit wood with a repeating grain texture (uvs across a part's length run along the grain).
std::shared_ptr<engine::Material> WoodMaterial(const std::string& name, engine::Color color);
/// Lit, matte polymer ("_Metallic" 0.1: a faint sheen).
std::shared_ptr<engine::Material> PolymerMaterial(const std::string& name, engine::Color color);
/// Unlit colour (glowing accents, emitters).
std::shared_ptr<engine::Material> GlowMaterial(const std::string& name, engine::Color color);

/// A grain texture: width x height pixels, streaks along v in shades between base and dark,
/// repeating, seeded so every run draws the same wood.
std::shared_ptr<engine::Texture> WoodGrainTexture(int width, int height, engine::Color base, engine::Color dark,
                                                  uint32_t seed);
/// A small tiling ground texture: smooth noise between a and b with a little grain, repeating,
/// seeded.
std::shared_ptr<engine::Texture> NoiseTexture(int size, engine::Color a, engine::Color b, uint32_t seed);

// ---------------------------------------------------------------- objects

/// A child object of parent (scene root when null) named name that draws mesh with material,
/// at local position and rotation.
engine::GameObject* MeshObject(engine::World& world, const std::string& name, std::shared_ptr<engine::Mesh> mesh,
                               std::shared_ptr<engine::Material> material, engine::Vec3 position = engine::Vec3(0),
                               engine::Transform* parent = nullptr, engine::Quat rotation = engine::Quat(1, 0, 0, 0));
/// An empty child object of parent at local position and rotation (a named marker).
engine::GameObject* MarkerObject(engine::World& world, const std::string& name, engine::Transform& parent,
                                 engine::Vec3 position, engine::Quat rotation = engine::Quat(1, 0, 0, 0));
/// The first object named name in root's subtree (root included, depth first), or null.
engine::GameObject* FindChild(engine::GameObject& root, const std::string& name);

}  // namespace content::art
