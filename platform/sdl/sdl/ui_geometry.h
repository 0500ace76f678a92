#pragma once
// Interface geometry: every visible widget of a world as screen-pixel triangles, grouped into
// batches that share a texture and a clip rectangle so a screen of widgets costs a few draws.
// Pure CPU work; the renderer uploads the result.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/math.h"
#include "engine/render.h"
#include "engine/ui.h"
#include "sdl/font.h"

namespace sdl {

struct UiVertex {
  float x, y;  // screen pixels, origin bottom-left
  float u, v;  // texture coordinates
  uint8_t r, g, b, a;
};

/// Consecutive triangles drawn with one texture and one scissor rectangle.
struct UiBatch {
  const engine::TextureBase* texture = nullptr;  // null: the glyph atlas (text and plain rectangles)
  std::shared_ptr<const void> owner;             // keeps texture alive (the sprite holding it)
  std::optional<engine::Rect> clip;              // screen pixels; none: unclipped
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
};

class UiGeometry {
 public:
  /// Rebuilds everything from the world's graphics in draw order.
  void Build(const engine::World& world, const FontAtlas& font);
  void Clear();

  /// One graphic; appended to the current batch when texture and clip match.
  void AddImage(const engine::ui::Image& image, float alpha, const std::optional<engine::Rect>& clip,
                const FontAtlas& font);
  void AddText(const engine::ui::Text& text, float alpha, const std::optional<engine::Rect>& clip,
               const FontAtlas& font);

  const std::vector<UiVertex>& vertices() const { return vertices_; }
  const std::vector<uint32_t>& indices() const { return indices_; }
  const std::vector<UiBatch>& batches() const { return batches_; }

 private:
  void Use(const engine::TextureBase* texture, const std::shared_ptr<const void>& owner,
           const std::optional<engine::Rect>& clip);
  /// A convex polygon (a fan around points[0], so a quad's corners in order) in the graphic's own units.
  void AddFan(const engine::ui::Mat3& toScreen, std::span<const engine::Vec2> points, std::span<const engine::Vec2> uvs,
              engine::Color color);

  std::vector<UiVertex> vertices_;
  std::vector<uint32_t> indices_;
  std::vector<UiBatch> batches_;
  std::vector<engine::ui::TextRun> runs_;   // scratch
  std::vector<engine::Vec2> points_, uvs_;  // scratch
};

/// The radial fill of rect as a fan (centre first, then boundary points in sweep order), own units.
/// Empty when amount is 0; the whole rectangle when it is 1.
std::vector<engine::Vec2> RadialFillPolygon(engine::Rect rect, float amount, int origin, bool clockwise);

}  // namespace sdl
