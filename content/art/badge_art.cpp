/*
 * Paints achievement medallions, badges and badge pads pixel by pixel from signed distances and
 * keeps the finished sprites in statics. The two glyph sprites clamp the tier, look up their key
 * through Cached, and on a miss give Paint a shading lambda. That lambda stacks shapes from back
 * to front: a distance in unit coordinates is divided by the pixel size, Cover turns it into
 * coverage and Over blends the colour in. Shapes combine by min for a union and max for an
 * intersection; max with a negated distance cuts a hole.
 */
#include "art/badge_art.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "engine/math.h"
#include "engine/render.h"
#include "engine/texture_cells.h"

namespace content::art {
namespace {

using engine::Color;
using engine::Vec2;

constexpr float kPi = 3.14159265f;
// Far larger than the distances in these pictures, so it can start a min chain, and as a glyph's
// distance it gives zero coverage.
constexpr float kFar = 1e9f;

/// Coverage of a shape from its signed distance in pixels (negative inside), over one pixel.
float Cover(float distance) { return std::clamp(0.5f - distance, 0.0f, 1.0f); }

// half is the outer half-size with the rounding included: a larger radius rounds the corners
// without growing the box.
float Box(Vec2 p, Vec2 centre, Vec2 half, float radius = 0) {
  const Vec2 q = glm::abs(p - centre) - half + Vec2(radius);
  // The length term is zero inside and the min term is zero outside, so one sum gives a correctly
  // signed distance on both sides of the edge.
  return glm::length(glm::max(q, Vec2(0))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

// A thick line with round ends. a and b must differ, because the projection divides by the squared
// length of ab.
float Segment(Vec2 p, Vec2 a, Vec2 b, float halfWidth) {
  const Vec2 ab = b - a;
  // Clamping t keeps the nearest point between a and b; beyond an end the distance is to that end
  // point, which makes the round cap.
  const float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
  return glm::length(p - (a + ab * t)) - halfWidth;
}

float Disc(Vec2 p, Vec2 centre, float radius) { return glm::length(p - centre) - radius; }
// The band straddles the circle: radius 0.62 with halfWidth 0.075 covers 0.545 to 0.695 from the
// centre.
float Ring(Vec2 p, Vec2 centre, float radius, float halfWidth) {
  return std::abs(glm::length(p - centre) - radius) - halfWidth;
}

/// A hexagon with a point at the top, circumradius r.
float Hexagon(Vec2 p, float r) {
  // The flat-topped form on the swapped axes.
  p = glm::abs(Vec2(p.y, p.x));
  const Vec2 k{-0.866025404f, 0.5f};
  // Points beyond the slanted side are mirrored across it, so one flat edge is left to measure.
  // The tip (0, r) becomes (r, 0) after the swap, then (-0.5r, 0.866r) here, which is an end of
  // that edge and gives distance 0.
  p -= 2.0f * std::min(glm::dot(k, p), 0.0f) * k;
  // Distance from the centre to the middle of a side, cos(30 degrees) times the circumradius.
  const float inner = r * 0.866025404f;
  p -= Vec2(std::clamp(p.x, -0.5f * r, 0.5f * r), inner);
  return glm::length(p) * (p.y < 0 ? -1.0f : 1.0f);
}

/// A five-pointed star of outer radius r (inner radius 0.45 r), by polygon edges.
float Star(Vec2 p, float r) {
  std::array<Vec2, 10> points;
  for (int i = 0; i < 10; ++i) {
    // Starts at the top and steps 36 degrees; even points lie on the outer radius, odd ones on the
    // inner.
    const float angle = kPi / 2 + static_cast<float>(i) * kPi / 5;
    const float radius = i % 2 == 0 ? r : r * 0.45f;
    points[static_cast<size_t>(i)] = {std::cos(angle) * radius, std::sin(angle) * radius};
  }
  float d = kFar;
  bool inside = false;
  // j trails i by one and starts at the last point, so the outline closes without a special case.
  for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
    // A half width of 0 leaves the plain, unsigned distance to the edge; the sign comes from the
    // crossing test below.
    d = std::min(d, Segment(p, points[j], points[i], 0));
    const Vec2 a = points[i], b = points[j];
    // Even-odd rule: each edge crossed by a ray towards +x flips inside. The first test also
    // guarantees a.y and b.y differ, so the division cannot be by zero and must stay behind it.
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside ? -d : d;
}

/// Glyph shapes in unit space (about -1..1), as signed distances in the same units.
float Glyph(std::string_view glyph, Vec2 p) {
  if (glyph == "shot") {
    float d = Ring(p, {0, 0}, 0.62f, 0.075f);
    d = std::min(d, Disc(p, {0, 0}, 0.13f));
    // Four arms from 0.3 to 0.95 cross the ring and leave a gap around the centre dot.
    for (Vec2 dir : {Vec2(1, 0), Vec2(-1, 0), Vec2(0, 1), Vec2(0, -1)})
      d = std::min(d, Segment(p, dir * 0.3f, dir * 0.95f, 0.075f));
    return d;
  }
  if (glyph == "ten") {
    return std::min({Ring(p, {0, 0}, 0.78f, 0.08f), Ring(p, {0, 0}, 0.46f, 0.08f), Disc(p, {0, 0}, 0.18f)});
  }
  // A star reaches 0.95 above its centre but only about 0.77 below it; lowering it by 0.05 makes
  // that about 0.90 and 0.82, so it looks centred.
  if (glyph == "bull") return Star(p - Vec2(0, -0.05f), 0.95f);
  if (glyph == "wind") {
    float d = kFar;
    const float ys[] = {0.45f, 0.0f, -0.45f};
    const float lengths[] = {1.3f, 1.6f, 1.0f};
    for (int i = 0; i < 3; ++i) {
      const float y = ys[i], x0 = -0.85f, x1 = x0 + lengths[i];
      d = std::min(d, Segment(p, {x0, y}, {x1, y}, 0.08f));
      // a curl at the end of each gust
      const Vec2 c{x1, y + 0.17f};
      const Vec2 q = p - c;
      // The curl's circle sits one radius above the gust's end, so the two touch. Skipping its
      // lower left quarter leaves the curl open where the line runs in.
      if (q.x >= -0.02f || q.y >= 0) d = std::min(d, Ring(p, c, 0.17f, 0.08f));
    }
    return d;
  }
  if (glyph == "cash") {
    // a banknote: an outlined note with a coin-sized mark in the middle and a dot at either end
    const float note = std::abs(Box(p, {0, 0}, {0.86f, 0.52f}, 0.1f)) - 0.075f;
    return std::min({note, Ring(p, {0, 0}, 0.24f, 0.07f), Disc(p, {-0.56f, 0}, 0.08f), Disc(p, {0.56f, 0}, 0.08f)});
  }
  if (glyph == "miss") {
    return std::min({Ring(p, {0, 0}, 0.78f, 0.08f), Segment(p, {-0.42f, -0.42f}, {0.42f, 0.42f}, 0.1f),
                     Segment(p, {-0.42f, 0.42f}, {0.42f, -0.42f}, 0.1f)});
  }
  if (glyph == "zoom") {
    const Vec2 c{-0.15f, 0.15f};
    // The handle starts about 0.59 from the lens centre, inside the ring's outer edge at 0.64, so
    // the two join without a gap.
    return std::min({Ring(p, c, 0.55f, 0.09f), Segment(p, {0.27f, -0.27f}, {0.8f, -0.8f}, 0.14f),
                     Segment(p, c - Vec2(0.28f, 0), c + Vec2(0.28f, 0), 0.08f),
                     Segment(p, c - Vec2(0, 0.28f), c + Vec2(0, 0.28f), 0.08f)});
  }
  if (glyph == "bonus") {
    return std::min(Box(p, {0, 0}, {0.8f, 0.2f}, 0.06f), Box(p, {0, 0}, {0.2f, 0.8f}, 0.06f));
  }
  if (glyph == "score") {
    // Intersecting with the half-plane below y = 0.55 cuts the disc flat, exactly where the rim's
    // bar begins (0.62 - 0.07).
    const float bowl = std::max(Disc(p, {0, 0.35f}, 0.55f), p.y - 0.55f);
    const float rim = Box(p, {0, 0.62f}, {0.55f, 0.07f});
    // The inner part of each ring disappears in the bowl's union, which leaves the outer arcs as
    // handles.
    const float handles = std::min(Ring(p, {-0.55f, 0.4f}, 0.2f, 0.06f), Ring(p, {0.55f, 0.4f}, 0.2f, 0.06f));
    const float stem = Box(p, {0, -0.32f}, {0.09f, 0.2f});
    const float base = Box(p, {0, -0.62f}, {0.4f, 0.1f}, 0.04f);
    return std::min({bowl, rim, handles, stem, base});
  }
  // An unknown name draws nothing, so the face stays empty.
  return kFar;
}

// The base colour of the rim and a paler one for its bevel; the achievement icon also uses the
// paler one for its glyph.
struct Metal {
  Color rim, light;
};
Metal MetalOf(int tier) {
  switch (std::clamp(tier, 1, 3)) {
    case 1: return {{0.78f, 0.50f, 0.27f, 1}, {0.93f, 0.70f, 0.48f, 1}};
    case 2: return {{0.70f, 0.76f, 0.82f, 1}, {0.90f, 0.93f, 0.96f, 1}};
    default: return {{0.93f, 0.74f, 0.25f, 1}, {1.00f, 0.90f, 0.55f, 1}};
  }
}

/// The badge face's colour: one per glyph, readable against white glyphs.
Color FaceOf(std::string_view glyph) {
  if (glyph == "shot") return {0.20f, 0.45f, 0.78f, 1};
  if (glyph == "ten") return {0.78f, 0.26f, 0.24f, 1};
  if (glyph == "bull") return {0.55f, 0.30f, 0.70f, 1};
  if (glyph == "wind") return {0.16f, 0.55f, 0.62f, 1};
  if (glyph == "cash") return {0.22f, 0.56f, 0.32f, 1};
  if (glyph == "miss") return {0.42f, 0.45f, 0.50f, 1};
  if (glyph == "zoom") return {0.24f, 0.58f, 0.40f, 1};
  if (glyph == "bonus") return {0.62f, 0.28f, 0.58f, 1};
  if (glyph == "score") return {0.82f, 0.46f, 0.14f, 1};
  // Neutral fallback for names without a colour of their own.
  return {0.30f, 0.35f, 0.42f, 1};
}

/// Paints over what is there: src at coverage a.
Color Over(Color dst, Color src, float a) {
  const float sa = src.a * a;
  // Colours are stored unmultiplied by alpha, so the mix is divided by outA again. White at
  // coverage 0.5 over a clear pixel gives pure white at alpha 0.5, not grey.
  const float outA = sa + dst.a * (1 - sa);
  // Avoids dividing by zero, and keeps src's colour in the clear pixel so that filtering blends
  // towards it at the edge.
  if (outA <= 0) return {src.r, src.g, src.b, 0};
  auto mix = [&](float s, float d) { return (s * sa + d * dst.a * (1 - sa)) / outA; };
  return {mix(src.r, dst.r), mix(src.g, dst.g), mix(src.b, dst.b), outA};
}

/// A size x size texture painted at pixel centres; shade gets unit coordinates (-1..1, y up) and
/// the size of a pixel in those units.
std::shared_ptr<engine::Texture> Paint(int size, const std::function<Color(Vec2, float)>& shade) {
  auto texture = std::make_shared<engine::Texture>(size, size);
  const float half = static_cast<float>(size) / 2;
  // The width of one pixel in unit coordinates: for size 160, 1/80 = 0.0125. Dividing a unit
  // distance by it gives the pixels Cover expects.
  const float pixel = 1 / half;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const Vec2 u{(static_cast<float>(x) + 0.5f - half) / half, (static_cast<float>(y) + 0.5f - half) / half};
      texture->SetPixel(x, y, shade(u, pixel));
    }
  return texture;
}

using Key = std::pair<std::string, int>;

// Calls make only on a miss. Nothing erases an entry, so later calls with an equal key share the
// same sprite.
std::shared_ptr<const engine::ui::Sprite> Cached(
    std::map<Key, std::shared_ptr<const engine::ui::Sprite>>& cache, const Key& key,
    const std::function<std::shared_ptr<const engine::ui::Sprite>()>& make) {
  auto it = cache.find(key);
  if (it == cache.end()) it = cache.emplace(key, make()).first;
  return it->second;
}

}  // namespace

// An exact, case-sensitive match. Keep the list in step with Glyph and FaceOf: a name listed here
// but absent there passes the check and still draws an empty grey face.
bool IsIconGlyph(std::string_view glyph) {
  for (std::string_view known : {"shot", "ten", "bull", "wind", "cash", "miss", "zoom", "bonus", "score"})
    if (glyph == known) return true;
  return false;
}

std::shared_ptr<const engine::ui::Sprite> AchievementIconSprite(std::string_view glyph, int tier) {
  static std::map<Key, std::shared_ptr<const engine::ui::Sprite>> cache;
  // Clamped before the key is built, so tiers 3 and 7 share one cache entry instead of painting
  // the picture twice.
  tier = std::clamp(tier, 1, 3);
  const std::string name(glyph);
  return Cached(cache, {name, tier}, [&] {
    const Metal metal = MetalOf(tier);
    const Color face{0.09f, 0.13f, 0.19f, 1};
    return engine::ui::MakeSprite("Achievement_" + name + std::to_string(tier),
                                  Paint(kAchievementIconSize, [&](Vec2 u, float px) {
                                    Color c{metal.rim.r, metal.rim.g, metal.rim.b, 0};
                                    // Starts clear but in the rim's colour. The disc stops at
                                    // 0.98, about one pixel short of the border at this size,
                                    // which leaves room for its soft edge.
                                    c = Over(c, metal.rim, Cover(Disc(u, {0, 0}, 0.98f) / px));
                                    // a lighter bevel on the rim's upper half
                                    c = Over(c, metal.light,
                                             0.6f * Cover(Ring(u, {0, 0.02f}, 0.9f, 0.03f) / px) *
                                                 std::clamp(u.y * 2, 0.0f, 1.0f));
                                    c = Over(c, face, Cover(Disc(u, {0, 0}, 0.8f) / px));
                                    // Dividing u by 0.56 shrinks the glyph to 0.56 of its unit
                                    // size; multiplying the result by 0.56 turns it back into the
                                    // distance scale px uses, so the edge stays one pixel soft.
                                    c = Over(c, metal.light, Cover(Glyph(name, u / 0.56f) * 0.56f / px));
                                    return c;
                                  }));
  });
}

std::shared_ptr<const engine::ui::Sprite> BadgeSprite(std::string_view glyph, int tier) {
  static std::map<Key, std::shared_ptr<const engine::ui::Sprite>> cache;
  tier = std::clamp(tier, 1, 3);
  const std::string name(glyph);
  return Cached(cache, {name, tier}, [&] {
    const Metal metal = MetalOf(tier);
    const Color face = FaceOf(name);
    // The face colour darkened by 30 percent, so the tails stand apart from the face.
    const Color ribbon{face.r * 0.7f, face.g * 0.7f, face.b * 0.7f, 1};
    return engine::ui::MakeSprite("Badge_" + name + std::to_string(tier), Paint(kBadgeSize, [&](Vec2 u, float px) {
                                    Color c{1, 1, 1, 0};
                                    // two ribbon tails behind the hexagon, cut into a notch at their ends
                                    for (float side : {-1.0f, 1.0f}) {
                                      const float tail = Segment(u, {side * 0.28f, -0.2f}, {side * 0.5f, -0.9f}, 0.17f);
                                      // The disc is centred below the tail's end and reaches up to
                                      // y = -0.86; subtracting it leaves two points.
                                      const float notch = Disc(u, {side * 0.5f, -1.02f}, 0.16f);
                                      c = Over(c, ribbon, Cover(std::max(tail, -notch) / px));
                                    }
                                    const Vec2 h = u - Vec2(0, 0.1f);
                                    // Subtracting 0.04 grows the hexagon and rounds its corners.
                                    // With the shift of 0.1 its tip lands on the upper border:
                                    // 0.86 + 0.04 + 0.1 = 1.
                                    c = Over(c, metal.rim, Cover((Hexagon(h, 0.86f) - 0.04f) / px));
                                    c = Over(c, metal.light,
                                             0.7f * Cover(std::abs(Hexagon(h, 0.8f)) / px - 0.8f) *
                                                 std::clamp(h.y * 2, 0.0f, 1.0f));
                                    c = Over(c, face, Cover(Hexagon(h, 0.7f) / px));
                                    c = Over(c, Color::White(), Cover(Glyph(name, h / 0.42f) * 0.42f / px));
                                    return c;
                                  }));
  });
}

std::shared_ptr<const engine::ui::Sprite> BadgePadSprite(bool collected) {
  auto make = [](bool lit) {
    const Color fill = lit ? Color{0.14f, 0.27f, 0.22f, 1} : Color{0.13f, 0.17f, 0.23f, 1};
    const Color edge = lit ? Color{0.30f, 0.76f, 0.42f, 1} : Color{0.22f, 0.27f, 0.33f, 1};
    // Unit lengths: on the 144 pixel pad 0.07 is about 5 pixels and 0.03 about 2.
    const float border = lit ? 0.07f : 0.03f;
    return engine::ui::MakeSprite(lit ? "BadgePadCollected" : "BadgePad", Paint(kBadgePadSize, [=](Vec2 u, float px) {
                                    const float d = Box(u, {0, 0}, {0.97f, 0.97f}, 0.28f);
                                    Color c{edge.r, edge.g, edge.b, 0};
                                    c = Over(c, edge, Cover(d / px));
                                    // Adding border to the distance insets the fill by that much,
                                    // so the edge colour stays visible as an even outline.
                                    c = Over(c, fill, Cover((d + border) / px));
                                    return c;
                                  }));
  };
  // Both pads are painted on the first call, whichever one is asked for.
  static const auto openPad = make(false), collectedPad = make(true);
  return collected ? collectedPad : openPad;
}

}  // namespace content::art
