#include "demo/demo_scene.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "app/save_manager.h"
#include "engine/camera.h"
#include "engine/log.h"
#include "engine/math.h"
#include "engine/physics.h"
#include "engine/template.h"
#include "engine/texture_cells.h"
#include "engine/ui.h"
#include "demo/tween_demo.h"

namespace content {

// ---------------------------------------------------------------- meshes

namespace meshes {

using engine::Color;
using engine::Vec2;
using engine::Vec3;

std::shared_ptr<engine::Mesh> Quad(Vec2 size, Vec3 right, Vec3 up, Vec2 uvScale) {
  const Vec3 r = right * (size.x * 0.5f), u = up * (size.y * 0.5f);
  auto mesh = std::make_shared<engine::Mesh>();
  mesh->name = "Quad";
  mesh->SetPositions({-r - u, -r + u, r + u, r - u});
  mesh->SetUV({{0, 0}, {0, uvScale.y}, {uvScale.x, uvScale.y}, {uvScale.x, 0}});
  mesh->SetTriangles({0, 1, 2, 0, 2, 3});
  mesh->RecalculateNormals();
  return mesh;
}

std::shared_ptr<engine::Mesh> Box(Vec3 size, Color color) {
  const Vec3 h = size * 0.5f;
  // Each face as (outward normal, right, up) with cross(up, right) == normal.
  const Vec3 faces[6][3] = {{{0, 0, -1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
                            {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
                            {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}}};
  std::vector<Vec3> positions, normals;
  std::vector<Vec2> uv;
  std::vector<uint32_t> triangles;
  for (const auto& f : faces) {
    const Vec3 n = f[0] * h, r = f[1] * h, u = f[2] * h;
    const auto base = static_cast<uint32_t>(positions.size());
    for (Vec3 p : {n - r - u, n - r + u, n + r + u, n + r - u}) {
      positions.push_back(p);
      normals.push_back(f[0]);
    }
    uv.insert(uv.end(), {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    triangles.insert(triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  auto mesh = std::make_shared<engine::Mesh>();
  mesh->name = "Box";
  mesh->SetColors(std::vector<Color>(positions.size(), color));
  mesh->SetPositions(std::move(positions));
  mesh->SetNormals(std::move(normals));
  mesh->SetUV(std::move(uv));
  mesh->SetTriangles(std::move(triangles));
  return mesh;
}

std::shared_ptr<engine::Mesh> RingDisc(float radius, const std::vector<Color>& ringColors, int segments) {
  const int rings = static_cast<int>(ringColors.size());
  std::vector<Vec3> positions;
  std::vector<Vec2> uv;
  std::vector<uint32_t> triangles;
  for (int ring = 0; ring < rings; ++ring) {
    const float inner = radius * static_cast<float>(ring) / static_cast<float>(rings);
    const float outer = radius * static_cast<float>(ring + 1) / static_cast<float>(rings);
    const auto base = static_cast<uint32_t>(positions.size());
    for (int s = 0; s <= segments; ++s) {
      const float a = engine::math::kPi * 2 * static_cast<float>(s) / static_cast<float>(segments);
      const float c = std::cos(a), sn = std::sin(a);
      positions.push_back({inner * c, inner * sn, 0});
      positions.push_back({outer * c, outer * sn, 0});
      uv.push_back({0.5f + 0.5f * inner / radius * c, 0.5f + 0.5f * inner / radius * sn});
      uv.push_back({0.5f + 0.5f * outer / radius * c, 0.5f + 0.5f * outer / radius * sn});
    }
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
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
  PaintRings(*mesh, ringColors, segments);
  return mesh;
}

void PaintRings(engine::Mesh& disc, const std::vector<Color>& ringColors, int segments) {
  std::vector<Color> colors;
  colors.reserve(disc.vertexCount());
  for (const Color& c : ringColors)
    for (int s = 0; s < (segments + 1) * 2; ++s) colors.push_back(c);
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
constexpr Color kZenith{0.22f, 0.42f, 0.78f, 1};
const std::vector<Color> kTargetRings = {{1.0f, 0.84f, 0.1f, 1}, {0.85f, 0.1f, 0.1f, 1}, {0.95f, 0.95f, 0.95f, 1},
                                         {0.85f, 0.1f, 0.1f, 1}, {0.95f, 0.95f, 0.95f, 1}};

/// Turns its object about y at a fixed rate (degrees per second of game time).
class Spinner : public engine::Component {
 public:
  float degreesPerSecond = 90;

 protected:
  void Update() override { transform().Rotate({0, degreesPerSecond * world().time().deltaTime, 0}); }
};

/// Drops a marker every half second for three seconds, then reports how far the spinner turned.
class DemoDirector : public engine::Component {
 public:
  engine::Ref<engine::GameObject> spinner;
  engine::TemplateRef markerTemplate;

 protected:
  void Start() override { StartSequence(Drop()); }

 private:
  engine::Sequence Drop() {
    for (int i = 0; i < 6; ++i) {
      co_await engine::WaitSeconds(0.5);
      GameObject* marker = markerTemplate->Instantiate(world(), Vec3(static_cast<float>(i) - 2.5f, 0.15f, 10), engine::Quat(1, 0, 0, 0));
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
  std::shared_ptr<engine::Mesh> disc;

 protected:
  void Update() override {
    const engine::Input& input = world().input();
    flash_ = std::max(0.0f, flash_ - world().time().deltaTime);
    kick_ = std::max(0.0f, kick_ - world().time().deltaTime * 4);
    if (input.PointerWentDown()) {
      ++shots_;
      if (engine::Camera* camera = engine::Camera::main(world())) {
        const engine::Ray ray = camera->ScreenPointToRay(input.PointerPosition());
        engine::RaycastHit hit;
        const uint32_t mask = engine::physics::kDefaultRaycastMask & ~(1u << engine::layers::kWeapon) & ~(1u << kSkyLayer);
        if (engine::physics::Raycast(world(), ray, hit, 500, mask) && hit.gameObject() && hit.gameObject()->name() == "Disc") {
          ++hits_;
          flash_ = 0.4f;
        }
      }
      kick_ = 1;
    }
    if (weapon) weapon->transform().SetLocalPosition(restPosition_ + Vec3(0, 0.01f, -0.06f) * kick_);
    if (disc) {
      std::vector<Color> rings = kTargetRings;
      const float pulse = 0.5f + 0.5f * std::sin(static_cast<float>(world().time().time) * 4);
      rings[0] = flash_ > 0 ? Color{0.2f, 1, 0.3f, 1} : engine::math::Lerp(rings[0], Color{1, 1, 0.6f, 1}, pulse);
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
    if (timer) timer->SetFillAmount(std::fmod(t / 6.0f, 1.0f));
    if (windBar) windBar->SetFillAmount(0.5f + 0.45f * std::sin(t * 0.9f));
    if (list) list->SetNormalizedPosition({0, 0.5f + 0.5f * std::sin(t * 0.6f)});
  }
};

GameObject* MeshObject(engine::World& w, const std::string& name, std::shared_ptr<engine::Mesh> mesh,
                       std::shared_ptr<engine::Material> material, Vec3 position, engine::Transform* parent = nullptr) {
  GameObject* go = w.CreateObject(name, parent);
  go->transform().SetLocalPosition(position);
  go->AddComponent<engine::MeshFilter>()->sharedMesh = std::move(mesh);
  go->AddComponent<engine::MeshRenderer>()->sharedMaterial = std::move(material);
  return go;
}

std::shared_ptr<engine::Material> MakeMaterial(const std::string& name, Color color, engine::Material::Shading shading,
                                               std::shared_ptr<engine::TextureBase> texture = nullptr, bool vertexColors = false) {
  auto m = std::make_shared<engine::Material>();
  m->name = name;
  m->color = color;
  m->shading = shading;
  m->mainTexture = std::move(texture);
  m->vertexColors = vertexColors;
  return m;
}

ui::Text* AddLabel(engine::World& w, engine::Transform& parent, const std::string& name, const std::string& text, int size,
                   Vec2 anchor, Vec2 position, Vec2 area, ui::TextAnchor alignment, Color color) {
  GameObject* go = ui::CreateUIObject(w, name, &parent);
  ui::RectTransformOf(*go).Place(anchor, position, area);
  auto* label = go->AddComponent<ui::Text>();
  label->text = text;
  label->fontSize = size;
  label->alignment = alignment;
  label->color = color;
  label->raycastTarget = false;
  return label;
}

ui::Image* AddImage(engine::World& w, engine::Transform& parent, const std::string& name, std::shared_ptr<const ui::Sprite> sprite,
                    Vec2 anchor, Vec2 position, Vec2 size, Color color = Color::White()) {
  GameObject* go = ui::CreateUIObject(w, name, &parent);
  ui::RectTransformOf(*go).Place(anchor, position, size);
  auto* image = go->AddComponent<ui::Image>();
  image->sprite = std::move(sprite);
  image->color = color;
  image->raycastTarget = false;
  return image;
}

void BuildWorld(engine::World& w, DemoShooter& shooter) {
  using Shading = engine::Material::Shading;
  engine::RenderSettings& settings = w.service<engine::RenderSettings>();
  settings.ambientLight = {0.38f, 0.40f, 0.46f, 1};
  settings.fog = true;
  settings.fogColor = kHorizon;
  settings.fogStartDistance = 15;
  settings.fogEndDistance = 90;

  GameObject* sun = w.CreateObject("Sun");
  sun->transform().SetLocalEulerAngles({50, -30, 0});
  sun->AddComponent<engine::Light>()->color = {1, 0.96f, 0.88f, 1};

  // Sky: its own camera draws a gradient first; the world camera then clears depth only.
  GameObject* skyCamera = w.CreateObject("SkyCamera");
  skyCamera->transform().SetLocalPosition({0, 1000, 0});
  auto* sky = skyCamera->AddComponent<engine::Camera>();
  sky->orthographic = true;
  sky->orthographicSize = 5;
  sky->depth = -1;
  sky->cullingMask = 1u << kSkyLayer;
  sky->backgroundColor = kHorizon;
  GameObject* skyQuad = MeshObject(w, "Sky", meshes::Quad({60, 10}),
                                   MakeMaterial("Sky", Color::White(), Shading::Unlit,
                                                engine::textures::VerticalGradient(4, 256, kHorizon, kZenith)),
                                   {0, 0, 5}, &skyCamera->transform());
  skyQuad->SetLayer(kSkyLayer);

  GameObject* eye = w.CreateObject("MainCamera");
  eye->transform().SetLocalPosition({0, 1.6f, 0});
  eye->transform().SetLocalEulerAngles({4, 0, 0});
  auto* main = eye->AddComponent<engine::Camera>();
  main->isMain = true;
  main->fieldOfView = 50;
  main->clearFlags = engine::Camera::ClearFlags::DepthOnly;
  main->cullingMask = ~((1u << engine::layers::kWeapon) | (1u << kSkyLayer));

  // Ground: a repeating checker, point-sampled.
  auto checker = std::make_shared<engine::Texture>(2, 2, Color{0.36f, 0.62f, 0.30f, 1});
  checker->SetPixel(0, 0, {0.30f, 0.55f, 0.26f, 1});
  checker->SetPixel(1, 1, {0.30f, 0.55f, 0.26f, 1});
  checker->filterMode = engine::FilterMode::Point;
  checker->wrapMode = engine::WrapMode::Repeat;
  MeshObject(w, "Ground", meshes::Quad({400, 400}, {1, 0, 0}, {0, 0, 1}, {100, 100}),
             MakeMaterial("Ground", Color::White(), Shading::Lit, checker), {0, 0, 150});

  // The target: a ring disc on a stand, with a collider to shoot at.
  auto steel = MakeMaterial("Steel", {0.55f, 0.57f, 0.6f, 1}, Shading::Lit);
  steel->SetFloat("_Metallic", 0.7f);
  GameObject* stand = MeshObject(w, "Stand", meshes::Box({0.12f, 1.6f, 0.12f}), steel, {0, 0.8f, 20});
  MeshObject(w, "StandFoot", meshes::Box({1.0f, 0.08f, 0.6f}), steel, {0, -0.76f, 0}, &stand->transform());
  auto discMesh = meshes::RingDisc(0.9f, kTargetRings);
  GameObject* disc = MeshObject(w, "Disc", discMesh, MakeMaterial("Target", Color::White(), Shading::Lit, nullptr, true),
                                {0, 1.75f, 19.9f});
  auto* collider = disc->AddComponent<engine::BoxCollider>();
  collider->size = {1.8f, 1.8f, 0.05f};
  shooter.disc = discMesh;

  // Posts marching into the fog.
  auto wood = MakeMaterial("Wood", {0.55f, 0.38f, 0.22f, 1}, Shading::Lit);
  auto postMesh = meshes::Box({0.3f, 2.4f, 0.3f});
  for (int i = 0; i < 12; ++i) {
    const float z = 14.0f + static_cast<float>(i) * 9.0f;
    MeshObject(w, "Post", postMesh, wood, {i % 2 ? 4.0f : -4.0f, 1.2f, z});
  }

  // A spotter camera draws the target into a texture shown on a monitor beside the range.
  auto spotterView = std::make_shared<engine::RenderTexture>(256, 256);
  GameObject* spotter = w.CreateObject("SpotterCamera");
  spotter->transform().SetLocalPosition({3.5f, 2.2f, 15.5f});
  spotter->transform().LookAt({0, 1.6f, 20});
  auto* spotterCamera = spotter->AddComponent<engine::Camera>();
  spotterCamera->depth = -2;
  spotterCamera->fieldOfView = 30;
  spotterCamera->targetTexture = spotterView;
  spotterCamera->backgroundColor = kHorizon;
  spotterCamera->cullingMask = main->cullingMask;
  GameObject* monitor = MeshObject(w, "Monitor", meshes::Quad({1.3f, 1.3f}),
                                   MakeMaterial("MonitorScreen", Color::White(), Shading::Unlit, spotterView), {-1.9f, 2.1f, 9});
  monitor->transform().SetLocalEulerAngles({0, -25, 0});
  MeshObject(w, "MonitorFrame", meshes::Box({1.45f, 1.45f, 0.05f}, {0.1f, 0.1f, 0.12f, 1}),
             MakeMaterial("Frame", Color::White(), Shading::Lit, nullptr, true), {0, 0, 0.04f}, &monitor->transform());

  // The weapon lives on layer 8 and only the weapon camera, riding on the main camera, draws it.
  GameObject* weaponEye = w.CreateObject("WeaponCamera", &eye->transform());
  auto* weaponCamera = weaponEye->AddComponent<engine::Camera>();
  weaponCamera->depth = 1;
  weaponCamera->fieldOfView = 40;
  weaponCamera->nearClipPlane = 0.05f;
  weaponCamera->clearFlags = engine::Camera::ClearFlags::DepthOnly;
  weaponCamera->cullingMask = 1u << engine::layers::kWeapon;
  auto gunmetal = MakeMaterial("Gunmetal", {0.42f, 0.45f, 0.5f, 1}, Shading::Lit);
  gunmetal->SetFloat("_Metallic", 0.9f);
  GameObject* weapon = MeshObject(w, "Weapon", meshes::Box({0.045f, 0.06f, 0.3f}), gunmetal, {0.13f, -0.13f, 0.5f},
                                  &weaponEye->transform());
  weapon->transform().SetLocalEulerAngles({0, -4, 0});
  MeshObject(w, "Barrel", meshes::Box({0.018f, 0.018f, 0.3f}), gunmetal, {0, 0.012f, 0.28f}, &weapon->transform());
  MeshObject(w, "Scope", meshes::Box({0.03f, 0.03f, 0.14f}, {0.15f, 0.15f, 0.17f, 1}),
             MakeMaterial("ScopeBody", Color::White(), Shading::Lit, nullptr, true), {0, 0.05f, 0.02f}, &weapon->transform());
  MeshObject(w, "Stock", meshes::Box({0.04f, 0.075f, 0.16f}, {0.5f, 0.3f, 0.16f, 1}),
             MakeMaterial("Stock", Color::White(), Shading::Lit, nullptr, true), {0, -0.02f, -0.2f}, &weapon->transform());
  weapon->SetLayerRecursively(engine::layers::kWeapon);
  shooter.weapon = weapon;
}

void BuildInterface(engine::World& w, DemoShooter& shooter, HudAnimator& hud) {
  GameObject* canvasObject = ui::CreateUIObject(w, "DemoCanvas");
  canvasObject->AddComponent<ui::Canvas>();
  canvasObject->AddComponent<ui::GraphicRaycaster>();
  engine::Transform& root = canvasObject->transform();

  // Rounded panels are made at the aspect they are shown at (a quarter of their canvas size), so
  // their corners stay round.
  auto panel = [](Vec2 size, float radius) {
    return ui::MakeSprite("Panel", engine::textures::RoundedRect(static_cast<int>(size.x / 4), static_cast<int>(size.y / 4),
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
  ui::Image* timer = AddImage(w, root, "Timer", disc, {1, 1}, {-110, -320}, {130, 130}, {1, 0.8f, 0.2f, 0.9f});
  timer->type = ui::Image::Type::Filled;
  timer->fillMethod = ui::Image::FillMethod::Radial360;
  timer->fillOrigin = ui::Image::kRadialTop;
  hud.timer = timer;

  // The wind bar along the bottom: a horizontal fill over a dark track.
  AddImage(w, root, "WindTrack", panel({820, 44}, 22), {0.5f, 0}, {0, 120}, {820, 44}, {0, 0, 0, 0.45f});
  ui::Image* wind = AddImage(w, root, "Wind", nullptr, {0.5f, 0}, {0, 120}, {800, 28}, {0.35f, 0.85f, 1, 0.95f});
  wind->type = ui::Image::Type::Filled;
  wind->fillMethod = ui::Image::FillMethod::Horizontal;
  hud.windBar = wind;
  AddLabel(w, root, "WindLabel", "WIND", 34, {0.5f, 0}, {0, 175}, {400, 50}, ui::TextAnchor::MiddleCenter,
           {1, 1, 1, 0.85f});

  // A faded card of numbered cells (glyph cells texture), under a canvas group at 0.75.
  GameObject* card = ui::CreateUIObject(w, "Card", &root);
  ui::RectTransformOf(*card).Place({0, 0}, {170, 420}, {260, 260});
  card->AddComponent<ui::CanvasGroup>()->SetAlpha(0.75f);
  AddImage(w, card->transform(), "CardBack", panel({260, 260}, 40), {0.5f, 0.5f}, {0, 0}, {260, 260}, {0.08f, 0.1f, 0.16f, 1});
  auto cells = engine::textures::NumberedCells(3, 3, 24, 24, Color::White(), {0.2f, 0.3f, 0.5f, 1}, 1, {0.5f, 0.6f, 0.8f, 1});
  cells->filterMode = engine::FilterMode::Point;
  AddImage(w, card->transform(), "Cells", ui::MakeSprite("Cells", cells), {0.5f, 0.5f}, {0, 0}, {216, 216});

  // A clipped list scrolling by itself, and the spotter's view next to it.
  GameObject* view = ui::CreateUIObject(w, "ListView", &root);
  ui::RectTransformOf(*view).Place({1, 0}, {-210, 420}, {340, 260});
  auto* viewBack = view->AddComponent<ui::Image>();
  viewBack->sprite = panel({340, 260}, 28);
  viewBack->color = {0.08f, 0.1f, 0.16f, 0.8f};
  auto* scroll = view->AddComponent<ui::ScrollRect>();
  scroll->horizontal = false;
  GameObject* content = ui::CreateUIObject(w, "ListContent", &view->transform());
  ui::RectTransform& contentRect = ui::RectTransformOf(*content);
  contentRect.anchorMin = {0, 1};
  contentRect.anchorMax = {1, 1};
  contentRect.pivot = {0.5f, 1};
  contentRect.sizeDelta = {0, 8 * 60.0f};
  scroll->content = &contentRect;
  for (int i = 0; i < 8; ++i) {
    const Color c = i % 2 ? Color{0.25f, 0.35f, 0.55f, 1} : Color{0.35f, 0.5f, 0.75f, 1};
    AddImage(w, content->transform(), "Row", nullptr, {0.5f, 1}, {0, -30.0f - 60.0f * static_cast<float>(i)}, {320, 54}, c);
    AddLabel(w, content->transform(), "RowText", "Range " + std::to_string(i + 1) + ": " + std::to_string(25 * (i + 1)) + " m",
             30, {0.5f, 1}, {0, -30.0f - 60.0f * static_cast<float>(i)}, {290, 54}, ui::TextAnchor::MiddleLeft, Color::White());
  }
  hud.list = scroll;
}

}  // namespace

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
    director->markerTemplate = engine::MakeTemplate("Marker", [markerMesh, markerMaterial](GameObject& root) {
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
