/*
 * Paints the number atlas and hole decal for ring targets and assembles the props that carry them.
 * On the face side, RingFaceMaterial falls back to RingNumberAtlas, which asks RingNumberCell for
 * the place of each value and has DrawNumber rasterise the strokes from DigitStrokes there. On the
 * prop side, the rig builders collect shapes in MeshBuilders, turn each group into a child object
 * through Part, and hand back the face mount plus, for moving rigs, the part to move and its
 * range. No mutable state is shared between calls. A moving part's marker has to exist before the
 * meshes and mount that hang from it.
 */
#include "art/target_art.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "art/meshes.h"
#include "engine/math.h"
#include "engine/random.h"

namespace content::art {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

// ---------------------------------------------------------------- ring faces

std::vector<RingStyle> ClassicRingStyles(int rings) {
  // The lower bound keeps the list from being empty; the upper one matches five bands of two
  // rings.
  rings = std::clamp(rings, 1, 10);
  // Bands from the centre out. Lightness alternates (dark red, near-white, mid blue, black,
  // bright orange) so neighbours separate for every kind of colour vision.
  struct Band {
    Color face, number;
  };
  static constexpr std::array<Band, 5> kBands = {{
      {{0.80f, 0.10f, 0.12f, 1}, {1, 1, 1, 1}},              // red, white numbers
      {{0.95f, 0.95f, 0.93f, 1}, {0.05f, 0.05f, 0.06f, 1}},  // white, black numbers
      {{0.16f, 0.42f, 0.86f, 1}, {1, 1, 1, 1}},              // blue, white numbers
      {{0.09f, 0.09f, 0.10f, 1}, {1, 1, 1, 1}},              // black, white numbers
      {{0.95f, 0.45f, 0.08f, 1}, {0.05f, 0.05f, 0.06f, 1}},  // orange, black numbers
  }};
  // The switch is at six rings, so counts between 6 and 9 still use pairs and stop part-way
  // through the palette: 7 rings give two red, two white, two blue and one black.
  const int perBand = rings > 5 ? 2 : 1;
  std::vector<RingStyle> out;
  for (int i = 0; i < rings; ++i) {
    const Band& band = kBands[static_cast<size_t>(std::min(i / perBand, 4))];
    // Scores fall by one per ring going outwards: with 10 rings, i = 0 is worth 10 and i = 9 is
    // worth 1.
    out.push_back({band.face, band.number, rings - i, true});
  }
  return out;
}

namespace {

using Stroke = std::vector<Vec2>;  // a polyline in the glyph's unit box (x right, y up)

// Appends steps + 1 points of an ellipse arc to whatever s already holds, so an arc added after
// other points is joined to them by a straight segment. Angles run counter-clockwise from +x; a
// toDeg below fromDeg draws clockwise.
void Arc(Stroke& s, Vec2 c, Vec2 r, float fromDeg, float toDeg, int steps = 14) {
  for (int i = 0; i <= steps; ++i) {
    const float a =
        engine::math::kDeg2Rad * (fromDeg + (toDeg - fromDeg) * static_cast<float>(i) / static_cast<float>(steps));
    s.push_back(c + Vec2(std::cos(a) * r.x, std::sin(a) * r.y));
  }
}

// The strokes of one digit, drawn with round pens: a plain, bold numeral face of our own, so the
// atlas needs no font file.
std::vector<Stroke> DigitStrokes(int d) {
  std::vector<Stroke> out;
  Stroke s;
  // Each entry pushed to out is a separate pen stroke: DrawNumber links neighbouring points inside
  // a stroke and never across two strokes.
  switch (d) {
    case 0:
      Arc(s, {0.5f, 0.5f}, {0.34f, 0.42f}, 0, 360, 32);
      out.push_back(s);
      break;
    case 1:
      out.push_back({{0.26f, 0.74f}, {0.54f, 0.92f}, {0.54f, 0.08f}});
      out.push_back({{0.28f, 0.08f}, {0.80f, 0.08f}});
      break;
    case 2:
      // The bowl sweeps clockwise over the top, then the two added points draw the diagonal and
      // the base in the same stroke.
      Arc(s, {0.5f, 0.66f}, {0.32f, 0.26f}, 165, -10);
      s.push_back({0.18f, 0.08f});
      s.push_back({0.84f, 0.08f});
      out.push_back(s);
      break;
    case 3: {
      // The upper bowl ends at -90 degrees, (0.5, 0.71 - 0.21) = (0.5, 0.50), exactly where the
      // lower one starts at 90 degrees, (0.5, 0.29 + 0.21), so the two strokes meet at the waist.
      Arc(s, {0.5f, 0.71f}, {0.29f, 0.21f}, 160, -90);
      Stroke b;
      Arc(b, {0.5f, 0.29f}, {0.33f, 0.21f}, 90, -165);
      out.push_back(s);
      out.push_back(b);
      break;
    }
    case 4: out.push_back({{0.66f, 0.08f}, {0.66f, 0.92f}, {0.14f, 0.32f}, {0.88f, 0.32f}}); break;
    case 5:
      s = {{0.80f, 0.92f}, {0.26f, 0.92f}, {0.22f, 0.54f}};
      Arc(s, {0.5f, 0.33f}, {0.33f, 0.25f}, 140, -160);
      out.push_back(s);
      break;
    case 6: {
      Arc(s, {0.5f, 0.32f}, {0.32f, 0.24f}, 0, 360, 28);
      Stroke tail = {{0.76f, 0.88f}, {0.56f, 0.93f}, {0.36f, 0.86f}, {0.22f, 0.64f}, {0.18f, 0.36f}};
      out.push_back(s);
      out.push_back(tail);
      break;
    }
    case 7: out.push_back({{0.14f, 0.92f}, {0.86f, 0.92f}, {0.40f, 0.08f}}); break;
    case 8: {
      Arc(s, {0.5f, 0.72f}, {0.25f, 0.20f}, 0, 360, 24);
      Stroke b;
      Arc(b, {0.5f, 0.29f}, {0.31f, 0.22f}, 0, 360, 28);
      out.push_back(s);
      out.push_back(b);
      break;
    }
    default: {  // 9: the 6 turned half a turn
      for (Stroke& stroke : DigitStrokes(6)) {
        // Subtracting from (1, 1) turns a point half a turn about the box centre (0.5, 0.5): the
        // tail's end (0.18, 0.36) lands at (0.82, 0.64).
        for (Vec2& p : stroke) p = Vec2(1, 1) - p;
        out.push_back(stroke);
      }
      break;
    }
  }
  return out;
}

// Projects p onto the line through a and b, clamps the parameter to the segment's ends and
// measures to that point. The clamp gives strokes their round caps, and the len2 test avoids
// dividing by zero when both ends coincide.
float SegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
  const Vec2 ab = b - a;
  const float len2 = glm::dot(ab, ab);
  const float t = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
  return glm::length(p - (a + ab * t));
}

// Paints the number into the pixel rectangle as white coverage in the alpha channel.
void DrawNumber(std::vector<uint8_t>& rgba, int texWidth, engine::Rect cell, int value) {
  const std::string digits = std::to_string(value);
  // The whole layout scales from the cell width, which assumes a square cell. In a 128 pixel cell,
  // margin is 7.68, pen 8.32 and glyphH 96.
  const float size = cell.width;
  const float margin = size * 0.06f;
  const float pen = size * 0.065f;  // pen radius: strokes 13 % of the cell, bold enough to survive distance
  const float glyphH = size - 2 * margin - 2 * pen;
  const float gap = digits.size() > 1 ? size * 0.03f : 0.0f;  // air between the two digits of a pair
  // The glyph box holds pen centre lines, so a pen radius is taken off each side to keep the ink
  // inside the margin. The pair formula splits the cell between exactly two digits; a third would
  // not fit. For 128 pixels a pair gets 37.76 each, a single digit 59.52.
  const float glyphW = digits.size() > 1 ? (size - 2 * margin - gap) / 2 - 2 * pen : glyphH * 0.62f;
  const float advance = glyphW + 2 * pen + gap;
  // The last digit has no gap after it, so one gap is added back before halving the spare room.
  // For a pair in a 128 pixel cell this gives (128 - 116.48 + 3.84) / 2 + 8.32 = 16, which is
  // margin plus pen.
  const float startX = cell.x + (size - advance * static_cast<float>(digits.size()) + gap) * 0.5f + pen;
  // Map every stroke into pixels once.
  std::vector<std::pair<Vec2, Vec2>> segments;
  for (size_t k = 0; k < digits.size(); ++k) {
    const Vec2 origin(startX + advance * static_cast<float>(k), cell.y + margin + pen);
    for (const Stroke& stroke : DigitStrokes(digits[k] - '0'))
      for (size_t i = 0; i + 1 < stroke.size(); ++i)
        segments.push_back({origin + stroke[i] * Vec2(glyphW, glyphH), origin + stroke[i + 1] * Vec2(glyphW, glyphH)});
  }
  // These casts lose nothing as long as the cell starts and ends on whole pixels, which the
  // rounding of the size in RingNumberAtlas provides.
  const int x0 = static_cast<int>(cell.x), y0 = static_cast<int>(cell.y);
  const int w = static_cast<int>(cell.width), h = static_cast<int>(cell.height);
  // Nearest stroke distance per pixel, each segment visiting only the pixels its pen can reach.
  std::vector<float> nearest(static_cast<size_t>(w) * static_cast<size_t>(h), 1e9f);
  for (const auto& [a, b] : segments) {
    // The box is widened by the pen plus one pixel, enough for the half-pixel soft edge, then
    // clipped to the cell so that no digit can write into its neighbour. Pixels left out keep the
    // 1e9 distance and end with zero coverage.
    const int sx0 = std::max(0, static_cast<int>(std::floor(std::min(a.x, b.x) - pen - 1)) - x0);
    const int sx1 = std::min(w - 1, static_cast<int>(std::ceil(std::max(a.x, b.x) + pen + 1)) - x0);
    const int sy0 = std::max(0, static_cast<int>(std::floor(std::min(a.y, b.y) - pen - 1)) - y0);
    const int sy1 = std::min(h - 1, static_cast<int>(std::ceil(std::max(a.y, b.y) + pen + 1)) - y0);
    for (int y = sy0; y <= sy1; ++y)
      for (int x = sx0; x <= sx1; ++x) {
        // Distances are taken from the pixel's centre, hence the half-pixel offset.
        const Vec2 p(static_cast<float>(x + x0) + 0.5f, static_cast<float>(y + y0) + 0.5f);
        float& d = nearest[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
        d = std::min(d, SegmentDistance(p, a, b));
      }
  }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Turns distance into a one-pixel ramp: full half a pixel inside the pen's edge, 0.5 on the
      // edge, zero half a pixel outside. Using the nearest distance of all strokes keeps crossings
      // from adding up.
      const float coverage =
          std::clamp(pen - nearest[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] + 0.5f,
                     0.0f, 1.0f);
      const size_t i = (static_cast<size_t>(y + y0) * static_cast<size_t>(texWidth) + static_cast<size_t>(x + x0)) * 4;
      // Only alpha is written; the colour stays the white laid down by the atlas. Taking the
      // maximum means existing alpha is never lowered, so the cell must be cleared beforehand for
      // the digit to show.
      rgba[i + 3] = std::max(rgba[i + 3], engine::ToByte(coverage));
    }
}

}  // namespace

// The grid fills the right half of the atlas, four cells across and eight up. For value 7 in a
// 1024 atlas, row is 10 / 4 = 2 and column is 7 - 4 = 3, giving the 128 pixel cell at (768, 128).
engine::Rect RingNumberCell(int size, int value) {
  if (value < 1 || value > 32) return {};
  const int row = (value + 3) / 4;           // ceil(value / 4), from the bottom
  const int column = value - 4 * (row - 1);  // 1..4
  const float cell = static_cast<float>(size) / 8;
  return {static_cast<float>(size) * 0.5f + cell * static_cast<float>(column - 1), cell * static_cast<float>(row - 1),
          cell, cell};
}

std::shared_ptr<engine::Texture> RingNumberAtlas(int size) {
  // A multiple of 8 makes each cell a whole number of pixels: 1001 becomes 1008, with cells of
  // 126.
  size = std::max(64, (size + 7) / 8 * 8);
  // White everywhere, transparent right of the plain area; digits raise the alpha.
  std::vector<uint8_t> rgba(static_cast<size_t>(size) * static_cast<size_t>(size) * 4, 255);
  // The clearing starts at 0.45 and the number cells at 0.5, so it has to run before the digits
  // are drawn or it would erase them.
  const int plainEnd = static_cast<int>(static_cast<float>(size) * 0.45f);
  for (int y = 0; y < size; ++y)
    for (int x = plainEnd; x < size; ++x)
      rgba[(static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4 + 3] = 0;
  for (int value = 1; value <= 32; ++value) DrawNumber(rgba, size, RingNumberCell(size, value), value);
  auto texture = std::make_shared<engine::Texture>(size, size);
  texture->SetPixels(std::move(rgba));
  texture->wrapMode = engine::WrapMode::Clamp;
  texture->filterMode = engine::FilterMode::Bilinear;
  return texture;
}

// Each call without an atlas paints a new one at the default size, so pass one in when several
// materials can share it.
std::shared_ptr<engine::Material> RingFaceMaterial(std::shared_ptr<engine::Texture> atlas) {
  auto m = MakeMaterial("RingFace", Color::White(), engine::Material::Shading::Lit,
                        atlas ? std::move(atlas) : RingNumberAtlas(), true);
  m->alphaCutoff = 0.5f;  // the digits are cut out of the atlas and drawn with the opaque faces
  return m;
}

std::shared_ptr<engine::Texture> HoleDecalTexture(int size, uint32_t seed) {
  size = std::max(size, 16);
  engine::Random random(seed);
  // The torn edge: a few angular harmonics with random phases bend the hole and its rim.
  constexpr int kHarmonics = 5;
  float amp[kHarmonics], phase[kHarmonics], rimAmp[kHarmonics], rimPhase[kHarmonics];
  // The order of these four draws is part of the result: changing it, or the number of harmonics,
  // gives a different hole for the same seed.
  for (int k = 0; k < kHarmonics; ++k) {
    // Dividing by k + 1 weakens the faster ripples. The amplitudes add up to at most 0.08, so the
    // hole's radius stays between about 0.26 and 0.42 of the half width.
    amp[k] = random.Range(0.01f, 0.035f) / static_cast<float>(k + 1);
    phase[k] = random.Range(0.0f, 6.2831853f);
    rimAmp[k] = random.Range(0.02f, 0.06f);
    rimPhase[k] = random.Range(0.0f, 6.2831853f);
  }
  std::vector<uint8_t> rgba(static_cast<size_t>(size) * static_cast<size_t>(size) * 4);
  const float half = static_cast<float>(size) * 0.5f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Pixel centres are mapped to -1..1 across the texture, so the radii below do not depend on
      // its size.
      const float dx = (static_cast<float>(x) + 0.5f - half) / half, dy = (static_cast<float>(y) + 0.5f - half) / half;
      const float r = std::sqrt(dx * dx + dy * dy), a = std::atan2(dy, dx);
      float hole = 0.34f, rim = 0.58f;
      for (int k = 0; k < kHarmonics; ++k) {
        // Whole-number frequencies make both outlines close on themselves where atan2 jumps from
        // pi to -pi; a fractional one would leave a step there. The rim uses higher frequencies, 5
        // to 17 against 2 to 6, and so looks more ragged.
        hole += amp[k] * std::sin(static_cast<float>(k + 2) * a + phase[k]);
        rim += rimAmp[k] * std::sin(static_cast<float>(3 * k + 5) * a + rimPhase[k]);
      }
      const float px = 1 / half;  // one pixel in these units
      const float inHole = std::clamp((hole - r) / px + 0.5f, 0.0f, 1.0f);
      const float inRim = std::clamp((rim - r) / px + 0.5f, 0.0f, 1.0f);
      // Dark core, a scorched ring just outside it, then the torn light paper.
      const float scorch = std::clamp(1 - (r - hole) / 0.12f, 0.0f, 1.0f);
      Color rimColor = engine::math::Lerp(Color{0.92f, 0.88f, 0.80f, 1}, Color{0.35f, 0.30f, 0.26f, 1}, scorch * 0.8f);
      Color col = engine::math::Lerp(rimColor, Color{0.03f, 0.03f, 0.03f, 1}, inHole);
      // The maximum keeps the core opaque even where the rim's outline dips inside the hole. The
      // paper itself reaches 90 % opacity.
      const float alpha = std::max(inHole, inRim * 0.9f);
      if (alpha <= 0) col = rimColor;
      const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4;
      rgba[i] = engine::ToByte(col.r), rgba[i + 1] = engine::ToByte(col.g), rgba[i + 2] = engine::ToByte(col.b);
      rgba[i + 3] = engine::ToByte(alpha);
    }
  auto texture = std::make_shared<engine::Texture>(size, size);
  texture->SetPixels(std::move(rgba));
  return texture;
}

std::shared_ptr<engine::Mesh> HoleDecalMesh(float size) {
  auto mesh = QuadMesh({size, size});
  mesh->name = "HoleDecal";
  return mesh;
}

std::shared_ptr<engine::Material> HoleDecalMaterial() {
  auto m = MakeMaterial("HoleDecal", Color::White(), engine::Material::Shading::Unlit, HoleDecalTexture());
  // Blending keeps the decal's soft alpha edges, unlike the number faces, which use a cutoff.
  m->transparent = true;
  return m;
}

// ---------------------------------------------------------------- stands and rigs

namespace {

constexpr Color kTimber{0.58f, 0.42f, 0.26f, 1};
constexpr Color kBoard{0.72f, 0.62f, 0.46f, 1};
constexpr Color kSteelFrame{0.30f, 0.32f, 0.34f, 1};
constexpr Color kSandbag{0.62f, 0.56f, 0.42f, 1};
constexpr Color kSleeper{0.36f, 0.27f, 0.19f, 1};

// The mesh object is placed at zero under parent, so shapes in the builder must be given in the
// parent's local space.
GameObject* Part(engine::World& world, GameObject& parent, const std::string& name, const MeshBuilder& m,
                 std::shared_ptr<engine::Material> material) {
  return MeshObject(world, name, m.Build(name), std::move(material), Vec3(0), &parent.transform());
}

// A backing board behind a face of radius r centred at c (its front 3 cm behind the face).
void BackingBoard(MeshBuilder& m, Vec3 c, float r) {
  // The box is centred 0.05 back and 0.04 thick, so it spans z 0.03 to 0.07 behind the face. Its
  // side of 2.2 r leaves a border of 0.1 r beyond the face's widest points.
  m.Box(c + Vec3(0, 0, 0.03f + 0.02f), {2.2f * r, 2.2f * r, 0.04f});
}

}  // namespace

StandParts BuildTargetStand(engine::World& world, GameObject& root, StandStyle style, float faceRadius) {
  // A minimum radius keeps zero or negative input from producing flat or inverted parts.
  const float r = std::max(faceRadius, 0.05f);
  const Vec3 centre(0, r + 0.4f, 0);
  StandParts parts;
  parts.root = &root;
  MeshBuilder frame, board;
  BackingBoard(board, centre, r);
  // The legs end level with the board's top edge: for r = 1 the centre is at 1.4 and both reach
  // 2.5.
  const float legX = r * 0.8f, top = centre.y + r * 1.1f;
  if (style == StandStyle::Wooden) {
    for (float side : {-1.0f, 1.0f}) {
      frame.Box({legX * side, top * 0.5f, 0.09f}, {0.08f, top, 0.06f});  // upright
      frame.Box({legX * side, 0.03f, 0.2f}, {0.1f, 0.06f, 0.9f});        // foot
      // A brace from the upright back to the foot's end.
      const Vec3 a(legX * side, r * 0.9f, 0.12f), b(legX * side, 0.05f, 0.62f);
      // The brace is a box long in y, centred between a and b and tilted about x until its y axis
      // runs from b to a. For r = 1 the offset is 0.85 up and 0.5 forward, a tilt of about -30
      // degrees and a length of about 0.99.
      frame.SetPlacement((a + b) * 0.5f,
                         engine::math::FromEuler({engine::math::kRad2Deg * std::atan2(a.z - b.z, a.y - b.y), 0, 0}));
      frame.Box(Vec3(0), {0.05f, glm::length(b - a), 0.04f});
      // The placement applies to later shapes too, so it is reset before the next side and the
      // cross bar are added.
      frame.SetPlacement(Vec3(0));
    }
    frame.Box({0, centre.y - r * 1.1f - 0.05f, 0.09f}, {legX * 2 + 0.08f, 0.08f, 0.05f});  // cross bar
    Part(world, root, "StandFrame", frame, WoodMaterial("Timber", kTimber));
  } else {
    for (float side : {-1.0f, 1.0f}) {
      frame.Cylinder({legX * side, 0, 0.09f}, {legX * side, top, 0.09f}, 0.03f, 12);
      frame.Cylinder({legX * side, 0.02f, -0.3f}, {legX * side, 0.02f, 0.6f}, 0.025f, 10);
    }
    frame.Cylinder({-legX, top, 0.09f}, {legX, top, 0.09f}, 0.025f, 10);
    frame.Cylinder({-legX, centre.y - r * 1.1f, 0.09f}, {legX, centre.y - r * 1.1f, 0.09f}, 0.025f, 10);
    Part(world, root, "StandFrame", frame, MetalMaterial("StandSteel", kSteelFrame, 0.6f));
  }
  Part(world, root, "Board", board, WoodMaterial("Board", kBoard));
  parts.mount = MarkerObject(world, "TargetMount", root.transform(), centre);
  return parts;
}

StandParts BuildSlideRail(engine::World& world, GameObject& root, float length, float faceRadius) {
  const float r = std::max(faceRadius, 0.05f);
  // The minimum also keeps travel positive: the shortest rail still allows 1.2.
  length = std::max(length, 2.0f);
  StandParts parts;
  parts.root = &root;
  MeshBuilder rails, sleepers, carriage, board;
  for (float z : {-0.25f, 0.25f}) rails.Box({0, 0.13f, z}, {length, 0.05f, 0.05f});
  for (float side : {-1.0f, 1.0f})
    rails.Box({(length * 0.5f - 0.05f) * side, 0.2f, 0}, {0.1f, 0.14f, 0.7f});  // end stops
  // The extra 0.01 in the limit absorbs rounding in the repeated additions; at length 2 it keeps
  // the last sleeper, at x = 0.8.
  for (float x = -length * 0.5f + 0.2f; x <= length * 0.5f - 0.19f; x += 0.8f)
    sleepers.Box({x, 0.05f, 0}, {0.22f, 0.1f, 0.8f});
  Part(world, root, "Rail", rails, MetalMaterial("RailSteel", kSteelFrame, 0.7f));
  Part(world, root, "Sleepers", sleepers, WoodMaterial("Sleeper", kSleeper));
  GameObject* cart = MarkerObject(world, "Carriage", root.transform(), {0, 0.16f, 0});
  const Vec3 centre(0, r + 0.5f, -0.1f);
  carriage.Box({0, 0.04f, 0}, {0.6f, 0.08f, 0.7f});
  for (float x : {-0.22f, 0.22f})
    for (float z : {-0.25f, 0.25f}) carriage.Cylinder({x, 0.0f, z - 0.04f}, {x, 0.0f, z + 0.04f}, 0.05f, 10);
  // The post runs from the top of the carriage plate at 0.08 up to the face centre.
  carriage.Box({0, (centre.y + 0.08f) * 0.5f, 0.05f}, {0.08f, centre.y - 0.08f, 0.08f});  // post
  BackingBoard(board, centre, r);
  Part(world, *cart, "CarriageFrame", carriage, MetalMaterial("CarriageSteel", {0.45f, 0.30f, 0.12f, 1}, 0.5f));
  Part(world, *cart, "Board", board, WoodMaterial("Board", kBoard));
  parts.mount = MarkerObject(world, "TargetMount", cart->transform(), centre);
  parts.moving = cart;
  // Travel stops the 0.6 wide carriage right at the end stops. At length 8 it moves 3.6 each way,
  // putting its edge at 3.9, where the stop's inner side is. Changing the plate's width or the
  // stops means changing the 0.8 as well.
  parts.travel = length - 0.8f;
  return parts;
}

StandParts BuildRisingPost(engine::World& world, GameObject& root, float faceRadius) {
  const float r = std::max(faceRadius, 0.05f);
  StandParts parts;
  parts.root = &root;
  // A sandbag parapet hides the face when the post is down.
  const float parapet = 0.9f;
  MeshBuilder bags, post, board;
  for (int row = 0; row < 4; ++row) {
    const float y = 0.12f + static_cast<float>(row) * 0.22f;
    const float shift = row % 2 ? 0.3f : 0.0f;
    // Odd rows start 0.3 further left but are drawn 0.15 back to the right, a net shift of 0.15
    // that staggers the joints: for r = 1, even rows begin at -1.6 and odd ones at -1.75.
    for (float x = -r * 1.6f - shift; x <= r * 1.6f + 0.01f; x += 0.6f)
      bags.BevelBox({x + shift * 0.5f, y, -0.7f}, {0.58f, 0.22f, 0.4f}, 0.07f);
  }
  Part(world, root, "Parapet", bags, PolymerMaterial("Sandbag", kSandbag));
  const Vec3 centre(0, parapet + 0.1f + r, 0);
  GameObject* moving = MarkerObject(world, "Post", root.transform(), Vec3(0));
  // The beam spans from 1.2 below the ground to the face centre, so its lower end stays buried in
  // the raised pose.
  post.Box({0, centre.y * 0.5f - 0.6f, 0.1f}, {0.1f, centre.y + 1.2f, 0.1f});
  BackingBoard(board, centre, r);
  Part(world, *moving, "PostBeam", post, MetalMaterial("PostSteel", kSteelFrame, 0.6f));
  Part(world, *moving, "Board", board, WoodMaterial("Board", kBoard));
  parts.mount = MarkerObject(world, "TargetMount", moving->transform(), centre);
  parts.moving = moving;
  // Lowering by this much puts the face's top at 0.85 whatever the radius, just under the top bags
  // at 0.89. For r = 1 it drops from 3.0 by 2.15.
  parts.travel = 2 * r + 0.15f;
  return parts;
}

StandParts BuildDropFrame(engine::World& world, GameObject& root, float width, float height, float faceRadius) {
  const float r = std::max(faceRadius, 0.05f);
  // Undersized frames are widened and raised to suit the face: at least 0.4 stays free beneath it,
  // and 0.21 between it and each upright.
  width = std::max(width, 2 * r + 0.6f);
  height = std::max(height, 2 * r + 0.8f);
  StandParts parts;
  parts.root = &root;
  MeshBuilder frame, cables;
  for (float side : {-1.0f, 1.0f}) {
    frame.Box({width * 0.5f * side, height * 0.5f, 0}, {0.18f, height, 0.18f});
    frame.Box({width * 0.5f * side, 0.05f, 0}, {0.5f, 0.1f, 0.9f});
  }
  frame.Box({0, height, 0}, {width + 0.3f, 0.2f, 0.22f});
  // Counts down from the beam's centre line: 0.1 to its underside, 0.3 of clearance, then the
  // radius. At height 4.5 and r = 1 the centre is at 3.1.
  const Vec3 centre(0, height - 0.1f - 0.3f - r, 0);
  for (float x : {-r * 0.6f, r * 0.6f}) {
    frame.Cylinder({x, height - 0.1f, 0}, {x, height - 0.2f, 0}, 0.03f, 8);  // hook
    cables.Cylinder({x, height - 0.2f, 0.02f}, {x, centre.y + r * 0.9f, 0.02f}, 0.008f, 6);
  }
  Part(world, root, "Frame", frame, MetalMaterial("FrameSteel", {0.55f, 0.22f, 0.14f, 1}, 0.5f));
  Part(world, root, "Cables", cables, MetalMaterial("Cable", {0.15f, 0.15f, 0.16f, 1}, 0.8f));
  // The mount hangs directly from the root, and moving stays unset with travel 0, since nothing in
  // this frame slides.
  parts.mount = MarkerObject(world, "TargetMount", root.transform(), centre);
  return parts;
}

}  // namespace content::art
