#include "art/sights.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "art/meshes.h"
#include "engine/math.h"

namespace content::art {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

namespace {

constexpr Color kHousing{0.12f, 0.13f, 0.14f, 1};
constexpr Color kHousingTan{0.58f, 0.50f, 0.38f, 1};
constexpr Color kKnob{0.20f, 0.21f, 0.23f, 1};
constexpr Color kEmitter{1.0f, 0.25f, 0.15f, 1};

int Wrap(int style) { return WrapIndex(style, kSightStyles); }

/// How a style's lens and reticle look, and the body it gets.
struct SightLook {
  float lensHeight;    // optical axis above the mount
  float lensZ;         // the lens plane (the eye side of the body)
  Vec2 lensSize;       // width, height
  float cornerRadius;  // half the smaller side: a round lens
  ReticleStyle reticle;
  Color tint;
};

SightLook LookOf(int style) {
  switch (style) {
    case 0: return {0.034f, -0.036f, {0.040f, 0.040f}, 0.020f, ReticleStyle::CircleDot, {1, 0.18f, 0.12f, 1}};
    case 1: return {0.036f, -0.020f, {0.056f, 0.042f}, 0.008f, ReticleStyle::Cross, {1, 0.30f, 0.10f, 1}};
    default: return {0.026f, -0.014f, {0.036f, 0.028f}, 0.007f, ReticleStyle::Dot, {0.25f, 1, 0.35f, 1}};
  }
}

void TubeBody(MeshBuilder& m, MeshBuilder& accent, const SightLook& s) {
  const float y = s.lensHeight;
  // Mount base and a clamp knob on the right.
  m.BevelBox({0, 0.006f, 0}, {0.026f, 0.012f, 0.06f}, 0.003f);
  m.Box({0, 0.014f, 0}, {0.016f, 0.012f, 0.04f});
  m.Cylinder({0.013f, 0.006f, 0}, {0.024f, 0.006f, 0}, 0.006f, 12);
  // The tube: thick walls so the lens sits recessed, a flared front hood.
  m.Tube({0, y, s.lensZ - 0.004f}, {0, y, 0.03f}, 0.024f, 0.0205f, 28);
  m.Lathe({0, y, 0.03f}, {0, 0, 1}, {{0, 0.024f}, {0.012f, 0.026f}, {0.012f, 0.022f}}, 28);
  // Elevation and windage turrets.
  m.Cylinder({0, y + 0.022f, 0.0f}, {0, y + 0.034f, 0.0f}, 0.008f, 14);
  m.Cylinder({0.022f, y, 0.0f}, {0.034f, y, 0.0f}, 0.008f, 14);
  accent.Cylinder({0, y + 0.034f, 0.0f}, {0, y + 0.036f, 0.0f}, 0.0065f, 14);
}

void ReflexBody(MeshBuilder& m, MeshBuilder& accent, const SightLook& s) {
  const float y = s.lensHeight, w = s.lensSize.x, h = s.lensSize.y;
  const float frame = 0.005f, depth = 0.012f;
  // A long base with the emitter at the back, and a window frame hooded on top.
  m.BevelBox({0, 0.006f, 0.0f}, {w + 0.006f, 0.012f, 0.07f}, 0.003f);
  const float z = s.lensZ + depth * 0.5f;
  m.Box({0, y + h * 0.5f + frame * 0.5f, z}, {w + 2 * frame, frame, depth + 0.01f});             // hood
  m.Box({-(w * 0.5f + frame * 0.5f), y, z}, {frame, h + 2 * frame, depth});                      // left post
  m.Box({w * 0.5f + frame * 0.5f, y, z}, {frame, h + 2 * frame, depth});                         // right post
  m.Box({0, (0.012f + y - h * 0.5f) * 0.5f, z}, {w + 2 * frame, y - h * 0.5f - 0.012f, depth});  // sill
  m.Cylinder({w * 0.5f + frame, y + 0.004f, z}, {w * 0.5f + frame + 0.008f, y + 0.004f, z}, 0.006f,
             12);                                               // brightness knob
  accent.Box({0, 0.0135f, -0.028f}, {0.006f, 0.004f, 0.006f});  // emitter window
}

void CompactBody(MeshBuilder& m, MeshBuilder& accent, const SightLook& s) {
  const float y = s.lensHeight, w = s.lensSize.x, h = s.lensSize.y;
  // A low wedge: the window leans back over a short base.
  m.Extrude({{0.03f, 0.0f},
             {0.03f, 0.008f},
             {-0.01f, y + h * 0.5f + 0.004f},
             {-0.022f, y + h * 0.5f + 0.004f},
             {-0.03f, 0.012f},
             {-0.03f, 0.0f}},
            -(w * 0.5f + 0.004f), -(w * 0.5f));
  m.Extrude({{0.03f, 0.0f},
             {0.03f, 0.008f},
             {-0.01f, y + h * 0.5f + 0.004f},
             {-0.022f, y + h * 0.5f + 0.004f},
             {-0.03f, 0.012f},
             {-0.03f, 0.0f}},
            w * 0.5f, w * 0.5f + 0.004f);
  m.Box({0, 0.005f, 0}, {w + 0.008f, 0.01f, 0.06f});
  m.Box({0, y + h * 0.5f + 0.002f, -0.016f}, {w + 0.008f, 0.004f, 0.014f});
  accent.Box({0, 0.0105f, 0.02f}, {0.005f, 0.002f, 0.005f});
}

}  // namespace

std::string SightStyleName(int style) {
  static const char* const kNames[kSightStyles] = {"Tube", "Reflex", "Compact"};
  return kNames[Wrap(style)];
}

SightParts BuildSight(engine::World& world, GameObject& root, int style) {
  style = Wrap(style);
  const SightLook look = LookOf(style);
  SightParts parts;
  parts.styleName = SightStyleName(style);
  parts.root = &root;
  parts.lensHeight = look.lensHeight;
  parts.lensSize = look.lensSize;

  MeshBuilder body, accent;
  if (style == 0)
    TubeBody(body, accent, look);
  else if (style == 1)
    ReflexBody(body, accent, look);
  else
    CompactBody(body, accent, look);
  GameObject* bodyObject = MeshObject(world, "Body", body.Build("SightBody"),
                                      MetalMaterial("SightHousing", style == 1 ? kHousingTan : kHousing, 0.6f), Vec3(0),
                                      &root.transform());
  MeshObject(world, "Emitter", accent.Build("SightAccent"), GlowMaterial("SightAccent", style == 0 ? kKnob : kEmitter),
             Vec3(0), &bodyObject->transform());
  parts.body = bodyObject;

  // The lens: authored flat in x-z facing +y, then stood up to face the eye (see the header).
  MeshBuilder lens;
  if (look.cornerRadius * 2 >= std::min(look.lensSize.x, look.lensSize.y) - 1e-6f)
    lens.Disc(Vec3(0), {0, 1, 0}, look.lensSize.x * 0.5f, 40);
  else
    lens.RoundRect(Vec3(0), {0, 1, 0}, look.lensSize, look.cornerRadius, 5);
  const engine::Quat standUp = engine::math::FromEuler({-90, 0, 0});
  auto lensMesh = lens.Build("Lens");
  GameObject* lensObject = MeshObject(world, "Lens", lensMesh,
                                      MakeMaterial("Lens", Color::White(), engine::Material::Shading::Unlit),
                                      {0, look.lensHeight, look.lensZ}, &root.transform(), standUp);
  parts.lens = lensObject->GetComponent<engine::MeshRenderer>();

  // The reticle surface, a millimetre nearer the eye so it always draws over the picture.
  auto mastMaterial = MakeMaterial("LensMast", Color::White(), engine::Material::Shading::Unlit,
                                   ReticleTexture(256, look.reticle, look.tint, look.lensSize.x / look.lensSize.y));
  mastMaterial->transparent = true;
  GameObject* mast = MeshObject(world, "LensMast", lens.Build("LensMast"), mastMaterial,
                                {0, look.lensHeight, look.lensZ - 0.001f}, &root.transform(), standUp);
  parts.lensMast = mast->GetComponent<engine::MeshRenderer>();

  parts.viewPosition = MarkerObject(world, "ViewPosition", root.transform(), {0, look.lensHeight, 0});
  return parts;
}

std::shared_ptr<engine::Texture> ReticleTexture(int size, ReticleStyle style, Color tint, float aspect) {
  size = std::max(size, 16);
  aspect = std::clamp(aspect, 0.25f, 4.0f);
  const int height = std::max(static_cast<int>(std::lround(static_cast<float>(size) / aspect)), 16);
  // Sizes as fractions of the shorter side: the bright mark, and the dark outline around it.
  const float s = static_cast<float>(std::min(size, height));
  const float cx = static_cast<float>(size) * 0.5f, cy = static_cast<float>(height) * 0.5f;
  const float dot = s * (style == ReticleStyle::Dot ? 0.045f : 0.03f), stroke = s * 0.008f,
              outline = std::max(1.5f, s * 0.008f);
  auto distance = [&](float x, float y) {
    const float dx = x - cx, dy = y - cy;
    const float r = std::sqrt(dx * dx + dy * dy);
    float d = r - dot;  // the centre dot
    if (style == ReticleStyle::Cross) {
      // Four arms leaving a gap around the dot, so the mark never hides a small target.
      const float gap = s * 0.07f, reach = s * 0.36f;
      auto arm = [&](float along, float across) {
        const float a = std::clamp(std::fabs(along), gap, reach);
        return std::hypot(std::fabs(along) - a, across) - stroke;
      };
      d = std::min({d, arm(dx, dy), arm(dy, dx)});
    } else if (style == ReticleStyle::CircleDot) {
      d = std::min(d, std::fabs(r - s * 0.22f) - stroke);
    }
    return d;
  };
  std::vector<uint8_t> rgba(static_cast<size_t>(size) * static_cast<size_t>(height) * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < size; ++x) {
      const float d = distance(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
      const float mark = std::clamp(0.5f - d, 0.0f, 1.0f);              // bright coverage
      const float edge = std::clamp(0.5f - (d - outline), 0.0f, 1.0f);  // outline coverage
      // Bright core over a dark rim: white-hot centre of the tint reads on sky, the rim on snow.
      const float core = std::clamp(0.5f - (d + dot * 0.45f), 0.0f, 1.0f);
      Color col = engine::math::Lerp(Color{0.02f, 0.02f, 0.02f, 1}, tint, mark);
      col = engine::math::Lerp(col, Color{1, 0.95f, 0.9f, 1}, core * 0.6f);
      const float alpha = std::max(mark, edge * 0.85f);
      const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4;
      // Clear pixels keep the tint, so filtering at the rim adds no grey fringe.
      if (alpha <= 0) col = tint;
      rgba[i] = engine::ToByte(col.r), rgba[i + 1] = engine::ToByte(col.g), rgba[i + 2] = engine::ToByte(col.b);
      rgba[i + 3] = engine::ToByte(alpha);
    }
  auto texture = std::make_shared<engine::Texture>(size, height);
  texture->SetPixels(std::move(rgba));
  return texture;
}

}  // namespace content::art
