#include "art/customize_art.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "art/sights.h"
#include "engine/render.h"
#include "engine/texture_cells.h"

namespace content::art {
namespace {

using engine::Color;
using engine::Vec2;

/// Coverage of a shape from its signed distance in pixels (negative inside), over one pixel.
float Cover(float distance) { return std::clamp(0.5f - distance, 0.0f, 1.0f); }

float RoundedBoxDistance(Vec2 p, Vec2 centre, Vec2 half, float radius) {
  const Vec2 q = glm::abs(p - centre) - half + Vec2(radius);
  return glm::length(glm::max(q, Vec2(0))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

float SegmentDistance(Vec2 p, Vec2 a, Vec2 b, float halfWidth) {
  const Vec2 ab = b - a;
  const float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
  return glm::length(p - (a + ab * t)) - halfWidth;
}

/// A texture painted pixel by pixel at pixel centres (y up).
std::shared_ptr<engine::Texture> Paint(int width, int height, const std::function<Color(Vec2)>& shade) {
  auto texture = std::make_shared<engine::Texture>(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      texture->SetPixel(x, y, shade({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f}));
  return texture;
}

/// White at the given coverage; clear pixels stay white so filtering adds no dark fringe.
Color White(float alpha) { return {1, 1, 1, alpha}; }

/// A rounded plate of fill with a border of the given width and colour, on a transparent square.
std::shared_ptr<const engine::ui::Sprite> Frame(const char* name, Color fill, Color border, float borderWidth) {
  const float s = static_cast<float>(kRedDotFrameSize);
  auto texture = Paint(kRedDotFrameSize, kRedDotFrameSize, [&](Vec2 p) {
    const float d = RoundedBoxDistance(p, Vec2(s / 2), Vec2(s / 2 - 1), 30);
    const float outer = Cover(d);
    const float inner = Cover(d + borderWidth);
    Color c = engine::math::Lerp(border, fill, inner);
    c.a *= outer;
    if (outer <= 0) c = {border.r, border.g, border.b, 0};
    return c;
  });
  return engine::ui::MakeSprite(name, std::move(texture));
}

}  // namespace

std::shared_ptr<const engine::ui::Sprite> PadlockSprite() {
  static const auto sprite = engine::ui::MakeSprite(
      "Padlock", Paint(96, 120, [](Vec2 p) {
        // The body, with a keyhole (a round head over a tapering slot) cut out of it.
        const float body = RoundedBoxDistance(p, {48, 36}, {40, 32}, 10);
        const float hole = std::min(glm::length(p - Vec2(48, 44)) - 9, SegmentDistance(p, {48, 42}, {48, 20}, 4.5f));
        const float solid = std::max(body, -hole);
        // The shackle: a thick arch on two legs standing in the body.
        const Vec2 c{48, 74};
        const float arch = p.y >= c.y ? std::abs(glm::length(p - c) - 24) - 7 : 1e9f;
        const float legs =
            std::min(SegmentDistance(p, {24, 56}, {24, 74}, 7), SegmentDistance(p, {72, 56}, {72, 74}, 7));
        return White(Cover(std::min({solid, arch, legs})));
      }));
  return sprite;
}

std::shared_ptr<const engine::ui::Sprite> TickSprite() {
  static const auto sprite = engine::ui::MakeSprite("Tick", Paint(96, 96, [](Vec2 p) {
                                                      const Color green{0.30f, 0.76f, 0.42f, 1};
                                                      const float disc = glm::length(p - Vec2(48)) - 46;
                                                      const float tick =
                                                          std::min(SegmentDistance(p, {26, 50}, {42, 32}, 6),
                                                                   SegmentDistance(p, {42, 32}, {71, 64}, 6));
                                                      Color c = engine::math::Lerp(green, Color::White(), Cover(tick));
                                                      c.a = Cover(disc);
                                                      return c;
                                                    }));
  return sprite;
}

std::shared_ptr<const engine::ui::Sprite> HeartSprite() {
  static const auto sprite = engine::ui::MakeSprite(
      "Heart", Paint(96, 88, [](Vec2 p) {
        // Two discs on the upper edges of a square turned 45 degrees: a heart pointing down.
        const Vec2 q = p - Vec2(48, 46);
        const float left = glm::length(q - Vec2(-18, 12)) - 23;
        const float right = glm::length(q - Vec2(18, 12)) - 23;
        const float k = 0.70710678f;
        const Vec2 c = q - Vec2(0, -4);
        const float square = RoundedBoxDistance({k * (c.x + c.y), k * (c.y - c.x)}, Vec2(0), Vec2(24), 3);
        return White(Cover(std::min({left, right, square})));
      }));
  return sprite;
}

std::shared_ptr<const engine::ui::Sprite> ChevronSprite(bool pointsRight) {
  auto make = [](bool right) {
    return engine::ui::MakeSprite(right ? "ChevronRight" : "ChevronLeft", Paint(64, 96, [right](Vec2 p) {
                                    if (right) p.x = 64 - p.x;
                                    const float d = std::min(SegmentDistance(p, {46, 82}, {18, 48}, 7),
                                                             SegmentDistance(p, {18, 48}, {46, 14}, 7));
                                    return White(Cover(d));
                                  }));
  };
  static const auto left = make(false), right = make(true);
  return pointsRight ? right : left;
}

std::shared_ptr<const engine::ui::Sprite> RedDotLockedFrame() {
  static const auto sprite = Frame("RedDotLocked", {0.13f, 0.16f, 0.20f, 1}, {0.24f, 0.28f, 0.33f, 1}, 4);
  return sprite;
}

std::shared_ptr<const engine::ui::Sprite> RedDotActiveFrame() {
  static const auto sprite = Frame("RedDotActive", {0.16f, 0.22f, 0.29f, 1}, {0.66f, 0.73f, 0.80f, 1}, 5);
  return sprite;
}

std::shared_ptr<const engine::ui::Sprite> RedDotChosenFrame() {
  static const auto sprite = Frame("RedDotChosen", {0.20f, 0.24f, 0.28f, 1}, {0.97f, 0.56f, 0.16f, 1}, 10);
  return sprite;
}

std::shared_ptr<const engine::ui::Sprite> RedDotPictureSprite(int style) {
  // The reticle kinds and tints the three sights carry on their lenses (art/sights.cpp), so the
  // window's picture is the mark the player will see through the sight.
  struct Look {
    ReticleStyle reticle;
    Color tint;
  };
  static const Look kLooks[] = {{ReticleStyle::CircleDot, {1, 0.18f, 0.12f, 1}},
                                {ReticleStyle::Cross, {1, 0.30f, 0.10f, 1}},
                                {ReticleStyle::Dot, {0.25f, 1, 0.35f, 1}}};
  static const std::shared_ptr<const engine::ui::Sprite> sprites[] = {
      engine::ui::MakeSprite("RedDot0", ReticleTexture(160, kLooks[0].reticle, kLooks[0].tint)),
      engine::ui::MakeSprite("RedDot1", ReticleTexture(160, kLooks[1].reticle, kLooks[1].tint)),
      engine::ui::MakeSprite("RedDot2", ReticleTexture(160, kLooks[2].reticle, kLooks[2].tint))};
  const int n = static_cast<int>(std::size(sprites));
  return sprites[((style % n) + n) % n];
}

}  // namespace content::art
