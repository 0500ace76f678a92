/*
 * Walks the world's graphics in draw order and turns each visible image or text into triangle fans
 * with their corners already in screen space. Build works out a graphic's alpha and clip, AddImage
 * or AddText chooses colours and texture coordinates, Use opens or continues a batch, and AddFan
 * appends the polygon to it. AddFan counts its indices into the last batch, so Use has to run
 * first. Batches are ranges of one shared index list and are never reordered, so later graphics
 * paint over earlier ones.
 */
#include "sdl/ui_geometry.h"

#include <algorithm>
#include <cmath>

#include "engine/game_object.h"
#include "engine/world.h"

namespace sdl {
namespace {

engine::Color Times(engine::Color a, engine::Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Two missing clips match, but a missing clip never matches a present one, however large its
// rectangle.
bool SameClip(const std::optional<engine::Rect>& a, const std::optional<engine::Rect>& b) {
  return a.has_value() == b.has_value() && (!a || *a == *b);
}

}  // namespace

std::vector<engine::Vec2> RadialFillPolygon(engine::Rect rect, float amount, int origin, bool clockwise) {
  std::vector<engine::Vec2> out;
  amount = engine::math::Clamp01(amount);
  if (amount <= 0 || rect.width <= 0 || rect.height <= 0) return out;
  const engine::Vec2 centre{rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f};
  const float hw = rect.width * 0.5f, hh = rect.height * 0.5f;
  // The first corner is repeated at the end: six points make four triangles, and without the
  // repeat the left side's triangle would be missing.
  if (amount >= 1) {
    out = {centre,
           {rect.x, rect.y},
           {rect.x + rect.width, rect.y},
           {rect.x + rect.width, rect.y + rect.height},
           {rect.x, rect.y + rect.height},
           {rect.x, rect.y}};
    return out;
  }
  // Angles in degrees, counter-clockwise from +x, y up.
  static constexpr float kStart[4] = {270, 0, 90, 180};  // bottom, right, top, left
  // An origin outside 0 to 3 is clamped, so 7 starts from the left like 3.
  const float start = kStart[std::clamp(origin, 0, 3)];
  const float dir = clockwise ? -1.0f : 1.0f;
  const float sweep = amount * 360.0f;
  // Casts a ray from the centre and stops at whichever side it meets first: tx is the distance to
  // a vertical side, ty to a horizontal one. A ray parallel to a side gets infinity for it, which
  // min then discards instead of dividing by nearly zero.
  auto boundary = [&](float degrees) {
    const float a = degrees * engine::math::kDeg2Rad;
    const float c = std::cos(a), s = std::sin(a);
    const float tx = std::abs(c) > 1e-6f ? hw / std::abs(c) : INFINITY;
    const float ty = std::abs(s) > 1e-6f ? hh / std::abs(s) : INFINITY;
    const float t = std::min(tx, ty);
    return engine::Vec2(centre.x + c * t, centre.y + s * t);
  };
  // Corners, as sweep distances from the start.
  const float corner = std::atan2(hh, hw) * engine::math::kRad2Deg;  // upper-right
  const float cornerAngles[4] = {corner, 180 - corner, 180 + corner, 360 - corner};
  std::vector<float> along;
  for (float angle : cornerAngles) {
    // Turns a corner's angle into degrees travelled from the start, in 0 to 360. For a square
    // filled half clockwise from the bottom, the corners at 45, 135, 225 and 315 give 225, 135, 45
    // and 315; only 135 and 45 lie within the sweep of 180.
    float d = (angle - start) * dir;
    d = std::fmod(d, 360.0f);
    if (d < 0) d += 360.0f;
    if (d > 0 && d < sweep) along.push_back(d);
  }
  // The corners were collected by angle, not in sweep order: the half fill above collects 135
  // before 45, and unsorted its outline would cross itself.
  std::sort(along.begin(), along.end());
  // Starting at the centre keeps the fan correct past half a turn, when the shape is no longer
  // convex.
  out.push_back(centre);
  out.push_back(boundary(start));
  for (float d : along) out.push_back(boundary(start + dir * d));
  out.push_back(boundary(start + dir * sweep));
  return out;
}

void UiGeometry::Clear() {
  vertices_.clear();
  indices_.clear();
  batches_.clear();
}

void UiGeometry::Build(const engine::World& world, const FontAtlas& font) {
  Clear();
  for (const engine::ui::Graphic* graphic : engine::ui::GraphicsInDrawOrder(world)) {
    const engine::GameObject& object = graphic->gameObject();
    const float alpha = engine::ui::EffectiveAlpha(object);
    if (alpha <= 0) continue;
    const std::optional<engine::Rect> clip = engine::ui::ClipRect(object);
    if (clip && (clip->width <= 0 || clip->height <= 0)) continue;
    if (const auto* image = dynamic_cast<const engine::ui::Image*>(graphic))
      AddImage(*image, alpha, clip, font);
    else if (const auto* text = dynamic_cast<const engine::ui::Text*>(graphic))
      AddText(*text, alpha, clip, font);
  }
}

void UiGeometry::Use(const engine::TextureBase* texture, const std::shared_ptr<const void>& owner,
                     const std::optional<engine::Rect>& clip) {
  // The previous graphic may have opened a batch and then added nothing. Dropping it also lets
  // this graphic join the batch before it.
  if (!batches_.empty() && batches_.back().indexCount == 0) batches_.pop_back();
  // Only the last batch is compared, because joining an older one would change the paint order:
  // textures A, B, A make three batches.
  if (!batches_.empty() && batches_.back().texture == texture && SameClip(batches_.back().clip, clip)) return;
  UiBatch batch;
  batch.texture = texture;
  batch.owner = texture ? owner : nullptr;
  batch.clip = clip;
  batch.firstIndex = static_cast<uint32_t>(indices_.size());
  batches_.push_back(batch);
}

void UiGeometry::AddFan(const engine::ui::Mat3& toScreen, std::span<const engine::Vec2> points,
                        std::span<const engine::Vec2> uvs, engine::Color color) {
  // Also guards the unsigned size minus 2 below, which would wrap for an empty polygon such as a
  // radial fill of 0.
  if (points.size() < 3) return;
  const auto base = static_cast<uint32_t>(vertices_.size());
  const uint8_t r = engine::ToByte(color.r), g = engine::ToByte(color.g), b = engine::ToByte(color.b),
                a = engine::ToByte(color.a);
  for (size_t i = 0; i < points.size(); ++i) {
    const glm::vec3 p = toScreen * glm::vec3(points[i], 1.0f);
    vertices_.push_back({p.x, p.y, uvs[i].x, uvs[i].y, r, g, b, a});
  }
  // A quad becomes the triangles 0 1 2 and 0 2 3, offset by base.
  for (uint32_t i = 1; i + 1 < points.size(); ++i) {
    indices_.push_back(base);
    indices_.push_back(base + i);
    indices_.push_back(base + i + 1);
  }
  batches_.back().indexCount += static_cast<uint32_t>((points.size() - 2) * 3);
}

void UiGeometry::AddImage(const engine::ui::Image& image, float alpha, const std::optional<engine::Rect>& clip,
                          const FontAtlas& font) {
  using engine::ui::Image;
  const engine::ui::RectTransform* rt = image.rectTransform();
  if (!rt) return;
  engine::Color color = Times(image.color, image.tint);
  color.a *= alpha;
  if (color.a <= 0) return;

  // The sprite's texture rectangle in texture coordinates.
  const engine::TextureBase* texture = image.sprite ? image.sprite->texture.get() : nullptr;
  // Both corners start on the same solid spot of the atlas, so an image without a usable texture
  // is filled with its plain colour.
  engine::Vec2 uv0 = font.solidUV(), uv1 = font.solidUV();
  if (texture && texture->width() > 0 && texture->height() > 0) {
    const engine::Rect& s = image.sprite->rect;
    const auto w = static_cast<float>(texture->width()), h = static_cast<float>(texture->height());
    uv0 = {s.x / w, s.y / h};
    uv1 = {(s.x + s.width) / w, (s.y + s.height) / h};
  } else {
    texture = nullptr;
  }
  const engine::Rect draw = image.DrawRect();
  if (draw.width <= 0 || draw.height <= 0) return;
  // Measured against the whole draw rectangle, so a partial fill crops the sprite rather than
  // squeezing it: 40 filled units of 100 show the first 40% of its width.
  auto uvAt = [&](engine::Vec2 p) {
    return uv0 + (uv1 - uv0) * engine::Vec2((p.x - draw.x) / draw.width, (p.y - draw.y) / draw.height);
  };
  const engine::ui::Mat3 toScreen = rt->localToScreenMatrix();
  // The sprite holds the texture, so while the sprite lives so does the texture's GPU copy.
  Use(texture, texture ? std::shared_ptr<const void>(image.sprite) : nullptr, clip);

  if (image.type == Image::Type::Filled && image.fillMethod == Image::FillMethod::Radial360) {
    points_ = RadialFillPolygon(draw, image.fillAmount(), image.fillOrigin, image.fillClockwise);
    uvs_.clear();
    for (engine::Vec2 p : points_) uvs_.push_back(uvAt(p));
    AddFan(toScreen, points_, uvs_, color);
    return;
  }
  const engine::Rect r = image.FilledRect();
  if (r.width <= 0 || r.height <= 0) return;
  const engine::Vec2 corners[4] = {{r.x, r.y},
                                   {r.x + r.width, r.y},
                                   {r.x + r.width, r.y + r.height},
                                   {r.x, r.y + r.height}};
  const engine::Vec2 uvs[4] = {uvAt(corners[0]), uvAt(corners[1]), uvAt(corners[2]), uvAt(corners[3])};
  AddFan(toScreen, corners, uvs, color);
}

void UiGeometry::AddText(const engine::ui::Text& text, float alpha, const std::optional<engine::Rect>& clip,
                         const FontAtlas& font) {
  using engine::ui::Text;
  const engine::ui::RectTransform* rt = text.rectTransform();
  if (!rt || !font.loaded() || text.text.empty()) return;
  const engine::Color base = Times(text.color, text.tint);
  const bool bold = text.fontStyle == Text::FontStyle::Bold || text.fontStyle == Text::FontStyle::BoldAndItalic;
  const bool italic = text.fontStyle == Text::FontStyle::Italic || text.fontStyle == Text::FontStyle::BoldAndItalic;
  // Rebuilds the runs from the source text on each call; reusing them would multiply alpha in
  // again with every probe.
  auto runsAt = [&](int size) {
    runs_.clear();
    if (text.richText)
      runs_ = engine::ui::ParseRichText(text.text, base, size);
    else
      runs_.push_back({text.text, base, size, false, false});
    for (auto& run : runs_) {
      run.bold = run.bold || bold;
      run.italic = run.italic || italic;
      run.color.a *= alpha;
    }
  };
  const engine::Rect rect = rt->rect();
  int size = text.fontSize;
  if (text.bestFit) {
    // The largest size in range whose wrapped text fits the rectangle.
    int lo = std::min(text.bestFitMinSize, text.bestFitMaxSize),
        hi = std::max(text.bestFitMinSize, text.bestFitMaxSize);
    // Stays the answer when no size fits, so the text then overflows at the smallest size.
    size = lo;
    // Binary search, relying on larger text never fitting where smaller does not. With a range of
    // 10 to 40 and 23 the largest fit, it tries 25, 17, 21, 23 and 24.
    while (lo <= hi) {
      const int mid = lo + (hi - lo) / 2;
      runsAt(mid);
      const TextBlock probe = LayoutText(font, runs_, rect, text.alignment, text.lineSpacing);
      if (!probe.overflowsWidth && probe.size.y <= rect.height + 1e-3f) {
        size = mid;
        lo = mid + 1;
      } else {
        hi = mid - 1;
      }
    }
  }
  // The last probe may have been a size that failed, 24 in that example, so the runs are made
  // again for the chosen one.
  runsAt(size);
  const TextBlock block = LayoutText(font, runs_, rect, text.alignment, text.lineSpacing);
  if (block.glyphs.empty()) return;
  const engine::ui::Mat3 toScreen = rt->localToScreenMatrix();
  Use(nullptr, nullptr, clip);
  for (const PlacedGlyph& g : block.glyphs) {
    if (g.color.a <= 0) continue;
    const engine::Rect& q = g.quad;
    // Only the top corners move by the slant while the texture coordinates stay upright, which
    // leans the glyph.
    const engine::Vec2 corners[4] = {{q.x, q.y},
                                     {q.x + q.width, q.y},
                                     {q.x + q.width + g.slant, q.y + q.height},
                                     {q.x + g.slant, q.y + q.height}};
    const engine::Vec2 uvs[4] = {{g.uv.x, g.uv.y},
                                 {g.uv.x + g.uv.width, g.uv.y},
                                 {g.uv.x + g.uv.width, g.uv.y + g.uv.height},
                                 {g.uv.x, g.uv.y + g.uv.height}};
    AddFan(toScreen, corners, uvs, g.color);
  }
}

}  // namespace sdl
