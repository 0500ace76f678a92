/*
 * Registers a scene whose builder creates the objects, wires components to them and leaves the
 * rest to per-frame updates. BuildWorld and BuildInterface fill in the references that DemoShooter
 * and HudAnimator use, so both components exist before either function runs. A pointer press
 * travels from the main camera as a ray into the physics query, and the result comes back as
 * counters, a repainted bullseye and a weapon kick. The target's mesh is shared between the object
 * in the scene and the shooter, which rewrites its vertex colours in place. The spotter's render
 * texture is shared in the same way by its camera, the monitor and the rifle's sight lens.
 */
#include "demo/demo_scene.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "app/save_manager.h"
#include "art/meshes.h"
#include "art/rifles.h"
#include "art/scenery.h"
#include "art/sights.h"
#include "art/target_art.h"
#include "demo/tween_demo.h"
#include "engine/camera.h"
#include "engine/log.h"
#include "engine/math.h"
#include "engine/physics.h"
#include "engine/template.h"
#include "engine/texture_cells.h"
#include "engine/ui.h"

namespace content {

// ---------------------------------------------------------------- meshes

namespace meshes {

using engine::Color;
using engine::Vec2;
using engine::Vec3;

std::shared_ptr<engine::Mesh> Quad(Vec2 size, Vec3 right, Vec3 up, Vec2 uvScale) {
  return art::QuadMesh(size, right, up, uvScale);
}

std::shared_ptr<engine::Mesh> Box(Vec3 size, Color color) { return art::BoxMesh(size, color); }

// Gives each ring its own inner and outer circle of vertices, even where two rings meet, so that
// colours change sharply at the boundary and do not blend. Five rings of 48 segments make 5 x 49 x
// 2 = 490 vertices and 480 triangles. PaintRings relies on this exact vertex order. An empty
// colour list yields an empty mesh, because the divisions by the ring count sit inside the loop.
std::shared_ptr<engine::Mesh> RingDisc(float radius, const std::vector<Color>& ringColors, int segments) {
  const int rings = static_cast<int>(ringColors.size());
  std::vector<Vec3> positions;
  std::vector<Vec2> uv;
  std::vector<uint32_t> triangles;
  for (int ring = 0; ring < rings; ++ring) {
    // With radius 0.9 and five rings, ring 1 runs from 0.18 to 0.36. Ring 0 has an inner radius of
    // 0, so its inner vertices all lie on the centre and one triangle of each of its segments has
    // no area.
    const float inner = radius * static_cast<float>(ring) / static_cast<float>(rings);
    const float outer = radius * static_cast<float>(ring + 1) / static_cast<float>(rings);
    const auto base = static_cast<uint32_t>(positions.size());
    // The loop runs one step past the last segment and repeats the first angle, so the triangle
    // indices below never have to wrap round to the start of the ring.
    for (int s = 0; s <= segments; ++s) {
      const float a = engine::math::kPi * 2 * static_cast<float>(s) / static_cast<float>(segments);
      const float c = std::cos(a), sn = std::sin(a);
      positions.push_back({inner * c, inner * sn, 0});
      positions.push_back({outer * c, outer * sn, 0});
      // Maps the whole disc flat into the unit square, with the centre at (0.5, 0.5) and the rim
      // touching the edges. The outer edge of ring 1 out of 5, at angle 0, gets u = 0.5 + 0.5 x
      // 0.4 = 0.7.
      uv.push_back({0.5f + 0.5f * inner / radius * c, 0.5f + 0.5f * inner / radius * sn});
      uv.push_back({0.5f + 0.5f * outer / radius * c, 0.5f + 0.5f * outer / radius * sn});
    }
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
      // Inner vertices are even offsets from base and outer ones odd. In ring 1 of a 48-segment
      // disc base is 98, so its first segment uses 98 and 99 at one angle and 100 and 101 at the
      // next.
      const uint32_t a0 = base + s * 2, b0 = a0 + 1, a1 = a0 + 2, b1 = a0 + 3;
      // Angles grow counter-clockwise as the viewer sees the -z face; wind the other way.
      triangles.insert(triangles.end(), {a0, b1, b0, a0, a1, b1});
    }
  }
  auto mesh = std::make_shared<engine::Mesh>();
  mesh->name = "RingDisc";
  mesh->SetPositions(std::move(positions));
  mesh->SetUV(std::move(uv));
  mesh->SetTriangles(std::move(triangles));
  mesh->RecalculateNormals();
  // Painting comes after SetPositions because PaintRings compares its colour count with the mesh's
  // vertex count.
  PaintRings(*mesh, ringColors, segments);
  return mesh;
}

// Rebuilds the full colour array by repeating each ring's colour for its (segments + 1) x 2
// vertices, the order in which RingDisc emits them.
void PaintRings(engine::Mesh& disc, const std::vector<Color>& ringColors, int segments) {
  std::vector<Color> colors;
  colors.reserve(disc.vertexCount());
  for (const Color& c : ringColors)
    for (int s = 0; s < (segments + 1) * 2; ++s) colors.push_back(c);
  // When the ring or segment count gives a different total, the disc keeps the colours it had.
  if (colors.size() == disc.vertexCount()) disc.SetColors(std::move(colors));
}

}  // namespace meshes

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;
namespace ui = engine::ui;

constexpr Color kHorizon{0.78f, 0.86f, 0.94f, 1};
// The classic five-ring face, centre first.
const std::vector<Color> kTargetRings = [] {
  // The order matters: index 0 becomes the innermost ring in RingDisc, and DemoShooter recolours
  // index 0 as the bullseye.
  std::vector<Color> colors;
  for (const content::art::RingStyle& ring : content::art::ClassicRingStyles(5)) colors.push_back(ring.color);
  return colors;
}();

/// Turns its object about y at a fixed rate (degrees per second of game time).
class Spinner : public engine::Component {
 public:
  float degreesPerSecond = 90;

 protected:
  // Scaling by deltaTime makes the turn independent of the frame rate: at 90 degrees per second a
  // 0.02 s frame adds 1.8 degrees.
  void Update() override { transform().Rotate({0, degreesPerSecond * world().time().deltaTime, 0}); }
};

/// Drops a marker every half second for three seconds, then reports how far the spinner turned.
class DemoDirector : public engine::Component {
 public:
  engine::Ref<engine::GameObject> spinner;
  // Must be set before the first half second is over, since Drop dereferences it without a test
  // after its first wait.
  engine::TemplateRef markerTemplate;

 protected:
  void Start() override { StartSequence(Drop()); }

 private:
  // Runs as a coroutine that gives control back to the engine at each wait. Six waits of 0.5 s put
  // the report about 3 s after the start, when a spinner at 90 degrees per second has turned
  // roughly 270 degrees.
  engine::Sequence Drop() {
    for (int i = 0; i < 6; ++i) {
      co_await engine::WaitSeconds(0.5);
      // The x positions run from -2.5 to 2.5 in steps of 1, centred on the view. At y = 0.15 a
      // marker 0.3 high has its underside at y = 0.
      GameObject* marker =
          markerTemplate->Instantiate(world(), Vec3(static_cast<float>(i) - 2.5f, 0.15f, 10), engine::Quat(1, 0, 0, 0));
      // A marker lasts twice as long as the gap between drops, so neighbouring markers overlap in
      // time.
      world().Destroy(marker, 1.0);
    }
    if (spinner) {
      const float yaw = spinner->transform().eulerAngles().y;
      engine::Log::Info("demo: after " + engine::math::Format2(static_cast<float>(world().time().time)) +
                        " s the spinner faces yaw " + engine::math::Format2(yaw));
    }
    // A stored counter can hold anything, the largest int included: it stops there rather than wrap.
    const int32_t runs = SaveManager::Load("DemoRuns");
    SaveManager::Save("DemoRuns", runs < std::numeric_limits<int32_t>::max() ? runs + 1 : runs);
  }
};

/// Shoots where the pointer goes down: a hit on the disc counts, flashes its bullseye and kicks
/// the weapon back; the status line says where the pointer is.
class DemoShooter : public engine::Component {
 public:
  engine::Ref<ui::Text> status;
  engine::Ref<GameObject> weapon;
  // The mesh that the target object draws, not a copy, so repainting it changes what is seen.
  std::shared_ptr<engine::Mesh> disc;

 protected:
  void Update() override {
    const engine::Input& input = world().input();
    // Both timers run down before the press is handled, so a new hit or kick keeps its full value
    // for this frame. The flash is counted in seconds; the kick falls by 4 per second and is gone
    // after 0.25 s.
    flash_ = std::max(0.0f, flash_ - world().time().deltaTime);
    kick_ = std::max(0.0f, kick_ - world().time().deltaTime * 4);
    if (input.PointerWentDown()) {
      // Counts every press, including one that misses or finds no main camera.
      ++shots_;
      if (engine::Camera* camera = engine::Camera::main(world())) {
        const engine::Ray ray = camera->ScreenPointToRay(input.PointerPosition());
        engine::RaycastHit hit;
        // Takes the weapon and sky layers out of the query, so neither the rifle held in front of
        // the camera nor the sky can stop the ray before the target.
        const uint32_t mask = engine::physics::kDefaultRaycastMask & ~(1u << engine::layers::kWeapon) &
                              ~(1u << kSkyLayer);
        // Only the nearest hit reported by the query is judged, and it is recognised by object
        // name. Renaming the "Disc" object in BuildWorld would stop hits from counting.
        if (engine::physics::Raycast(world(), ray, hit, 500, mask) && hit.gameObject() &&
            hit.gameObject()->name() == "Disc") {
          ++hits_;
          flash_ = 0.4f;
        }
      }
      // Set rather than added, so quick presses restart the kick and do not pile up.
      kick_ = 1;
    }
    // Computed from the rest position each frame, so rounding never makes the weapon drift. From
    // its rest at (0.1, -0.12, 0.5) a full kick puts it at (0.1, -0.11, 0.44).
    if (weapon) weapon->transform().SetLocalPosition(restPosition_ + Vec3(0, 0.01f, -0.06f) * kick_);
    if (disc) {
      // Works on a copy, so kTargetRings keeps the original bullseye colour to blend from in the
      // next frame.
      std::vector<Color> rings = kTargetRings;
      // Swings between 0 and 1 about every 1.6 s. A hit's green replaces this pulse until the
      // flash has run out.
      const float pulse = 0.5f + 0.5f * std::sin(static_cast<float>(world().time().time) * 4);
      rings[0] = flash_ > 0 ? Color{0.2f, 1, 0.3f, 1} : engine::math::Lerp(rings[0], Color{1, 1, 0.6f, 1}, pulse);
      // Uses the default segment count, as the RingDisc call in BuildWorld does. Changing one
      // without the other would stop the repainting.
      meshes::PaintRings(*disc, rings);
    }
    if (status) {
      const Vec2 p = input.PointerPosition();
      status->text = "hits <b>" + std::to_string(hits_) + "</b> / " + std::to_string(shots_) + "   pointer " +
                     std::to_string(static_cast<int>(p.x)) + ", " + std::to_string(static_cast<int>(p.y)) +
                     (input.PointerHeld() ? " <color=#ffd24a>held</color>" : "");
    }
  }
  void Start() override {
    // Read here and not at construction, because the weapon is assigned only after this component
    // has been created.
    if (weapon) restPosition_ = weapon->transform().localPosition();
  }

 private:
  int shots_ = 0;
  int hits_ = 0;
  float flash_ = 0;
  float kick_ = 0;
  Vec3 restPosition_{0};
};

/// Keeps the interface moving: the radial timer, the wind bar and the scrolling list.
class HudAnimator : public engine::Component {
 public:
  engine::Ref<ui::Image> timer;
  engine::Ref<ui::Image> windBar;
  engine::Ref<ui::ScrollRect> list;

 protected:
  void Update() override {
    const auto t = static_cast<float>(world().time().time);
    // Fills from empty to full every 6 s and then starts again: at 15 s, 15 / 6 = 2.5 leaves a
    // fill of 0.5.
    if (timer) timer->SetFillAmount(std::fmod(t / 6.0f, 1.0f));
    // Stays between 0.05 and 0.95, so the bar is never quite empty or quite full.
    if (windBar) windBar->SetFillAmount(0.5f + 0.45f * std::sin(t * 0.9f));
    // Covers the whole scroll range from 0 to 1 and back in about 10.5 s.
    if (list) list->SetNormalizedPosition({0, 0.5f + 0.5f * std::sin(t * 0.6f)});
  }
};

GameObject* MeshObject(engine::World& w, const std::string& name, std::shared_ptr<engine::Mesh> mesh,
                       std::shared_ptr<engine::Material> material, Vec3 position, engine::Transform* parent = nullptr) {
  return art::MeshObject(w, name, std::move(mesh), std::move(material), position, parent);
}

std::shared_ptr<engine::Material> MakeMaterial(const std::string& name, Color color, engine::Material::Shading shading,
                                               std::shared_ptr<engine::TextureBase> texture = nullptr,
                                               bool vertexColors = false) {
  return art::MakeMaterial(name, color, shading, std::move(texture), vertexColors);
}

ui::Text* AddLabel(engine::World& w, engine::Transform& parent, const std::string& name, const std::string& text,
                   int size, Vec2 anchor, Vec2 position, Vec2 area, ui::TextAnchor alignment, Color color) {
  GameObject* go = ui::CreateUIObject(w, name, &parent);
  ui::RectTransformOf(*go).Place(anchor, position, area);
  auto* label = go->AddComponent<ui::Text>();
  label->text = text;
  label->fontSize = size;
  label->alignment = alignment;
  label->color = color;
  // Labels are left out of interface raycasts, as are the images from AddImage, so decoration does
  // not catch the pointer.
  label->raycastTarget = false;
  return label;
}

// Later siblings are drawn over earlier ones, so callers add a background before what lies on it.
// A null sprite is used for plain rectangles such as the wind bar and the list rows.
ui::Image* AddImage(engine::World& w, engine::Transform& parent, const std::string& name,
                    std::shared_ptr<const ui::Sprite> sprite, Vec2 anchor, Vec2 position, Vec2 size,
                    Color color = Color::White()) {
  GameObject* go = ui::CreateUIObject(w, name, &parent);
  ui::RectTransformOf(*go).Place(anchor, position, size);
  auto* image = go->AddComponent<ui::Image>();
  image->sprite = std::move(sprite);
  image->color = color;
  image->raycastTarget = false;
  return image;
}

// Fills in shooter.disc and shooter.weapon. The order inside counts: the spotter camera copies the
// main camera's culling mask, and the weapon's layer is set once all its parts exist.
void BuildWorld(engine::World& w, DemoShooter& shooter) {
  using Shading = engine::Material::Shading;
  // The meadow range: sky dome, ground, hills, trees, fence and berm, its sun and fog.
  art::BuildScenery(w, *w.CreateObject("Scenery"), 0);

  GameObject* eye = w.CreateObject("MainCamera");
  eye->transform().SetLocalPosition({0, 1.6f, 0});
  eye->transform().SetLocalEulerAngles({4, 0, 0});
  auto* main = eye->AddComponent<engine::Camera>();
  // DemoShooter finds this camera through Camera::main to turn the pointer position into a ray.
  main->isMain = true;
  main->fieldOfView = 50;
  main->backgroundColor = kHorizon;
  // Leaves out the weapon layer, which the weapon camera draws by itself; otherwise the rifle
  // would appear twice.
  main->cullingMask = ~((1u << engine::layers::kWeapon) | (1u << kSkyLayer));

  // The target: a ring disc on a metal stand, with a collider to shoot at.
  GameObject* stand = w.CreateObject("Stand");
  stand->transform().SetLocalPosition({0, 0, 20});
  const art::StandParts standParts = art::BuildTargetStand(w, *stand, art::StandStyle::Metal, 0.9f);
  auto discMesh = meshes::RingDisc(0.9f, kTargetRings);
  GameObject* disc = MeshObject(w, "Disc", discMesh,
                                MakeMaterial("Target", Color::White(), Shading::Lit, nullptr, true), Vec3(0),
                                &standParts.mount->transform());
  auto* collider = disc->AddComponent<engine::BoxCollider>();
  // The sides equal the disc's diameter, 2 x 0.9, so a change of radius has to be made here too.
  collider->size = {1.8f, 1.8f, 0.05f};
  shooter.disc = discMesh;
  // A few holes already in the board.
  auto holeMesh = art::HoleDecalMesh(0.07f);
  auto holeMaterial = art::HoleDecalMaterial();
  // The disc faces -z, so a small negative z puts the holes just in front of its surface and keeps
  // the two from flickering through each other. The first hole lies about 0.40 from the centre,
  // inside the ring from 0.36 to 0.54.
  for (Vec3 at : {Vec3(0.35f, 0.2f, -0.002f), Vec3(-0.5f, -0.42f, -0.002f), Vec3(0.08f, -0.66f, -0.002f)})
    MeshObject(w, "Hole", holeMesh, holeMaterial, at, &disc->transform());

  // A spotter camera draws the target into a texture shown on a monitor beside the range.
  auto spotterView = std::make_shared<engine::RenderTexture>(256, 256);
  GameObject* spotter = w.CreateObject("SpotterCamera");
  spotter->transform().SetLocalPosition({3.5f, 2.2f, 15.5f});
  spotter->transform().LookAt({0, 1.3f, 20});
  auto* spotterCamera = spotter->AddComponent<engine::Camera>();
  // A depth below that of the weapon camera has the spotter's texture drawn before the lens that
  // shows it.
  spotterCamera->depth = -2;
  spotterCamera->fieldOfView = 30;
  spotterCamera->targetTexture = spotterView;
  spotterCamera->backgroundColor = kHorizon;
  // The same mask keeps the player's rifle out of the spotter's picture.
  spotterCamera->cullingMask = main->cullingMask;
  GameObject* monitor = MeshObject(w, "Monitor", meshes::Quad({1.3f, 1.3f}),
                                   MakeMaterial("MonitorScreen", Color::White(), Shading::Unlit, spotterView),
                                   {-1.9f, 2.1f, 9});
  monitor->transform().SetLocalEulerAngles({0, -25, 0});
  // The frame is a child of the monitor and turns with it. Its front face is at 0.04 - 0.025 =
  // 0.015 behind the screen, and it shows a border of 0.075 on each side.
  MeshObject(w, "MonitorFrame", meshes::Box({1.45f, 1.45f, 0.05f}, {0.1f, 0.1f, 0.12f, 1}),
             MakeMaterial("Frame", Color::White(), Shading::Lit, nullptr, true), {0, 0, 0.04f}, &monitor->transform());

  // The weapon lives on layer 8 and only the weapon camera, riding on the main camera, draws it:
  // a hunting rifle with a tube sight whose lens shows the spotter's view.
  GameObject* weaponEye = w.CreateObject("WeaponCamera", &eye->transform());
  auto* weaponCamera = weaponEye->AddComponent<engine::Camera>();
  weaponCamera->depth = 1;
  weaponCamera->fieldOfView = 40;
  // A close near plane keeps the rear of the rifle from being cut off, as the weapon hangs only
  // 0.5 in front of the camera.
  weaponCamera->nearClipPlane = 0.05f;
  // Keeps the picture already drawn and clears only depth, so the rifle is drawn over the world
  // and nearby scenery cannot cut into it.
  weaponCamera->clearFlags = engine::Camera::ClearFlags::DepthOnly;
  weaponCamera->cullingMask = 1u << engine::layers::kWeapon;
  GameObject* weapon = w.CreateObject("Weapon", &weaponEye->transform());
  weapon->transform().SetLocalPosition({0.1f, -0.12f, 0.5f});
  weapon->transform().SetLocalEulerAngles({0, -4, 0});
  const art::RifleParts rifle = art::BuildRifle(w, *weapon, 0);
  GameObject* sight = w.CreateObject("Sight", &rifle.redDotMount->transform());
  const art::SightParts sightParts = art::BuildSight(w, *sight, 0);
  // Set on the lens's shared material, so anything else using that material shows the spotter's
  // view as well.
  sightParts.lens->sharedMaterial->mainTexture = spotterView;
  // Has to follow BuildRifle and BuildSight: parts added later would keep their own layer and be
  // missed by the weapon camera.
  weapon->SetLayerRecursively(engine::layers::kWeapon);
  shooter.weapon = weapon;
}

// Fills in shooter.status, hud.timer, hud.windBar and hud.list. Positions are offsets from the
// anchor, so elements anchored at the top use negative y to move down and those at the bottom use
// positive y.
void BuildInterface(engine::World& w, DemoShooter& shooter, HudAnimator& hud) {
  GameObject* canvasObject = ui::CreateUIObject(w, "DemoCanvas");
  canvasObject->AddComponent<ui::Canvas>();
  canvasObject->AddComponent<ui::GraphicRaycaster>();
  engine::Transform& root = canvasObject->transform();

  // Rounded panels are made at the aspect they are shown at (a quarter of their canvas size), so
  // their corners stay round.
  auto panel = [](Vec2 size, float radius) {
    // The top bar of 1020 x 180 with radius 48 becomes a texture of 255 x 45 with radius 12. Size
    // and radius must be divided by the same number for the corners to come out as asked.
    return ui::MakeSprite("Panel",
                          engine::textures::RoundedRect(static_cast<int>(size.x / 4), static_cast<int>(size.y / 4),
                                                        radius / 4, Color::White()));
  };
  auto disc = ui::MakeSprite("Disc", engine::textures::FilledCircle(128, Color::White()));

  // Title and status along the top.
  AddImage(w, root, "TopBar", panel({1020, 180}, 48), {0.5f, 1}, {0, -110}, {1020, 180}, {0.05f, 0.08f, 0.14f, 0.55f});
  AddLabel(w, root, "Title", "<b>TARGETSHOT</b>  renderer demo", 56, {0.5f, 1}, {0, -75}, {980, 90},
           ui::TextAnchor::MiddleCenter, Color::White());
  shooter.status = AddLabel(w, root, "Status", "", 38, {0.5f, 1}, {0, -155}, {980, 56}, ui::TextAnchor::MiddleCenter,
                            {0.85f, 0.9f, 1, 1});

  // A radial timer in the top-right corner.
  AddImage(w, root, "TimerBack", disc, {1, 1}, {-110, -320}, {150, 150}, {0, 0, 0, 0.4f});
  // Shares the sprite and centre of the dark disc behind it and is 20 smaller across, which leaves
  // a rim of 10 all round.
  ui::Image* timer = AddImage(w, root, "Timer", disc, {1, 1}, {-110, -320}, {130, 130}, {1, 0.8f, 0.2f, 0.9f});
  timer->type = ui::Image::Type::Filled;
  timer->fillMethod = ui::Image::FillMethod::Radial360;
  timer->fillOrigin = ui::Image::kRadialTop;
  hud.timer = timer;

  // The wind bar along the bottom: a horizontal fill over a dark track.
  AddImage(w, root, "WindTrack", panel({820, 44}, 22), {0.5f, 0}, {0, 120}, {820, 44}, {0, 0, 0, 0.45f});
  // Centred on the track and smaller by 20 and 16, so the track shows 10 at each end and 8 above
  // and below.
  ui::Image* wind = AddImage(w, root, "Wind", nullptr, {0.5f, 0}, {0, 120}, {800, 28}, {0.35f, 0.85f, 1, 0.95f});
  wind->type = ui::Image::Type::Filled;
  wind->fillMethod = ui::Image::FillMethod::Horizontal;
  hud.windBar = wind;
  AddLabel(w, root, "WindLabel", "WIND", 34, {0.5f, 0}, {0, 175}, {400, 50}, ui::TextAnchor::MiddleCenter,
           {1, 1, 1, 0.85f});

  // A faded card of numbered cells (glyph cells texture), under a canvas group at 0.75.
  GameObject* card = ui::CreateUIObject(w, "Card", &root);
  ui::RectTransformOf(*card).Place({0, 0}, {170, 420}, {260, 260});
  // The group's alpha applies to the card's children together, so their own colours can stay
  // opaque.
  card->AddComponent<ui::CanvasGroup>()->SetAlpha(0.75f);
  AddImage(w, card->transform(), "CardBack", panel({260, 260}, 40), {0.5f, 0.5f}, {0, 0}, {260, 260},
           {0.08f, 0.1f, 0.16f, 1});
  auto cells =
      engine::textures::NumberedCells(3, 3, 24, 24, Color::White(), {0.2f, 0.3f, 0.5f, 1}, 1, {0.5f, 0.6f, 0.8f, 1});
  // Point sampling keeps the digits and cell borders sharp when the small texture is enlarged.
  cells->filterMode = engine::FilterMode::Point;
  AddImage(w, card->transform(), "Cells", ui::MakeSprite("Cells", cells), {0.5f, 0.5f}, {0, 0}, {216, 216});

  // A clipped list scrolling by itself, and the spotter's view next to it.
  GameObject* view = ui::CreateUIObject(w, "ListView", &root);
  ui::RectTransformOf(*view).Place({1, 0}, {-210, 420}, {340, 260});
  // Built directly and not through AddImage, so unlike the other images it keeps the default
  // raycastTarget.
  auto* viewBack = view->AddComponent<ui::Image>();
  viewBack->sprite = panel({340, 260}, 28);
  viewBack->color = {0.08f, 0.1f, 0.16f, 0.8f};
  auto* scroll = view->AddComponent<ui::ScrollRect>();
  scroll->horizontal = false;
  GameObject* content = ui::CreateUIObject(w, "ListContent", &view->transform());
  ui::RectTransform& contentRect = ui::RectTransformOf(*content);
  // Anchored across the view's whole top edge: a width delta of 0 means as wide as the view, and
  // the top pivot makes the content grow downwards. Eight rows of 60 make 480 against a view
  // height of 260, which leaves 220 to scroll.
  contentRect.anchorMin = {0, 1};
  contentRect.anchorMax = {1, 1};
  contentRect.pivot = {0.5f, 1};
  contentRect.sizeDelta = {0, 8 * 60.0f};
  scroll->content = &contentRect;
  for (int i = 0; i < 8; ++i) {
    const Color c = i % 2 ? Color{0.25f, 0.35f, 0.55f, 1} : Color{0.35f, 0.5f, 0.75f, 1};
    // Row centres are 60 apart and rows 54 high, which leaves gaps of 6. Row 0 is centred at -30
    // and row 7 at -450, so the last one ends at -477, inside the content's 480. The row count and
    // pitch here must match the content height above.
    AddImage(w, content->transform(), "Row", nullptr, {0.5f, 1}, {0, -30.0f - 60.0f * static_cast<float>(i)}, {320, 54},
             c);
    // Runs from "Range 1: 25 m" to "Range 8: 200 m". The text area is 30 narrower than the row,
    // which indents the text by 15.
    AddLabel(w, content->transform(), "RowText",
             "Range " + std::to_string(i + 1) + ": " + std::to_string(25 * (i + 1)) + " m", 30, {0.5f, 1},
             {0, -30.0f - 60.0f * static_cast<float>(i)}, {290, 54}, ui::TextAnchor::MiddleLeft, Color::White());
  }
  hud.list = scroll;
}

}  // namespace

// Only stores the builder under its name; the objects are created when the engine runs it.
void RegisterDemoScene(engine::World& world) {
  world.RegisterScene("Demo", [](engine::World& w) {
    w.CreateObject("SaveManager")->AddComponent<SaveManager>();
    auto cube = meshes::Box({0.8f, 0.8f, 0.8f}, {0.9f, 0.45f, 0.2f, 1});
    auto cubeMaterial = MakeMaterial("Cube", Color::White(), engine::Material::Shading::Lit, nullptr, true);
    cubeMaterial->SetFloat("_Metallic", 0.5f);
    GameObject* spinner = MeshObject(w, "Spinner", cube, cubeMaterial, {2.6f, 0.9f, 11});
    spinner->AddComponent<Spinner>();
    auto* director = w.CreateObject("Director")->AddComponent<DemoDirector>();
    director->spinner = spinner;
    auto markerMesh = meshes::Box({0.3f, 0.3f, 0.3f}, {1, 0.9f, 0.2f, 1});
    auto markerMaterial = MakeMaterial("Marker", Color::White(), engine::Material::Shading::Unlit, nullptr, true);
    // The lambda holds the mesh and material by shared pointer, because markers are made long
    // after this builder has returned. All markers share the same two.
    director->markerTemplate = engine::MakeTemplate("Marker", [markerMesh, markerMaterial](GameObject& root) {
      // Four times the default rate, so a marker makes about one full turn before it is destroyed.
      root.AddComponent<Spinner>()->degreesPerSecond = 360;
      root.AddComponent<engine::MeshFilter>()->sharedMesh = markerMesh;
      root.AddComponent<engine::MeshRenderer>()->sharedMaterial = markerMaterial;
    });

    auto* shooter = w.CreateObject("Shooter")->AddComponent<DemoShooter>();
    auto* hud = w.CreateObject("Hud")->AddComponent<HudAnimator>();
    BuildWorld(w, *shooter);
    BuildInterface(w, *shooter, *hud);
    AddTweenDemo(w);
  });
}

}  // namespace content
