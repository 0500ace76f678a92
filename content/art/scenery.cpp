#include "art/scenery.h"

#include <algorithm>
#include <cmath>

#include "art/meshes.h"
#include "engine/math.h"
#include "engine/random.h"

namespace content::art {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

namespace {

// Random draws go one per statement: the arguments of one call are evaluated in an order of the
// compiler's choosing (gcc right to left, clang left to right), and a set must put the same props
// in the same places on every build. Where several draws feed one call they are taken last
// argument first, the order the scenery has always been drawn in.

int Wrap(int set) { return WrapIndex(set, kScenerySets); }

// Where props may stand: outside the lane's corridor, inside the sky.
constexpr float kLaneHalfWidth = 10;
constexpr float kLaneEnd = 118;

/// The colours of one set's ground and props.
struct Palette {
  Color groundA, groundB, laneA, laneB;
  Color earth;  // berm
  Color hillNear, hillFar;
  Color trunk, foliage, foliageTip;
  Color rock;
  Color fence;
};

Palette PaletteOf(int set) {
  switch (set) {
    case 0:
      return {{0.25f, 0.46f, 0.19f, 1}, {0.42f, 0.62f, 0.30f, 1}, {0.42f, 0.64f, 0.30f, 1}, {0.52f, 0.72f, 0.38f, 1},
              {0.36f, 0.44f, 0.24f, 1}, {0.34f, 0.50f, 0.32f, 1}, {0.46f, 0.58f, 0.52f, 1}, {0.38f, 0.27f, 0.17f, 1},
              {0.20f, 0.42f, 0.18f, 1}, {0.34f, 0.56f, 0.24f, 1}, {0.52f, 0.52f, 0.50f, 1}, {0.56f, 0.44f, 0.30f, 1}};
    case 1:
      return {{0.80f, 0.62f, 0.41f, 1}, {0.88f, 0.71f, 0.49f, 1}, {0.70f, 0.54f, 0.37f, 1}, {0.75f, 0.59f, 0.41f, 1},
              {0.66f, 0.45f, 0.30f, 1}, {0.70f, 0.42f, 0.30f, 1}, {0.72f, 0.52f, 0.46f, 1}, {0.32f, 0.46f, 0.26f, 1},
              {0.30f, 0.48f, 0.28f, 1}, {0.40f, 0.56f, 0.32f, 1}, {0.62f, 0.40f, 0.28f, 1}, {0.45f, 0.34f, 0.24f, 1}};
    default:
      return {{0.88f, 0.91f, 0.96f, 1}, {0.97f, 0.98f, 1.00f, 1}, {0.80f, 0.84f, 0.90f, 1}, {0.86f, 0.89f, 0.94f, 1},
              {0.84f, 0.87f, 0.92f, 1}, {0.62f, 0.68f, 0.76f, 1}, {0.72f, 0.77f, 0.84f, 1}, {0.30f, 0.22f, 0.16f, 1},
              {0.13f, 0.27f, 0.22f, 1}, {0.92f, 0.95f, 1.00f, 1}, {0.50f, 0.52f, 0.56f, 1}, {0.40f, 0.32f, 0.24f, 1}};
  }
}

// A point outside the lane's corridor for a prop of radius r: x in a side band, z along the range.
Vec3 SidePoint(engine::Random& rng, float minX, float maxX, float minZ, float maxZ, float r) {
  const float side = rng.Value() < 0.5f ? -1.0f : 1.0f;
  const float x = std::max(rng.Range(minX, maxX), kLaneHalfWidth + r);
  return {x * side, 0, rng.Range(minZ, maxZ)};
}

void Pine(MeshBuilder& trunks, MeshBuilder& crowns, Vec3 at, float height, const Palette& p, bool snow) {
  trunks.SetColor(p.trunk).Cylinder(at, at + Vec3(0, height * 0.3f, 0), height * 0.035f, 6, false);
  for (int tier = 0; tier < 3; ++tier) {
    const float base = height * (0.2f + 0.24f * static_cast<float>(tier));
    const float radius = height * (0.30f - 0.07f * static_cast<float>(tier));
    crowns.SetColor(p.foliage).Cone(at + Vec3(0, base, 0), at + Vec3(0, base + height * 0.22f, 0), radius,
                                    radius * 0.35f, 8, false);
    // Tips catch the light (or the snow).
    crowns.SetColor(snow ? p.foliageTip : engine::math::Lerp(p.foliage, p.foliageTip, 0.5f))
        .Cone(at + Vec3(0, base + height * 0.22f, 0), at + Vec3(0, base + height * 0.34f, 0), radius * 0.35f, 0, 8,
              false);
  }
}

void Broadleaf(MeshBuilder& trunks, MeshBuilder& crowns, Vec3 at, float height, const Palette& p, engine::Random& rng) {
  trunks.SetColor(p.trunk).Cylinder(at, at + Vec3(0, height * 0.55f, 0), height * 0.05f, 6, false);
  for (int blob = 0; blob < 3; ++blob) {
    // Last coordinate first (see the note at the top).
    const float dz = rng.Range(-0.18f, 0.18f) * height;
    const float dy = height * rng.Range(0.6f, 0.8f);
    const float dx = rng.Range(-0.18f, 0.18f) * height;
    const Vec3 c = at + Vec3(dx, dy, dz);
    crowns.SetColor(engine::math::Lerp(p.foliage, p.foliageTip, rng.Value()))
        .Sphere(c, height * rng.Range(0.22f, 0.3f), 5, 8);
  }
}

void Cactus(MeshBuilder& m, Vec3 at, float height, const Palette& p, engine::Random& rng) {
  m.SetColor(p.foliage).Cylinder(at, at + Vec3(0, height, 0), height * 0.08f, 8);
  for (float side : {-1.0f, 1.0f}) {
    if (rng.Value() < 0.3f) continue;
    const float y = height * rng.Range(0.35f, 0.6f);
    const Vec3 elbow = at + Vec3(side * height * 0.22f, y, 0);
    m.SetColor(p.foliageTip).Cylinder(at + Vec3(0, y, 0), elbow, height * 0.055f, 6, false);
    m.Cylinder(elbow, elbow + Vec3(0, height * 0.3f, 0), height * 0.055f, 6);
  }
}

void Rock(MeshBuilder& m, Vec3 at, float size, const Palette& p, engine::Random& rng) {
  m.SetColor(engine::math::Lerp(p.rock, Color{0, 0, 0, 1}, rng.Range(0.0f, 0.25f)));
  m.SetPlacement(at + Vec3(0, size * 0.3f, 0),
                 engine::math::FromEuler(
                     {rng.Range(-15.0f, 15.0f), rng.Range(0.0f, 360.0f), rng.Range(-15.0f, 15.0f)}));
  m.BevelBox(Vec3(0), {size * rng.Range(0.9f, 1.4f), size * rng.Range(0.6f, 0.9f), size * rng.Range(0.8f, 1.2f)},
             size * 0.3f);
  m.SetPlacement(Vec3(0));
}

// A hill: a smooth bell of radius and height lathed about the vertical; flat-topped for a mesa.
void Hill(MeshBuilder& m, Vec3 at, float radius, float height, Color color, bool mesa) {
  m.SetColor(color);
  if (mesa)
    m.Lathe(at + Vec3(0, -2, 0), {0, 1, 0},
            {{0, radius}, {height * 0.15f, radius * 0.9f}, {height, radius * 0.55f}, {height, 0}}, 10);
  else
    m.Lathe(at + Vec3(0, -2, 0), {0, 1, 0},
            {{0, radius},
             {height * 0.3f, radius * 0.78f},
             {height * 0.65f, radius * 0.5f},
             {height * 0.9f, radius * 0.22f},
             {height, 0}},
            14);
}

}  // namespace

SceneryLook SceneryLookOf(int set) {
  switch (Wrap(set)) {
    case 0:
      return {"Meadow",
              {0.24f, 0.46f, 0.82f, 1},
              {0.76f, 0.86f, 0.95f, 1},
              {0.76f, 0.86f, 0.95f, 1},
              80,
              480,
              {0.42f, 0.45f, 0.50f, 1},
              {1.0f, 0.97f, 0.90f, 1},
              1.0f,
              {50, -30, 0}};
    case 1:
      return {"Desert",
              {0.22f, 0.22f, 0.46f, 1},
              {0.98f, 0.66f, 0.44f, 1},
              {0.94f, 0.68f, 0.50f, 1},
              60,
              420,
              {0.50f, 0.40f, 0.40f, 1},
              {1.0f, 0.72f, 0.48f, 1},
              1.0f,
              {24, 35, 0}};
    default:
      return {"Snow",
              {0.52f, 0.62f, 0.76f, 1},
              {0.84f, 0.88f, 0.92f, 1},
              {0.84f, 0.88f, 0.92f, 1},
              40,
              330,
              {0.56f, 0.59f, 0.65f, 1},
              {0.92f, 0.95f, 1.0f, 1},
              0.75f,
              {35, -20, 0}};
  }
}

void ApplySceneryLook(engine::World& world, const SceneryLook& look) {
  engine::RenderSettings& settings = world.service<engine::RenderSettings>();
  settings.ambientLight = look.ambient;
  settings.fog = true;
  settings.fogColor = look.fogColor;
  settings.fogStartDistance = look.fogStart;
  settings.fogEndDistance = look.fogEnd;
}

SceneryParts BuildScenery(engine::World& world, GameObject& root, int set) {
  set = Wrap(set);
  const Palette p = PaletteOf(set);
  SceneryParts parts;
  parts.look = SceneryLookOf(set);
  parts.root = &root;
  ApplySceneryLook(world, parts.look);
  // Placement draws from the set's own generator: building scenery never moves the engine stream
  // that the rigs draw from.
  engine::Random rng(0x5ce9e11ULL + static_cast<uint64_t>(set) * 7919ULL);
  engine::Transform& parent = root.transform();

  // Sun.
  GameObject* sunObject = world.CreateObject("Sun", &parent);
  sunObject->transform().SetLocalEulerAngles(parts.look.sunEuler);
  auto* sun = sunObject->AddComponent<engine::Light>();
  sun->color = parts.look.sunColor;
  sun->intensity = parts.look.sunIntensity;
  parts.sun = sun;

  // Sky dome: horizon colour up to a little above the horizon, then towards the zenith.
  {
    MeshBuilder sky;
    constexpr int kRings = 16, kSides = 24;
    for (int r = 0; r <= kRings; ++r) {
      const float lat = engine::math::kPi * (static_cast<float>(r) / static_cast<float>(kRings) - 0.5f);
      const float t = std::pow(std::clamp(std::sin(lat) * 1.1f, 0.0f, 1.0f), 0.55f);
      const Color c = engine::math::Lerp(parts.look.skyHorizon, parts.look.skyZenith, t);
      for (int s = 0; s <= kSides; ++s) {
        const float lon = 2 * engine::math::kPi * static_cast<float>(s) / static_cast<float>(kSides);
        const Vec3 dir(std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon));
        sky.AddVertex(dir * kSkyRadius, -dir, {0, 0}, c);
      }
    }
    for (int r = 0; r < kRings; ++r)
      for (int s = 0; s < kSides; ++s) {
        const auto i0 = static_cast<uint32_t>(r * (kSides + 1) + s);
        const auto row = static_cast<uint32_t>(kSides + 1);
        const float lat = engine::math::kPi * ((static_cast<float>(r) + 0.5f) / kRings - 0.5f);
        const float lon = 2 * engine::math::kPi * (static_cast<float>(s) + 0.5f) / kSides;
        const Vec3 in = -Vec3(std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon));
        if (r > 0) sky.AddTriangle(i0, i0 + 1, i0 + row, in);
        if (r < kRings - 1) sky.AddTriangle(i0 + 1, i0 + row + 1, i0 + row, in);
      }
    // The sun's disc where its light comes from, just inside the dome.
    const Vec3 toSun = -(engine::math::FromEuler(parts.look.sunEuler) * Vec3(0, 0, 1));
    sky.SetColor(engine::math::Lerp(parts.look.sunColor, Color::White(), 0.5f))
        .Disc(toSun * (kSkyRadius * 0.96f), -toSun, 14, 20);
    auto material = MakeMaterial("Sky", Color::White(), engine::Material::Shading::Unlit, nullptr, true);
    material->SetFloat("_Fog", 0);  // the dome is the far distance itself; fog would flatten it
    parts.sky = MeshObject(world, "Sky", sky.Build("SkyDome"), material, Vec3(0), &parent);
  }

  // Ground and the mown lane.
  {
    auto groundTex = NoiseTexture(64, p.groundA, p.groundB, 11u + static_cast<uint32_t>(set));
    parts.ground = MeshObject(world, "Ground", QuadMesh({900, 900}, {1, 0, 0}, {0, 0, 1}, {150, 150}),
                              MakeMaterial("Ground", Color::White(), engine::Material::Shading::Lit, groundTex),
                              {0, 0, 150}, &parent);
    auto laneTex = NoiseTexture(64, p.laneA, p.laneB, 23u + static_cast<uint32_t>(set));
    // Mowing stripes along the lane: every other half of the tile a shade darker.
    for (int y = 0; y < laneTex->height(); ++y)
      for (int x = 0; x < laneTex->width() / 2; ++x) {
        const Color c = laneTex->GetPixel(x, y);
        laneTex->SetPixel(x, y, {c.r * 0.92f, c.g * 0.92f, c.b * 0.92f, 1});
      }
    parts.props.emplace_back(MeshObject(world, "Lane", QuadMesh({16, 132}, {1, 0, 0}, {0, 0, 1}, {2, 22}),
                                        MakeMaterial("Lane", Color::White(), engine::Material::Shading::Lit, laneTex),
                                        {0, 0.02f, 58}, &parent));
  }

  // The berm behind the target line catches what misses.
  {
    MeshBuilder berm;
    berm.SetColor(p.earth).Extrude({{124, -0.5f}, {129, 3.4f}, {136, 3.6f}, {142, -0.5f}}, -45, 45);
    parts.props.emplace_back(
        MeshObject(world, "Berm", berm.Build("Berm"),
                   MakeMaterial("Berm", Color::White(), engine::Material::Shading::Lit,
                                NoiseTexture(32, Color::White(), Color{0.85f, 0.85f, 0.85f, 1}, 5u), true),
                   Vec3(0), &parent));
  }

  // Distant hills (mesas in the desert) in two rows, far behind and to the sides.
  {
    MeshBuilder hills;
    for (int i = 0; i < 9; ++i) {
      const float angle = engine::math::kDeg2Rad * (-80.0f + 20.0f * static_cast<float>(i) + rng.Range(-6.0f, 6.0f));
      const float dist = rng.Range(280.0f, 340.0f);
      const float radius = rng.Range(55.0f, 90.0f);
      const Vec3 at(std::sin(angle) * dist, 0, std::cos(angle) * dist);
      hills.SetColor(i % 2 ? p.hillNear : p.hillFar);
      const float height = set == 1 ? rng.Range(16.0f, 32.0f) : rng.Range(26.0f, 55.0f);  // mesas read lower
      Hill(hills, at, std::min(set == 1 ? radius * 0.7f : radius, kSkyRadius - 20 - dist), height,
           i % 2 ? p.hillNear : p.hillFar, set == 1);
    }
    for (int i = 0; i < 6; ++i) {
      const float side = i % 2 ? 1.0f : -1.0f;
      // Last argument first (see the note at the top).
      const float z = rng.Range(20.0f, 200.0f);
      const Vec3 at(side * rng.Range(130.0f, 170.0f), 0, z);
      const float height = rng.Range(14.0f, 26.0f);
      const float radius = rng.Range(35.0f, 55.0f);
      Hill(hills, at, radius, height, p.hillNear, set == 1);
    }
    parts.props.emplace_back(
        MeshObject(world, "Hills", hills.Build("Hills"),
                   MakeMaterial("Hills", Color::White(), engine::Material::Shading::Lit, nullptr, true), Vec3(0),
                   &parent));
  }

  // Trees, cacti and rocks along both sides of the range, and a tree line beyond the berm.
  {
    MeshBuilder trunks, crowns, rocks;
    const int sideTrees = set == 1 ? 26 : 44;
    for (int i = 0; i < sideTrees; ++i) {
      const float h = rng.Range(5.0f, 10.0f);
      const Vec3 at = SidePoint(rng, 16, 60, -10, 170, h * 0.3f);
      if (set == 1)
        Cactus(crowns, at, h * 0.45f, p, rng);
      else if (set == 2 || rng.Value() < 0.5f)
        Pine(trunks, crowns, at, h, p, set == 2);
      else
        Broadleaf(trunks, crowns, at, h, p, rng);
    }
    if (set != 1)
      for (int i = 0; i < 40; ++i) {
        const float z = rng.Range(150.0f, 190.0f);
        const Vec3 at(rng.Range(-90.0f, 90.0f), 0, z);
        Pine(trunks, crowns, at, rng.Range(8.0f, 14.0f), p, set == 2);
      }
    const int rockCount = set == 1 ? 40 : 16;
    for (int i = 0; i < rockCount; ++i) {
      const float size = rng.Range(0.6f, set == 1 ? 3.2f : 1.8f);
      Rock(rocks, SidePoint(rng, 12, 70, -5, 160, size), size, p, rng);
    }
    auto vertexLit = [](const std::string& name) {
      return MakeMaterial(name, Color::White(), engine::Material::Shading::Lit, nullptr, true);
    };
    if (trunks.vertexCount() > 0)
      parts.props.emplace_back(
          MeshObject(world, "Trunks", trunks.Build("Trunks"), vertexLit("Trunks"), Vec3(0), &parent));
    parts.props.emplace_back(
        MeshObject(world, "Foliage", crowns.Build("Foliage"), vertexLit("Foliage"), Vec3(0), &parent));
    parts.props.emplace_back(MeshObject(world, "Rocks", rocks.Build("Rocks"), vertexLit("Rocks"), Vec3(0), &parent));
  }

  // Fence posts and rails marking the range's sides.
  {
    MeshBuilder fence;
    fence.SetColor(Color::White());  // the wood material carries the colour
    for (float side : {-1.0f, 1.0f}) {
      const float x = (kLaneHalfWidth + 1.5f) * side;
      for (float z = 2; z <= kLaneEnd; z += 6) fence.Box({x, 0.6f, z}, {0.16f, 1.2f, 0.16f});
      for (float y : {0.5f, 1.0f}) fence.Box({x, y, (2 + kLaneEnd) * 0.5f}, {0.06f, 0.1f, kLaneEnd - 2});
    }
    parts.props.emplace_back(
        MeshObject(world, "Fence", fence.Build("Fence"), WoodMaterial("FenceWood", p.fence), Vec3(0), &parent));
  }
  return parts;
}

}  // namespace content::art
