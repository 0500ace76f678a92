/*
 * Holds the CPU side of rendering data: RGBA8 textures and procedural shapes, mesh arrays,
 * material values and fog. Mesh setters end in Changed, which derives the version, bounds and
 * drawable flag from the arrays. The shape builders share one path: a coverage function is sampled
 * at pixel centres, Over blends fill on background, and SetPixels takes the bytes. Texture sizes
 * are clamped to zero or more, so buffers are sized from the texture, not from the arguments.
 */
#include "engine/render.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "engine/game_object.h"

namespace engine {
namespace {

int NonNegative(int v) { return std::max(v, 0); }

std::array<uint8_t, 4> Bytes(Color c) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }

// Straight-alpha "over": fill at the given coverage on top of background.
Color Over(Color fill, float coverage, Color background) {
  // With an opaque fill and background at coverage 0.5, top and below are both 0.5 and alpha is 1:
  // an even mix. Coverage may arrive outside 0 to 1, as the shape functions return unclamped
  // distances.
  const float top = fill.a * math::Clamp01(coverage);
  const float below = background.a * (1 - top);
  const float alpha = top + below;
  if (alpha <= 0) return {fill.r, fill.g, fill.b, 0};
  return {(fill.r * top + background.r * below) / alpha, (fill.g * top + background.g * below) / alpha,
          (fill.b * top + background.b * below) / alpha, alpha};
}

// Fills a texture from a coverage function of the pixel centre.
template <class Coverage>
std::shared_ptr<Texture> Shape(int width, int height, Color fill, Color background, Coverage coverage) {
  auto texture = std::make_shared<Texture>(width, height);
  std::vector<uint8_t> rgba(static_cast<size_t>(texture->width()) * static_cast<size_t>(texture->height()) * 4);
  size_t i = 0;
  for (int y = 0; y < texture->height(); ++y) {
    for (int x = 0; x < texture->width(); ++x) {
      const Color c =
          Over(fill, coverage(Vec2(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f)), background);
      for (uint8_t b : Bytes(c)) rgba[i++] = b;
    }
  }
  texture->SetPixels(std::move(rgba));
  return texture;
}

}  // namespace

// ---------------------------------------------------------------- textures

TextureBase::TextureBase(int width, int height) : width_(NonNegative(width)), height_(NonNegative(height)) {}

void TextureBase::SetSize(int width, int height) {
  width_ = NonNegative(width);
  height_ = NonNegative(height);
  Touch();
}

Texture::Texture(int width, int height, Color fill) : TextureBase(width, height) {
  pixels_.resize(static_cast<size_t>(this->width()) * static_cast<size_t>(this->height()) * 4);
  Fill(fill);
}

Color Texture::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width() || y >= height()) return Color::Clear();
  const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width()) + static_cast<size_t>(x)) * 4;
  return {pixels_[i] / 255.0f, pixels_[i + 1] / 255.0f, pixels_[i + 2] / 255.0f, pixels_[i + 3] / 255.0f};
}

void Texture::SetPixel(int x, int y, Color color) {
  if (x < 0 || y < 0 || x >= width() || y >= height()) return;
  const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width()) + static_cast<size_t>(x)) * 4;
  const std::array<uint8_t, 4> bytes = Bytes(color);
  std::copy(bytes.begin(), bytes.end(), pixels_.begin() + static_cast<std::ptrdiff_t>(i));
  Touch();
}

void Texture::Fill(Color color) {
  const std::array<uint8_t, 4> bytes = Bytes(color);
  for (size_t i = 0; i < pixels_.size(); ++i) pixels_[i] = bytes[i % 4];
  Touch();
}

bool Texture::SetPixels(std::vector<uint8_t> rgba) {
  // A buffer of the wrong length is refused whole: the old pixels stay and Touch is not called, so
  // check the result.
  if (rgba.size() != pixels_.size()) return false;
  pixels_ = std::move(rgba);
  Touch();
  return true;
}

void Texture::Resize(int width, int height, Color fill) {
  // The size must change first, because the buffer length is computed from the clamped values; the
  // old picture is not kept.
  SetSize(width, height);
  pixels_.assign(static_cast<size_t>(this->width()) * static_cast<size_t>(this->height()) * 4, 0);
  Fill(fill);
}

RenderTexture::RenderTexture(int width, int height) : TextureBase(width, height) {}

void RenderTexture::Resize(int width, int height) {
  // Compared after clamping, so asking for the current size, or -5 where the side is already 0,
  // does not count as a change.
  if (NonNegative(width) == this->width() && NonNegative(height) == this->height()) return;
  SetSize(width, height);
}

namespace textures {

std::shared_ptr<Texture> Solid(int width, int height, Color color) {
  return std::make_shared<Texture>(width, height, color);
}

std::shared_ptr<Texture> VerticalGradient(int width, int height, Color bottom, Color top) {
  auto texture = std::make_shared<Texture>(width, height);
  std::vector<uint8_t> rgba(texture->pixels().size());
  const int w = texture->width();
  const int h = texture->height();
  size_t i = 0;
  for (int y = 0; y < h; ++y) {
    // Dividing by h - 1 gives the last row t = 1: with h = 5, row 2 gets 0.5. A single row takes
    // the bottom colour.
    const float t = h > 1 ? static_cast<float>(y) / static_cast<float>(h - 1) : 0.0f;
    const std::array<uint8_t, 4> bytes = Bytes(math::Lerp(bottom, top, t));
    for (int x = 0; x < w; ++x)
      for (uint8_t b : bytes) rgba[i++] = b;
  }
  texture->SetPixels(std::move(rgba));
  return texture;
}

std::shared_ptr<Texture> FilledCircle(int size, Color fill, Color background) {
  // For size 8 the radius is 4: a pixel centre 3.5 from the middle gets coverage 1, one at 4 gets
  // 0.5 and one at 4.5 gets 0.
  const float radius = static_cast<float>(NonNegative(size)) * 0.5f;
  const Vec2 centre(radius);
  // Coverage ramps over one pixel centred on the rim.
  return Shape(size, size, fill, background, [&](Vec2 p) { return radius - glm::length(p - centre) + 0.5f; });
}

std::shared_ptr<Texture> RoundedRect(int width, int height, float radius, Color fill, Color background) {
  const Vec2 half(static_cast<float>(NonNegative(width)) * 0.5f, static_cast<float>(NonNegative(height)) * 0.5f);
  const float r = std::clamp(radius, 0.0f, std::min(half.x, half.y));
  return Shape(width, height, fill, background, [&](Vec2 p) {
    // Signed distance to the rounded rectangle: negative inside.
    const Vec2 q = glm::abs(p - half) - (half - Vec2(r));
    // The first term measures points outside the inner box, the second points inside it, where it
    // is zero or less. Subtracting r rounds the corners.
    const float distance = glm::length(glm::max(q, Vec2(0))) + std::min(std::max(q.x, q.y), 0.0f) - r;
    return 0.5f - distance;
  });
}

}  // namespace textures

// ---------------------------------------------------------------- meshes

void Mesh::SetPositions(std::vector<Vec3> positions) {
  positions_ = std::move(positions);
  Changed();
}
void Mesh::SetColors(std::vector<Color> colors) {
  colors_ = std::move(colors);
  Changed();
}
void Mesh::SetUV(std::vector<Vec2> uv) {
  uv_ = std::move(uv);
  Changed();
}
void Mesh::SetNormals(std::vector<Vec3> normals) {
  normals_ = std::move(normals);
  Changed();
}
void Mesh::SetTriangles(std::vector<uint32_t> triangles) {
  triangles_ = std::move(triangles);
  Changed();
}

// Replaces all five arrays before one Changed call, so the version rises once and the drawable
// flag is not judged on a half-replaced mesh.
void Mesh::SetGeometry(std::vector<Vec3> positions, std::vector<Color> colors, std::vector<Vec2> uv,
                       std::vector<uint32_t> triangles, std::vector<Vec3> normals) {
  positions_ = std::move(positions);
  colors_ = std::move(colors);
  uv_ = std::move(uv);
  triangles_ = std::move(triangles);
  normals_ = std::move(normals);
  Changed();
}

void Mesh::Clear() {
  positions_.clear();
  colors_.clear();
  uv_.clear();
  normals_.clear();
  triangles_.clear();
  Changed();
}

// Sums face normals at their corners, then normalises. Triangles with an index out of range are
// skipped, as are one or two leftover indices. SetNormals stores the result so that version and
// drawable flag follow.
void Mesh::RecalculateNormals() {
  std::vector<Vec3> normals(positions_.size(), Vec3(0));
  const size_t n = positions_.size();
  for (size_t i = 0; i + 2 < triangles_.size(); i += 3) {
    const uint32_t a = triangles_[i], b = triangles_[i + 1], c = triangles_[i + 2];
    if (a >= n || b >= n || c >= n) continue;
    // Unnormalised: its length is twice the area, which weights larger faces more.
    const Vec3 face = glm::cross(positions_[b] - positions_[a], positions_[c] - positions_[a]);
    normals[a] += face;
    normals[b] += face;
    normals[c] += face;
  }
  for (Vec3& v : normals) v = math::Normalize(v);
  SetNormals(std::move(normals));
}

// Must follow any change to the arrays. Bounds cover each position, even one no triangle uses, and
// an empty mesh gets default bounds.
void Mesh::Changed() {
  ++version_;
  const size_t n = positions_.size();
  if (n == 0) {
    bounds_ = {};
  } else {
    Vec3 lo = positions_[0], hi = positions_[0];
    for (const Vec3& p : positions_) {
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
    bounds_ = Bounds::FromMinMax(lo, hi);
  }
  // Colours, UVs and normals are optional: with 4 positions, 4 colours and no UVs pass, while 3
  // colours make the mesh undrawable.
  const auto fits = [n](size_t size) { return size == 0 || size == n; };
  drawable_ = !triangles_.empty() && triangles_.size() % 3 == 0 && fits(colors_.size()) && fits(uv_.size()) &&
              fits(normals_.size()) &&
              std::all_of(triangles_.begin(), triangles_.end(), [n](uint32_t i) { return i < n; });
}

// ---------------------------------------------------------------- materials

float Material::GetFloat(std::string_view key, float fallback) const {
  auto it = floats.find(key);
  return it == floats.end() ? fallback : it->second;
}

void Material::SetFloat(std::string_view key, float value) { floats.insert_or_assign(std::string(key), value); }

bool Material::HasFloat(std::string_view key) const { return floats.find(key) != floats.end(); }

Material& MeshRenderer::material() {
  // The first call copies the shared material, or a default one when there is none, and points
  // sharedMaterial at the copy. Edits through the returned reference then leave the material other
  // renderers share alone.
  if (!hasOwnMaterial()) {
    instance_ = std::make_shared<Material>(sharedMaterial ? *sharedMaterial : Material{});
    sharedMaterial = instance_;
  }
  return *instance_;
}

// ---------------------------------------------------------------- lighting

Vec3 Light::direction() const { return transform().forward(); }

float RenderSettings::FogVisibility(float distance) const {
  if (!fog) return 1;
  // Equal or reversed distances would divide by zero or flip the ramp, so they become a hard edge
  // at the end distance.
  if (fogEndDistance <= fogStartDistance) return distance < fogEndDistance ? 1.0f : 0.0f;
  // 1 is clear, 0 full fog: with start 10 and end 30, distance 15 gives 0.75.
  return math::Clamp01((fogEndDistance - distance) / (fogEndDistance - fogStartDistance));
}

}  // namespace engine
