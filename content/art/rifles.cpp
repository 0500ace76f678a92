#include "art/rifles.h"

#include <cmath>
#include <memory>

#include "art/meshes.h"
#include "engine/math.h"

namespace content::art {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

namespace {

// Finishes, shared by the styles.
constexpr Color kBlued{0.24f, 0.25f, 0.29f, 1};
constexpr Color kParkerized{0.34f, 0.35f, 0.36f, 1};
constexpr Color kDarkSteel{0.15f, 0.15f, 0.16f, 1};
constexpr Color kBlackPolymer{0.14f, 0.14f, 0.15f, 1};
constexpr Color kOlive{0.30f, 0.34f, 0.22f, 1};
constexpr Color kTan{0.64f, 0.54f, 0.39f, 1};
constexpr Color kWalnut{0.50f, 0.29f, 0.14f, 1};
constexpr Color kBrass{0.80f, 0.64f, 0.30f, 1};
constexpr Color kShell{0.86f, 0.88f, 0.90f, 1};
constexpr Color kGraphite{0.20f, 0.22f, 0.25f, 1};
constexpr Color kGlow{0.25f, 0.95f, 0.90f, 1};
constexpr Color kRubber{0.06f, 0.06f, 0.06f, 1};

constexpr int kRound = 20;  // facets of round parts

/// One rifle in the making: parts go under "Model", markers under the root.
struct Rig {
  engine::World& world;
  GameObject& root;
  RifleParts parts;
  GameObject* model = nullptr;

  void Part(const std::string& name, const MeshBuilder& mesh, std::shared_ptr<engine::Material> material) {
    GameObject* go = MeshObject(world, name, mesh.Build(name), std::move(material), Vec3(0), &model->transform());
    parts.renderers.emplace_back(go->GetComponent<engine::MeshRenderer>());
  }
  /// The markers: muzzle at the bore's end, the mount on top of the receiver, the eye point 12 cm
  /// behind the mount on its centre line (a sight's ViewPosition adds the lens height).
  void Markers(float muzzleZ, float mountY, float mountZ, float buttZ, Vec3 grip) {
    parts.hand = MarkerObject(world, "Hand", root.transform(), grip);
    parts.muzzle = MarkerObject(world, "Muzzle", root.transform(), {0, 0, muzzleZ});
    parts.redDotMount = MarkerObject(world, "RedDotMount", root.transform(), {0, mountY, mountZ});
    parts.viewOffset = MarkerObject(world, "ViewOffset", root.transform(), {0, mountY, mountZ - 0.12f});
    parts.length = muzzleZ - buttZ;
  }
};

// A picatinny-style rail on top: a base bar with cross ridges, top at y = top.
void Rail(MeshBuilder& m, float z0, float z1, float top, float width = 0.021f) {
  m.Box({0, top - 0.004f, (z0 + z1) * 0.5f}, {width, 0.008f, z1 - z0});
  for (float z = z0 + 0.006f; z < z1 - 0.004f; z += 0.01f)
    m.Box({0, top - 0.0015f, z}, {width + 0.004f, 0.003f, 0.005f});
}

// A trigger guard loop and trigger blade under the receiver, the guard's bottom at y = bottom.
void TriggerGroup(MeshBuilder& m, float z, float top, float bottom) {
  m.Box({0, bottom, z}, {0.008f, 0.004f, 0.07f});
  m.Box({0, (top + bottom) * 0.5f, z + 0.035f}, {0.008f, top - bottom, 0.004f});
  m.Box({0, (top + bottom) * 0.5f, z - 0.035f}, {0.008f, top - bottom, 0.004f});
  m.Box({0, (top + bottom) * 0.5f + 0.004f, z + 0.006f}, {0.004f, (top - bottom) * 0.7f, 0.005f});
}

// A bolt handle leaving the receiver's right side at z, ending in a ball knob.
void BoltHandle(MeshBuilder& m, float z, float y, bool bent) {
  const Vec3 start(0.012f, y, z), end = bent ? Vec3(0.05f, y - 0.03f, z - 0.01f) : Vec3(0.055f, y - 0.004f, z);
  m.Cylinder(start, end, 0.004f, 10);
  m.Sphere(end, 0.009f, 8, 12);
}

// A folding bipod hanging under z: two legs splayed sideways and swept forward by sweep.
void Bipod(MeshBuilder& m, float z, float y, float legLength, float sweep) {
  m.Box({0, y - 0.006f, z}, {0.05f, 0.012f, 0.025f});
  for (float side : {-1.0f, 1.0f}) {
    const Vec3 top(0.02f * side, y - 0.01f, z);
    const Vec3 foot = top + Vec3(0.05f * side, -legLength, sweep);
    m.Cylinder(top, foot, 0.0045f, 8);
    m.Cylinder(foot, foot + Vec3(0, -0.012f, 0), 0.007f, 8);
  }
}

// ---------------------------------------------------------------- styles

void BuildHunter(Rig& r) {
  MeshBuilder steel, stock, rubber;
  // A tapering sporter barrel and a round action.
  steel.Lathe({0, 0, 0.12f}, {0, 0, 1}, {{0, 0.0125f}, {0.06f, 0.0115f}, {0.43f, 0.0085f}, {0.43f, 0.0035f}}, kRound);
  steel.Cylinder({0, 0, -0.12f}, {0, 0, 0.13f}, 0.0165f, kRound);
  BoltHandle(steel, -0.07f, 0.006f, true);
  steel.Box({0, 0.019f, 0.05f}, {0.02f, 0.006f, 0.05f});   // scope base, front
  steel.Box({0, 0.019f, -0.07f}, {0.02f, 0.006f, 0.04f});  // scope base, rear
  TriggerGroup(steel, -0.03f, -0.02f, -0.052f);
  const std::vector<Vec2> profile = {{0.34f, -0.004f},  {0.14f, -0.004f},  {0.12f, -0.012f},   {-0.12f, -0.012f},
                                     {-0.16f, 0.002f},  {-0.30f, 0.013f},  {-0.455f, 0.013f},  {-0.455f, -0.118f},
                                     {-0.44f, -0.128f}, {-0.20f, -0.062f}, {-0.145f, -0.072f}, {-0.125f, -0.108f},
                                     {-0.09f, -0.112f}, {-0.07f, -0.056f}, {-0.05f, -0.046f},  {0.04f, -0.046f},
                                     {0.10f, -0.040f},  {0.30f, -0.030f},  {0.34f, -0.024f}};
  stock.Extrude(profile, -0.0185f, 0.0185f);
  rubber.Box({0, -0.053f, -0.462f}, {0.037f, 0.136f, 0.014f});
  r.Part("Barrel", steel, MetalMaterial("Blued", kBlued, 0.85f));
  r.Part("Stock", stock, PolymerMaterial("OliveStock", kOlive));
  r.Part("ButtPad", rubber, PolymerMaterial("Rubber", kRubber));
  // The mount sits on the scope bases.
  r.Markers(0.55f, 0.022f, -0.01f, -0.469f, {0, -0.08f, -0.11f});
}

void BuildSniper(Rig& r) {
  MeshBuilder steel, chassis, dark;
  // Heavy barrel with flutes suggested by a stepped profile, a small brake at the end.
  steel.Lathe({0, 0, 0.13f}, {0, 0, 1}, {{0, 0.015f}, {0.45f, 0.013f}, {0.59f, 0.0125f}, {0.59f, 0.004f}}, kRound);
  steel.Tube({0, 0, 0.70f}, {0, 0, 0.77f}, 0.017f, 0.006f, kRound);
  steel.Cylinder({0, 0, 0.72f}, {0, 0, 0.75f}, 0.0175f, kRound, false);
  BoltHandle(steel, -0.08f, 0.008f, false);
  TriggerGroup(steel, -0.03f, -0.03f, -0.062f);
  // Receiver and a long free-floating handguard (octagonal), a full-length top rail.
  chassis.BevelBox({0, 0.0f, 0.0f}, {0.042f, 0.046f, 0.27f}, 0.008f);
  chassis.BevelBox({0, -0.002f, 0.30f}, {0.05f, 0.05f, 0.34f}, 0.012f);
  Rail(dark, -0.13f, 0.46f, 0.031f);
  // Skeleton stock: pistol grip, cheek riser and an adjustable butt.
  chassis.Extrude({{-0.04f, -0.02f},
                   {-0.05f, -0.03f},
                   {-0.075f, -0.115f},
                   {-0.105f, -0.118f},
                   {-0.10f, -0.05f},
                   {-0.13f, -0.03f},
                   {-0.13f, -0.02f}},
                  -0.015f, 0.015f);
  chassis.Box({0, -0.01f, -0.25f}, {0.03f, 0.022f, 0.24f});             // stock spine
  chassis.Box({0, -0.065f, -0.30f}, {0.026f, 0.014f, 0.16f});           // lower bar
  chassis.Box({0, 0.013f, -0.27f}, {0.034f, 0.026f, 0.14f});            // cheek riser
  chassis.Box({0, -0.04f, -0.225f}, {0.024f, 0.06f, 0.016f});           // upright
  dark.Box({0, -0.045f, -0.375f}, {0.04f, 0.14f, 0.016f});              // butt plate
  dark.Cylinder({0, -0.075f, -0.34f}, {0, -0.13f, -0.34f}, 0.006f, 8);  // monopod
  dark.Box({0, -0.06f, 0.04f}, {0.03f, 0.06f, 0.07f});                  // magazine
  Bipod(dark, 0.44f, -0.027f, 0.17f, 0.06f);
  r.Part("Barrel", steel, MetalMaterial("Steel", kParkerized, 0.8f));
  r.Part("Chassis", chassis, PolymerMaterial("TanChassis", kTan));
  r.Part("Hardware", dark, MetalMaterial("BlackHardware", kDarkSteel, 0.5f));
  r.Markers(0.77f, 0.031f, 0.0f, -0.383f, {0, -0.075f, -0.075f});
}

void BuildCarbine(Rig& r) {
  MeshBuilder metal, polymer, dark;
  // Upper and lower receivers, a round handguard, a short barrel with a flash hider.
  metal.BevelBox({0, 0.002f, -0.02f}, {0.032f, 0.036f, 0.2f}, 0.006f);
  metal.Box({0, -0.03f, -0.01f}, {0.028f, 0.03f, 0.16f});
  polymer.Cylinder({0, 0.002f, 0.08f}, {0, 0.002f, 0.30f}, 0.021f, 12);
  metal.Cylinder({0, 0, 0.30f}, {0, 0, 0.40f}, 0.0075f, kRound);
  metal.Lathe({0, 0, 0.40f}, {0, 0, 1}, {{0, 0.009f}, {0.045f, 0.010f}, {0.045f, 0.004f}}, 6);
  dark.Box({0, 0.012f, 0.40f - 0.05f}, {0.008f, 0.026f, 0.012f});  // gas block
  Rail(dark, -0.11f, 0.29f, 0.027f);
  // Curved magazine and a raked pistol grip.
  polymer.Extrude(
      {{0.03f, -0.045f}, {0.075f, -0.045f}, {0.085f, -0.12f}, {0.07f, -0.18f}, {0.03f, -0.17f}, {0.045f, -0.11f}},
      -0.012f, 0.012f);
  polymer.Extrude({{-0.06f, -0.045f}, {-0.03f, -0.045f}, {-0.055f, -0.135f}, {-0.09f, -0.135f}}, -0.013f, 0.013f);
  TriggerGroup(metal, -0.005f, -0.045f, -0.07f);
  // Buffer tube and collapsible stock.
  metal.Cylinder({0, -0.005f, -0.12f}, {0, -0.005f, -0.30f}, 0.013f, 16);
  polymer.Extrude({{-0.22f, 0.012f},
                   {-0.37f, 0.018f},
                   {-0.39f, 0.014f},
                   {-0.39f, -0.11f},
                   {-0.36f, -0.11f},
                   {-0.24f, -0.03f},
                   {-0.22f, -0.03f}},
                  -0.017f, 0.017f);
  r.Part("Receiver", metal, MetalMaterial("Anodised", kGraphite, 0.7f));
  r.Part("Furniture", polymer, PolymerMaterial("BlackPolymer", kBlackPolymer));
  r.Part("Rail", dark, MetalMaterial("RailSteel", kDarkSteel, 0.6f));
  r.Markers(0.445f, 0.027f, -0.02f, -0.39f, {0, -0.09f, -0.06f});
}

void BuildAntiMateriel(Rig& r) {
  MeshBuilder steel, body, dark;
  // A thick barrel and a big two-baffle muzzle brake with open side ports.
  steel.Cylinder({0, 0, 0.16f}, {0, 0, 0.70f}, 0.019f, kRound);
  body.BevelBox({0, 0, 0.705f}, {0.064f, 0.048f, 0.03f}, 0.01f);
  body.BevelBox({0, 0, 0.765f}, {0.064f, 0.048f, 0.03f}, 0.01f);
  body.BevelBox({0, 0, 0.82f}, {0.06f, 0.044f, 0.02f}, 0.01f);
  dark.Box({0, 0.018f, 0.765f}, {0.04f, 0.01f, 0.09f});   // brake spine, top
  dark.Box({0, -0.018f, 0.765f}, {0.04f, 0.01f, 0.09f});  // and bottom
  steel.Cylinder({0, 0, 0.70f}, {0, 0, 0.83f}, 0.012f, kRound);
  // A heavy box receiver, barrel shroud, rail, big magazine.
  body.BevelBox({0, -0.004f, 0.0f}, {0.062f, 0.072f, 0.34f}, 0.012f);
  body.BevelBox({0, 0.0f, 0.30f}, {0.05f, 0.055f, 0.26f}, 0.014f);
  Rail(dark, -0.16f, 0.43f, 0.04f, 0.024f);
  dark.Box({0, -0.085f, 0.09f}, {0.045f, 0.10f, 0.09f});  // magazine
  body.Extrude({{-0.07f, -0.04f}, {-0.035f, -0.04f}, {-0.065f, -0.15f}, {-0.105f, -0.15f}}, -0.016f, 0.016f);
  TriggerGroup(steel, -0.02f, -0.04f, -0.075f);
  // Stock with cheek piece, a thick pad and a monopod.
  body.Extrude({{-0.17f, 0.03f},
                {-0.45f, 0.034f},
                {-0.47f, 0.03f},
                {-0.47f, -0.12f},
                {-0.43f, -0.12f},
                {-0.30f, -0.06f},
                {-0.17f, -0.05f}},
               -0.02f, 0.02f);
  dark.Box({0, -0.045f, -0.485f}, {0.044f, 0.17f, 0.03f});
  dark.Cylinder({0, -0.09f, -0.40f}, {0, -0.17f, -0.40f}, 0.008f, 8);
  dark.Box({0, -0.175f, -0.40f}, {0.03f, 0.008f, 0.03f});
  Bipod(dark, 0.40f, -0.028f, 0.22f, 0.09f);
  r.Part("Barrel", steel, MetalMaterial("HeavySteel", kParkerized, 0.85f));
  r.Part("Body", body, PolymerMaterial("OliveDrab", {0.36f, 0.38f, 0.30f, 1}));
  r.Part("Hardware", dark, MetalMaterial("BlackHardware", kDarkSteel, 0.5f));
  r.Markers(0.83f, 0.04f, 0.0f, -0.50f, {0, -0.095f, -0.07f});
}

void BuildClassic(Rig& r) {
  MeshBuilder steel, wood, brass;
  // A slim barrel proud of a full-length wooden stock, held by two brass bands.
  steel.Lathe({0, 0, 0.12f}, {0, 0, 1}, {{0, 0.011f}, {0.50f, 0.0075f}, {0.50f, 0.003f}}, kRound);
  steel.Cylinder({0, 0, -0.13f}, {0, 0, 0.12f}, 0.015f, kRound);
  BoltHandle(steel, -0.09f, 0.004f, false);
  steel.Box({0, 0.018f, -0.01f}, {0.016f, 0.008f, 0.07f});  // mount block
  TriggerGroup(steel, -0.03f, -0.018f, -0.05f);
  wood.Extrude({{0.50f, -0.002f},
                {0.14f, -0.002f},
                {0.12f, -0.01f},
                {-0.13f, -0.01f},
                {-0.19f, -0.002f},
                {-0.46f, 0.004f},
                {-0.46f, -0.125f},
                {-0.43f, -0.13f},
                {-0.16f, -0.05f},
                {-0.06f, -0.04f},
                {0.06f, -0.038f},
                {0.50f, -0.022f}},
               -0.017f, 0.017f);
  for (float z : {0.22f, 0.44f}) brass.Tube({0, -0.008f, z - 0.008f}, {0, -0.008f, z + 0.008f}, 0.0205f, 0.016f, 16);
  brass.Box({0, -0.06f, -0.462f}, {0.036f, 0.14f, 0.006f});  // butt plate
  r.Part("Barrel", steel, MetalMaterial("Blued", kBlued, 0.85f));
  r.Part("Stock", wood, WoodMaterial("Walnut", kWalnut));
  r.Part("Bands", brass, MetalMaterial("Brass", kBrass, 0.9f));
  r.Markers(0.62f, 0.022f, -0.01f, -0.465f, {0, -0.04f, -0.14f});
}

void BuildPulse(Rig& r) {
  MeshBuilder shell, core, glow;
  // A bullpup shell: the action sits behind the grip, the body is one angular slab.
  shell.Extrude({{0.36f, 0.02f},
                 {0.10f, 0.03f},
                 {-0.38f, 0.03f},
                 {-0.42f, 0.0f},
                 {-0.42f, -0.10f},
                 {-0.36f, -0.11f},
                 {-0.10f, -0.06f},
                 {-0.02f, -0.06f},
                 {0.02f, -0.035f},
                 {0.30f, -0.035f},
                 {0.38f, -0.015f}},
                -0.022f, 0.022f);
  core.Extrude({{0.06f, -0.035f}, {0.10f, -0.035f}, {0.075f, -0.15f}, {0.04f, -0.15f}}, -0.014f, 0.014f);  // grip
  core.Box({0, -0.02f, -0.25f}, {0.048f, 0.05f, 0.16f});  // magazine housing, flush with the sides
  core.Lathe({0, 0, 0.36f}, {0, 0, 1},
             {{0, 0.013f}, {0.06f, 0.013f}, {0.06f, 0.018f}, {0.10f, 0.012f}, {0.10f, 0.005f}}, 8);
  Rail(core, -0.20f, 0.16f, 0.038f, 0.022f);
  TriggerGroup(core, 0.03f, -0.04f, -0.07f);
  // Light strips along both flanks and a ring at the muzzle.
  for (float side : {-1.0f, 1.0f}) glow.Box({0.0225f * side, 0.005f, -0.02f}, {0.002f, 0.006f, 0.40f});
  glow.Tube({0, 0, 0.415f}, {0, 0, 0.425f}, 0.0175f, 0.012f, 16);
  r.Part("Shell", shell, PolymerMaterial("WhiteShell", kShell));
  r.Part("Core", core, MetalMaterial("Graphite", kGraphite, 0.6f));
  r.Part("Glow", glow, GlowMaterial("PulseGlow", kGlow));
  r.Markers(0.46f, 0.038f, -0.02f, -0.42f, {0, -0.09f, 0.07f});
}

int Wrap(int style) { return WrapIndex(style, kRifleStyles); }

}  // namespace

std::string RifleStyleName(int style) {
  static const char* const kNames[kRifleStyles] = {"Hunter", "Sniper", "Carbine", "Anti-Materiel", "Classic", "Pulse"};
  return kNames[Wrap(style)];
}

RifleParts BuildRifle(engine::World& world, GameObject& root, int style) {
  Rig r{world, root, {}, nullptr};
  r.parts.root = &root;
  r.parts.styleName = RifleStyleName(style);
  r.model = world.CreateObject("Model", &root.transform());
  r.parts.model = r.model;
  switch (Wrap(style)) {
    case 0: BuildHunter(r); break;
    case 1: BuildSniper(r); break;
    case 2: BuildCarbine(r); break;
    case 3: BuildAntiMateriel(r); break;
    case 4: BuildClassic(r); break;
    default: BuildPulse(r); break;
  }
  return r.parts;
}

}  // namespace content::art
