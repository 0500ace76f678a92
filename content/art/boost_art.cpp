/*
 * Paints the booster pictures in software. Each shape is a signed-distance function that Painter
 * samples at every pixel and blends onto a float canvas, which ToTexture then turns into bytes.
 * Layers go on back to front, so the order of Paint calls decides what covers what: tile before
 * glyph, outline before the shape it surrounds. The texture functions repaint on every call, while
 * the sprite functions paint a whole set on first use and hand out the same pictures afterwards.
 */
#include "art/boost_art.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "engine/texture_cells.h"

namespace content::art {

using engine::Color;
using engine::Vec2;
using Action = Booster::Action;

namespace {

constexpr int kSpriteSize = 256;
constexpr Color kGlyphWhite{0.98f, 0.98f, 0.97f, 1};
constexpr Color kOutline{0.05f, 0.07f, 0.10f, 0.55f};

/// A premultiplied float canvas the glyphs are painted on with signed distances (pixels; negative
/// inside), antialiased over one pixel.
class Painter {
 public:
  explicit Painter(int size) : size_(size), rgba_(static_cast<size_t>(size) * size * 4, 0.0f) {}

  /// The unit box [-1, 1]^2 mapped onto the texture, y up.
  Vec2 ToUnit(int x, int y) const {
    // The added half pixel samples pixel centres, which keeps the grid symmetric about zero: at
    // size 256 the first column maps to -127.5 / 128 = -0.996 and the last to +0.996.
    const float half = static_cast<float>(size_) / 2;
    return {(static_cast<float>(x) + 0.5f - half) / half, (static_cast<float>(y) + 0.5f - half) / half};
  }
  float PixelsPerUnit() const { return static_cast<float>(size_) / 2; }

  /// Paints colour over everything where distance (unit-box units) is inside, grown by grow.
  void Paint(const std::function<float(Vec2)>& distance, Color color, float grow = 0) {
    const float ppu = PixelsPerUnit();
    for (int y = 0; y < size_; ++y)
      for (int x = 0; x < size_; ++x) {
        // Scaling to pixels keeps the soft edge one pixel wide at any texture size. With 256
        // pixels a unit is 128 pixels, so a grow of 0.04 pushes the edge out by 5.12 pixels.
        const float d = (distance(ToUnit(x, y)) - grow) * ppu;
        // A pixel centre on the edge gets half cover; half a pixel further in the cover is full,
        // and half a pixel further out it is nothing.
        const float cover = std::clamp(0.5f - d, 0.0f, 1.0f) * color.a;
        if (cover <= 0) continue;
        float* p = &rgba_[(static_cast<size_t>(y) * size_ + x) * 4];
        p[0] = color.r * cover + p[0] * (1 - cover);
        p[1] = color.g * cover + p[1] * (1 - cover);
        p[2] = color.b * cover + p[2] * (1 - cover);
        p[3] = cover + p[3] * (1 - cover);
      }
  }

  std::shared_ptr<engine::Texture> ToTexture() const {
    auto texture = std::make_shared<engine::Texture>(size_, size_);
    std::vector<uint8_t> bytes(rgba_.size());
    for (size_t i = 0; i < rgba_.size(); i += 4) {
      const float a = rgba_[i + 3];
      // Straight alpha for the texture; fully clear pixels keep white so filtering adds no fringe.
      for (int c = 0; c < 3; ++c) bytes[i + c] = engine::ToByte(a > 0 ? rgba_[i + c] / a : 1.0f);
      bytes[i + 3] = engine::ToByte(a);
    }
    texture->SetPixels(std::move(bytes));
    return texture;
  }

 private:
  int size_;
  std::vector<float> rgba_;
};

// ---------------------------------------------------------------- signed distances (unit box)

float Length(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

float Circle(Vec2 p, Vec2 c, float r) { return Length(p - c) - r; }

// Clamping the projection h to the segment's ends makes this a capsule with round ends. The ends
// must differ, since their squared distance is the divisor.
float Segment(Vec2 p, Vec2 a, Vec2 b, float halfWidth) {
  const Vec2 pa = p - a, ba = b - a;
  const float h = std::clamp((pa.x * ba.x + pa.y * ba.y) / (ba.x * ba.x + ba.y * ba.y), 0.0f, 1.0f);
  return Length(pa - ba * h) - halfWidth;
}

// The minimum joins the segments into one stroke with round corners. Fewer than two points leave
// 1e9, which paints nothing.
float Polyline(Vec2 p, const std::vector<Vec2>& points, float halfWidth) {
  float d = 1e9f;
  for (size_t i = 1; i < points.size(); ++i) d = std::min(d, Segment(p, points[i - 1], points[i], halfWidth));
  return d;
}

// half is the full half side, corners included. On the tile's right edge, p = (0.97, 0) with
// radius 0.26 gives q = (0.26, -0.71), an outside length of 0.26, and so a distance of 0.
float RoundedSquare(Vec2 p, float half, float radius) {
  const Vec2 q{std::abs(p.x) - half + radius, std::abs(p.y) - half + radius};
  const Vec2 outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
  return Length(outside) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

/// A closed polygon (any winding), exact distance with an even-odd inside test.
float Polygon(Vec2 p, const std::vector<Vec2>& v) {
  float d = 1e9f;
  bool inside = false;
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
    const Vec2 e = v[j] - v[i], w = p - v[i];
    const float h = std::clamp((w.x * e.x + w.y * e.y) / (e.x * e.x + e.y * e.y), 0.0f, 1.0f);
    d = std::min(d, Length(w - e * h));
    // Flips for each edge that crosses the horizontal line through p to the right of p. The first
    // test fails for level edges, so the division never meets a zero height.
    if ((v[i].y > p.y) != (v[j].y > p.y) && p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x)
      inside = !inside;
  }
  return inside ? -d : d;
}

// ---------------------------------------------------------------- glyphs

/// A gust: a straight run that curls up and back at its right end.
std::vector<Vec2> Gust(float y, float left, float right, float curl) {
  std::vector<Vec2> points{{left, y}, {right, y}};
  // The curl's centre sits curl above the end of the run. Step 0 would land on (right, y) again,
  // so the loop starts at 1; it turns 234 degrees, from -90 to 144.
  for (int i = 1; i <= 12; ++i) {
    const float a = -engine::math::kPi / 2 + engine::math::kPi * 1.3f * static_cast<float>(i) / 12;
    points.push_back({right + std::cos(a) * curl, y + curl + std::sin(a) * curl});
  }
  return points;
}

void PaintClearWind(Painter& p) {
  const std::array<std::vector<Vec2>, 3> gusts = {Gust(0.30f, -0.62f, 0.28f, 0.16f), Gust(0.0f, -0.70f, 0.46f, 0.14f),
                                                  Gust(-0.32f, -0.56f, 0.16f, 0.15f)};
  auto wind = [&](Vec2 q) {
    float d = 1e9f;
    for (const auto& g : gusts) d = std::min(d, Polyline(q, g, 0.065f));
    return d;
  };
  auto bar = [](Vec2 q) { return Segment(q, {-0.62f, -0.62f}, {0.62f, 0.62f}, 0.075f); };
  p.Paint(wind, kOutline, 0.04f);
  p.Paint(wind, kGlyphWhite);
  // The bar strikes the gusts out: a light gap around it keeps it apart from them.
  p.Paint(bar, {0.16f, 0.45f, 0.82f, 1}, 0.06f);
  // The gap was grown by 0.06 and this rim by 0.03, so a band 0.03 wide stays visible between rim
  // and gusts.
  p.Paint(bar, kOutline, 0.03f);
  p.Paint(bar, {0.92f, 0.22f, 0.20f, 1});
}

void PaintMaxZoom(Painter& p) {
  const Vec2 centre{-0.12f, 0.12f};
  auto glass = [&](Vec2 q) {
    // Taking abs of the circle's distance turns the disc into a ring, here from radius 0.325 to
    // 0.475.
    const float ring = std::abs(Circle(q, centre, 0.40f)) - 0.075f;
    const float handle = Segment(q, {0.20f, -0.20f}, {0.60f, -0.60f}, 0.11f);
    return std::min(ring, handle);
  };
  auto plus = [&](Vec2 q) {
    return std::min(Segment(q, centre + Vec2(-0.20f, 0), centre + Vec2(0.20f, 0), 0.065f),
                    Segment(q, centre + Vec2(0, -0.20f), centre + Vec2(0, 0.20f), 0.065f));
  };
  p.Paint(glass, kOutline, 0.04f);
  // Radius 0.33 reaches just past the ring's inner edge at 0.325; the white glass painted next
  // hides the overlap.
  p.Paint([&](Vec2 q) { return Circle(q, centre, 0.33f); }, {1, 1, 1, 0.22f});  // the lens
  p.Paint(glass, kGlyphWhite);
  p.Paint(plus, kGlyphWhite);
}

void PaintScoreBonus(Painter& p) {
  std::vector<Vec2> star;
  for (int i = 0; i < 10; ++i) {
    const float a = engine::math::kPi / 2 + engine::math::kPi * static_cast<float>(i) / 5;
    const float r = i % 2 ? 0.30f : 0.72f;
    star.push_back({std::cos(a) * r, std::sin(a) * r - 0.04f});
  }
  // Slightly rounded points read better at small sizes.
  auto shape = [&](Vec2 q) { return Polygon(q, star) - 0.03f; };
  p.Paint(shape, kOutline, 0.05f);
  p.Paint(shape, {1.0f, 0.80f, 0.20f, 1});
  // max intersects two shapes: the star shrunk by 0.12 and the half plane above y = -0.04.
  p.Paint([&](Vec2 q) { return std::max(shape(q) + 0.12f, -q.y - 0.04f); }, {1.0f, 0.93f, 0.55f, 1});  // highlight
}

void PaintNone(Painter& p) {
  p.Paint([](Vec2 q) { return Segment(q, {-0.28f, 0}, {0.28f, 0}, 0.07f); }, {0.45f, 0.50f, 0.56f, 1});
}

void PaintGlyph(Painter& p, Action action) {
  switch (action) {
    case Action::ClearWind: PaintClearWind(p); return;
    case Action::MaxZoom: PaintMaxZoom(p); return;
    case Action::ScoreBonus: PaintScoreBonus(p); return;
    case Action::None: PaintNone(p); return;
  }
}

constexpr float kTileHalf = 0.97f, kTileRadius = 0.26f;

void PaintTile(Painter& p, Action action) {
  const Color c = BoostColor(action);
  auto tile = [](Vec2 q) { return RoundedSquare(q, kTileHalf, kTileRadius); };
  p.Paint(tile, {c.r * 0.62f, c.g * 0.62f, c.b * 0.62f, 1});
  // A lighter face inside a darker rim, brighter towards the top.
  p.Paint([](Vec2 q) { return RoundedSquare(q, kTileHalf - 0.07f, kTileRadius - 0.05f); }, c);
  // This intersection limits the 10 percent white to the part of the face above y = 0.35.
  p.Paint([](Vec2 q) { return std::max(RoundedSquare(q, kTileHalf - 0.07f, kTileRadius - 0.05f), -q.y + 0.35f); },
          {1, 1, 1, 0.10f});
}

}  // namespace

Color BoostColor(Action action) {
  switch (action) {
    case Action::ClearWind: return {0.22f, 0.56f, 0.90f, 1};
    case Action::MaxZoom: return {0.14f, 0.52f, 0.36f, 1};
    case Action::ScoreBonus: return {0.50f, 0.30f, 0.74f, 1};
    case Action::None: break;
  }
  return {0.80f, 0.83f, 0.87f, 1};
}

std::shared_ptr<engine::Texture> BoostGlyphTexture(Action action, int size) {
  Painter p(std::max(size, 8));
  PaintGlyph(p, action);
  return p.ToTexture();
}

std::shared_ptr<engine::Texture> BoostIconTexture(Action action, int size) {
  Painter p(std::max(size, 8));
  PaintTile(p, action);
  PaintGlyph(p, action);
  return p.ToTexture();
}

namespace {

// MakeSpriteSet stores by enum value in an array sized by this list, so the list must name every
// action and the values must run from 0 without gaps.
constexpr Action kActions[] = {Action::None, Action::ClearWind, Action::MaxZoom, Action::ScoreBonus};
using SpriteSet = std::array<std::shared_ptr<const engine::ui::Sprite>, std::size(kActions)>;

/// One sprite per action, named prefix + the action's name, painted once per run.
SpriteSet MakeSpriteSet(const std::string& prefix, std::shared_ptr<engine::Texture> (*paint)(Action)) {
  SpriteSet out;
  for (Action a : kActions) out[static_cast<size_t>(a)] = engine::ui::MakeSprite(prefix + Booster::Name(a), paint(a));
  return out;
}

std::shared_ptr<engine::Texture> PaintedTile(Action a) {
  Painter p(kSpriteSize);
  PaintTile(p, a);
  return p.ToTexture();
}

}  // namespace

std::shared_ptr<const engine::ui::Sprite> BoostGlyphSprite(Action action) {
  // All four pictures are painted on the first call, whichever action it asks for; the language
  // makes this initialisation run once even with several threads. The action is used as an index
  // unchecked.
  static const SpriteSet sprites =
      MakeSpriteSet("BoostGlyph", [](Action a) { return BoostGlyphTexture(a, kSpriteSize); });
  return sprites[static_cast<size_t>(action)];
}

std::shared_ptr<const engine::ui::Sprite> BoostIconSprite(Action action) {
  static const SpriteSet sprites =
      MakeSpriteSet("BoostIcon", [](Action a) { return BoostIconTexture(a, kSpriteSize); });
  return sprites[static_cast<size_t>(action)];
}

std::shared_ptr<const engine::ui::Sprite> BoostTileSprite(Action action) {
  static const SpriteSet sprites = MakeSpriteSet("BoostTile", PaintedTile);
  return sprites[static_cast<size_t>(action)];
}

}  // namespace content::art
