#pragma once
// Rendering data: textures, meshes, materials, the components that place them in the world, the
// light and the world's render settings. The platform renderer reads all of it every frame;
// nothing here talks to a graphics API. Textures and meshes carry a version (1 when made, bumped
// by every change) so a renderer can keep uploaded copies and refresh only what changed.
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/physics.h"

namespace engine {

// ---------------------------------------------------------------- textures

enum class FilterMode { Point, Bilinear };
enum class WrapMode { Clamp, Repeat };

/// Anything a material can sample: a texture with pixels, or a render texture a camera draws into.
/// Filter and wrap are read at every draw, so changing them needs no version bump.
class TextureBase {
 public:
  FilterMode filterMode = FilterMode::Bilinear;
  WrapMode wrapMode = WrapMode::Clamp;

  virtual ~TextureBase() = default;

  int width() const { return width_; }    // pixels
  int height() const { return height_; }  // pixels
  uint64_t version() const { return version_; }

 protected:
  /// Negative sizes count as 0.
  TextureBase(int width, int height);
  TextureBase(const TextureBase&) = default;
  TextureBase& operator=(const TextureBase&) = default;
  void SetSize(int width, int height);
  void Touch() { ++version_; }

 private:
  int width_ = 0;
  int height_ = 0;
  uint64_t version_ = 1;
};

/// Pixels held here: RGBA8, four bytes a pixel, rows from the bottom (row 0 is y = 0).
class Texture : public TextureBase {
 public:
  Texture(int width, int height, Color fill = Color::Clear());

  const std::vector<uint8_t>& pixels() const { return pixels_; }
  /// (x, y) from the bottom-left; outside the texture reads Color::Clear().
  Color GetPixel(int x, int y) const;
  /// Colour channels are clamped to 0..1 and rounded to bytes; outside the texture is ignored.
  void SetPixel(int x, int y, Color color);
  void Fill(Color color);
  /// Replaces every pixel; refused (false, nothing changes) unless rgba holds width*height*4 bytes.
  bool SetPixels(std::vector<uint8_t> rgba);
  /// New size, every pixel set to fill.
  void Resize(int width, int height, Color fill = Color::Clear());

 private:
  std::vector<uint8_t> pixels_;
};

/// A texture a camera renders into (Camera::targetTexture); the renderer owns its pixels.
class RenderTexture : public TextureBase {
 public:
  bool depthBuffer = true;  // the renderer allocates a depth buffer for it

  RenderTexture(int width, int height);
  /// Bumps the version when the size changes, so the renderer reallocates.
  void Resize(int width, int height);
};

/// One colour channel (clamped to 0..1) as a byte, rounded to nearest. Inline: painters call it per pixel.
inline uint8_t ToByte(float channel) {
  return static_cast<uint8_t>(std::floor(math::Clamp01(channel) * 255.0f + 0.5f));
}

/// Procedural textures (art is generated in code). Shapes are antialiased over about one pixel and
/// composited over the background; where the result has no alpha at all, pixels keep the fill's
/// colour at zero alpha, so filtering across the edge adds no dark fringe.
namespace textures {

std::shared_ptr<Texture> Solid(int width, int height, Color color);
/// Row 0 is exactly bottom, the top row exactly top, linear between.
std::shared_ptr<Texture> VerticalGradient(int width, int height, Color bottom, Color top);
/// A disc filling a size x size texture (diameter = size pixels), centred.
std::shared_ptr<Texture> FilledCircle(int size, Color fill, Color background = Color::Clear());
/// A rectangle filling the texture with corners rounded to radius pixels (limited to half the
/// shorter side).
std::shared_ptr<Texture> RoundedRect(int width, int height, float radius, Color fill,
                                     Color background = Color::Clear());

}  // namespace textures

// ---------------------------------------------------------------- meshes and materials

/// Triangle geometry in the mesh's own space. Front faces wind clockwise as seen from the front
/// (left-handed world), so a face normal is normalize(cross(b - a, c - a)). Rebuilding a shared
/// mesh in place is allowed at any time; every setter bumps the version.
class Mesh {
 public:
  std::string name;

  const std::vector<Vec3>& positions() const { return positions_; }
  /// Empty, or one per vertex.
  const std::vector<Color>& colors() const { return colors_; }
  const std::vector<Vec2>& uv() const { return uv_; }
  const std::vector<Vec3>& normals() const { return normals_; }
  /// Three vertex indices per triangle.
  const std::vector<uint32_t>& triangles() const { return triangles_; }
  size_t vertexCount() const { return positions_.size(); }
  /// Box around the positions (empty box at the origin when there are none).
  const Bounds& bounds() const { return bounds_; }
  uint64_t version() const { return version_; }
  /// Something to draw: whole triangles, every index below vertexCount, and colours, texture
  /// coordinates and normals each empty or one per vertex. A renderer skips meshes that are not.
  bool drawable() const { return drawable_; }

  void SetPositions(std::vector<Vec3> positions);
  void SetColors(std::vector<Color> colors);
  void SetUV(std::vector<Vec2> uv);
  void SetNormals(std::vector<Vec3> normals);
  void SetTriangles(std::vector<uint32_t> triangles);
  /// Replaces every array at once with a single validation and version bump (each setter above
  /// validates the whole mesh; a rebuild through them pays that four or five times).
  void SetGeometry(std::vector<Vec3> positions, std::vector<Color> colors, std::vector<Vec2> uv,
                   std::vector<uint32_t> triangles, std::vector<Vec3> normals = {});
  /// Smooth normals: each vertex gets the area-weighted sum of its faces' normals, normalised.
  /// Vertices on no triangle get (0, 0, 0). Triangles with an index out of range are skipped.
  void RecalculateNormals();
  /// Drops every array.
  void Clear();

 private:
  void Changed();

  std::vector<Vec3> positions_;
  std::vector<Color> colors_;
  std::vector<Vec2> uv_;
  std::vector<Vec3> normals_;
  std::vector<uint32_t> triangles_;
  Bounds bounds_;
  uint64_t version_ = 1;
  bool drawable_ = false;
};

/// How a surface is drawn. Plain data, copyable: each renderer can hold its own instance.
class Material {
 public:
  enum class Shading { Unlit, Lit };

  std::string name;
  Color color = Color::White();              // multiplies the texture (and vertex colours)
  std::shared_ptr<TextureBase> mainTexture;  // null: plain colour
  Shading shading = Shading::Lit;            // Lit: directional light + ambient
  bool vertexColors = false;                 // multiply by the mesh's vertex colours
  bool transparent = false;                  // alpha-blended, drawn after opaque surfaces
  /// Cut-out: fragments whose alpha (texture x colour x vertex colour) is below this are not drawn
  /// at all, the rest are drawn as opaque surfaces (depth written). 0 turns it off.
  float alphaCutoff = 0;
  /// Named values; the renderer reads "_Metallic" (0..1) and "_Fog" (0 keeps the surface out of
  /// the world's fog, e.g. a sky dome; absent or any other value: fogged).
  std::map<std::string, float, std::less<>> floats;

  /// The named value, or fallback when it was never set.
  float GetFloat(std::string_view key, float fallback = 0) const;
  void SetFloat(std::string_view key, float value);
  bool HasFloat(std::string_view key) const;
};

/// The mesh an object draws; shared between every object that shows it.
class MeshFilter : public Component {
 public:
  std::shared_ptr<Mesh> sharedMesh;
};

/// Draws the object's MeshFilter mesh with its material, when enabled on an active object.
class MeshRenderer : public Component {
 public:
  /// What the renderer draws with; null draws nothing. After material() it is this renderer's copy.
  std::shared_ptr<Material> sharedMaterial;

  /// This renderer's own material. The first call copies sharedMaterial (a default material when
  /// there is none) and makes the copy sharedMaterial, so other renderers sharing the original are
  /// untouched; later calls return the same copy until sharedMaterial is assigned another one.
  Material& material();
  /// True while sharedMaterial is the copy made by material().
  bool hasOwnMaterial() const { return instance_ && sharedMaterial == instance_; }

 private:
  std::shared_ptr<Material> instance_;
};

// ---------------------------------------------------------------- lighting

/// A directional light: parallel rays along its transform's forward.
class Light : public Component {
 public:
  Color color = Color::White();
  float intensity = 1;  // multiplies color

  /// Where the light travels (unit, world space).
  Vec3 direction() const;
};

/// Per-world lighting and fog (world.service<RenderSettings>()).
struct RenderSettings {
  Color ambientLight{0.2f, 0.2f, 0.2f, 1};  // added to every lit surface
  bool fog = false;
  Color fogColor{0.5f, 0.5f, 0.5f, 1};
  float fogStartDistance = 0;  // world units from the camera; linear fog begins
  float fogEndDistance = 300;  // world units; fully fogged from here

  /// How much of the surface colour survives at a distance from the camera: 1 without fog or
  /// before the start, 0 from the end on, linear between (a step at the end when end <= start).
  float FogVisibility(float distance) const;
};

}  // namespace engine
