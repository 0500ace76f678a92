#include "scenes/game_scene.h"

#include <memory>
#include <string>
#include <vector>

#include "app/load_manager.h"
#include "art/meshes.h"
#include "art/scenery.h"
#include "audio/random_sounds_controller.h"
#include "audio/sound_manager.h"
#include "audio/vok_audio.h"
#include "boost_hud/game_background_renderer.h"
#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/physics.h"
#include "engine/render.h"
#include "engine/resources.h"
#include "engine/ui.h"
#include "match/game_controller.h"
#include "match/game_level.h"
#include "match/magistrate.h"
#include "scenes/match_arms.h"
#include "scenes/match_boost.h"
#include "scenes/match_customize.h"
#include "scenes/match_hud.h"
#include "scenes/match_rigs.h"
#include "scenes/ui_kit.h"
#include "shooting/camera_controller.h"
#include "shooting/shooting_main_camera.h"
#include "shooting/shooting_player_controller.h"
#include "toolkit/vok_tween_runtime.h"

namespace content {
namespace {

using engine::GameObject;
using engine::Vec3;
using engine::World;

/// Layer of the full-screen quad that shows the world camera's picture.
constexpr int kBackgroundLayer = 9;
/// Every layer but the weapon's, the background quad's and the customisation display's: what the
/// world camera draws.
constexpr uint32_t kWorldMask = ~((1u << engine::layers::kWeapon) | (1u << kBackgroundLayer) | (1u << kCustomizeLayer));

std::shared_ptr<engine::AudioClip> Clip(World& world, const char* path) {
  return world.resources().Load<engine::AudioClip>(path);
}

/// Puts its scenery set's light and fog into the world whenever the set is shown (the referee
/// shows one set per match and sets only its fog colour).
class SceneryLookOnShow : public engine::Component {
 public:
  art::SceneryLook look;

 protected:
  void OnEnable() override { art::ApplySceneryLook(world(), look); }
};

/// A camera whose tween runtime's first entry drives its field of view (the shooter zooms it).
engine::Camera* ZoomCamera(World& world, const char* name, engine::Transform& parent, float fov) {
  GameObject* go = world.CreateObject(name, &parent);
  auto* camera = go->AddComponent<engine::Camera>();
  camera->fieldOfView = fov;
  auto* runtime = go->AddComponent<Vok_TweenRuntime>();
  runtime->awakePlay = false;
  runtime->lgnoreTimeScale = true;
  runtime->playType = Vok_TweenClock::PlayType::One;
  Vok_Tween zoom;
  zoom._tweenType = Vok_TweenType::FieldOfViewTween;
  zoom._fromFloat = fov;
  zoom._toFloat = fov;
  zoom._curve = Vok_EaseCurve::EaseInOut();
  runtime->tweens.push_back(zoom);
  return camera;
}

std::vector<EnvironmentInfo> BuildEnvironments(World& w) {
  std::vector<EnvironmentInfo> out;
  for (int set = 0; set < art::kScenerySets; ++set) {
    GameObject* root = w.CreateObject("Environment" + std::to_string(set));
    const art::SceneryParts parts = art::BuildScenery(w, *root, set);
    root->AddComponent<SceneryLookOnShow>()->look = parts.look;
    out.push_back({root, parts.look.fogColor});
  }
  // The ground a missed shot lands in, whichever set shows.
  GameObject* floor = w.CreateObject("RangeFloor");
  floor->transform().SetPosition({0, -0.5f, 150});
  floor->AddComponent<engine::BoxCollider>()->size = Vec3(800, 1, 900);
  return out;
}

ShootingPlayerController* BuildShooter(World& w) {
  GameObject* root = w.CreateObject("Shooter");
  root->transform().SetPosition({0, kEyeHeight, 0});
  auto* shooter = root->AddComponent<ShootingPlayerController>();
  GameObject* view = w.CreateObject("CameraView", &root->transform());
  GameObject* gun = w.CreateObject("Gun", &view->transform());
  // At the hip: low and to the right of the view, as a right-handed shooter holds it.
  gun->transform().SetLocalPosition({0.055f, -0.15f, 0.6f});
  GameObject* rig = w.CreateObject("CameraRig", &view->transform());
  rig->AddComponent<CameraController>();

  engine::Camera* main = ZoomCamera(w, "MainCamera", rig->transform(), shooter->standardField);
  main->isMain = true;
  main->depth = -2;
  main->nearClipPlane = 0.3f;
  main->farClipPlane = art::kSkyRadius * 2.2f;
  main->cullingMask = kWorldMask;
  main->gameObject().AddComponent<ShootingMainCamera>();
  // The weapon camera stays with the view, not the rig: while the rig chases the projectile the
  // rifle keeps its place at the edge of the picture instead of looming in front of the chase.
  engine::Camera* gunCamera = ZoomCamera(w, "GunCamera", view->transform(), shooter->standardField);
  // Done zooming when the world camera is, so a quick shot never finds it still zooming in.
  gunCamera->gameObject().GetComponent<Vok_TweenRuntime>()->animationTime = 0.7f;
  gunCamera->depth = 0;
  gunCamera->nearClipPlane = 0.01f;
  gunCamera->farClipPlane = 20;
  gunCamera->clearFlags = engine::Camera::ClearFlags::DepthOnly;
  gunCamera->cullingMask = 1u << engine::layers::kWeapon;
  shooter->m_mainCamera = main;
  shooter->m_gunCamera = gunCamera;
  shooter->weapons = WeaponTemplates();
  shooter->redDots = SightTemplates();

  auto* breathe = root->AddComponent<engine::AudioSource>();
  breathe->clip = Clip(w, "Sound/Breathe");
  breathe->loop = true;
  breathe->playOnAwake = false;
  breathe->SetVolume(0.55f);
  shooter->breatheAudio = breathe;

  // The world camera's picture on a full-screen quad, behind the weapon camera's drawing.
  GameObject* background = w.CreateObject("BackgroundCamera");
  background->transform().SetPosition({0, -2000, 0});
  auto* backCamera = background->AddComponent<engine::Camera>();
  backCamera->depth = -1;
  backCamera->nearClipPlane = 0.1f;
  backCamera->farClipPlane = 10;
  backCamera->cullingMask = 1u << kBackgroundLayer;
  backCamera->backgroundColor = {0, 0, 0, 1};
  GameObject* quad = w.CreateObject("BackgroundQuad", &background->transform());
  quad->transform().SetLocalPosition({0, 0, 1});
  quad->AddComponent<engine::MeshFilter>();
  auto material = art::MakeMaterial("GameBackground", engine::Color::White(), engine::Material::Shading::Unlit);
  material->floats["_Fog"] = 0;
  quad->AddComponent<engine::MeshRenderer>()->sharedMaterial = material;
  quad->SetLayer(kBackgroundLayer);
  background->AddComponent<GameBackgroundRenderer>();
  return shooter;
}

void BuildGame(World& w) {
  // First, so its start (stored settings, the translation pass) runs before the others'.
  auto* sound = w.CreateObject("SoundManager")->AddComponent<SoundManager>();
  sound->btnClick = Clip(w, "Sound/Click");
  sound->tickSound = Clip(w, "Sound/Tick");
  w.CreateObject("LoadManager")->AddComponent<LoadManager>();
  w.CreateObject("AudioManager")->AddComponent<Vok_AudioManager>();
  auto* ambience = w.CreateObject("Ambience")->AddComponent<RandomSoundsController>();
  ambience->Sounds = {Clip(w, "Sound/Birds"), Clip(w, "Sound/Wind")};

  std::vector<EnvironmentInfo> environments = BuildEnvironments(w);
  ShootingPlayerController* shooter = BuildShooter(w);

  auto* level = w.CreateObject("Level")->AddComponent<GameLevel>();
  level->TargetPrefs = MatchRigTemplates();
  auto* game = w.CreateObject("GameController")->AddComponent<GameController>();
  game->gameLevel = level;
  game->playerController = shooter;

  auto* referee = w.CreateObject("Magistrate")->AddComponent<Magistrate>();
  referee->Hit12Sound = Clip(w, "Sound/Bullseye");
  referee->Hit10Sound = Clip(w, "Sound/Hit10");
  referee->Hit9Sound = Clip(w, "Sound/Hit9");
  referee->Hit8Sound = Clip(w, "Sound/Hit8");
  referee->Hit7Sound = Clip(w, "Sound/Hit7");
  referee->MissSounds = {Clip(w, "Sound/Miss")};
  referee->EndGameSound = Clip(w, "Sound/LevelComplete");
  referee->TimeOutSound = Clip(w, "Sound/TimeUp");
  referee->TimeSound = Clip(w, "Sound/Warning");
  referee->mainCLIPP = Clip(w, "Music/GameTheme");
  referee->GameMusic = Clip(w, "Sound/Wind");
  // No LoadTheme: once the score is reported the tournament lobby takes the screen and plays that
  // very track itself; a second copy on the match's music channel would play over it.
  referee->LoadTheme = nullptr;
  referee->Environments = std::move(environments);
  const MatchHud hud = BuildMatchHud(w, *referee);
  // The customisation window and its room; its button sits on the match screen.
  BuildCustomize(w, *hud.canvas, *referee);
  // The boost machine opens the match: its reels are the match's first draws, and it starts the
  // referee's match when it closes.
  BuildBoostMachine(w, *hud.canvas, *referee);
}

// ---------------------------------------------------------------- the preview range

/// Mid-range distance of each level (the level draws from [min, max)), scene units.
struct PreviewLevel {
  int level;
  int distance;
};
constexpr PreviewLevel kPreviewLevels[] = {{10, 55}, {11, 75}, {12, 95}};

void BuildRange(World& w) {
  auto* sound = w.CreateObject("SoundManager")->AddComponent<SoundManager>();
  sound->btnClick = Clip(w, "Sound/Click");
  w.CreateObject("LoadManager")->AddComponent<LoadManager>();
  GameObject* environment = w.CreateObject("Environment");
  art::BuildScenery(w, *environment, 0);
  engine::RenderSettings& render = w.service<engine::RenderSettings>();
  render.fog = true;

  // Rigs side by side, one row per level, further rows further out.
  const std::vector<RigDef> rigs = MatchRigs();
  // Narrow enough for a tall phone's view, wide enough that the sliding rig's rail misses its
  // neighbours.
  const float columns[] = {-6.5f, -2.2f, 2.2f, 6.5f};
  for (const PreviewLevel& row : kPreviewLevels) {
    for (size_t i = 0; i < rigs.size() && i < std::size(columns); ++i) {
      GameObject* rig = rigs[i].rig->Instantiate(w);
      rig->transform().SetPosition({columns[i], 0, 0.75f * static_cast<float>(row.distance)});
    }
  }

  GameObject* eye = w.CreateObject("PreviewCamera");
  // High enough above the range that each row of rigs stands clear above the one in front.
  eye->transform().SetPosition({0, 15, -14});
  eye->transform().SetRotation(engine::math::FromEuler({12.5f, 0, 0}));
  auto* camera = eye->AddComponent<engine::Camera>();
  camera->isMain = true;
  camera->fieldOfView = 34;
  camera->farClipPlane = art::kSkyRadius * 2.2f;

  using namespace ui_kit;
  GameObject* canvas = Canvas(w, "RangeCanvas");
  GameObject& top =
      Plate(*canvas, "TitlePlate", {0, -60}, {960, 220}, {0.04f, 0.07f, 0.11f, 0.72f}, {0.5f, 1})->gameObject();
  SpanWidth(top, 60);
  Label(top, "Title", "Range", 80, {0, 40}, {900, 110}, kAccent)->fontStyle = engine::ui::Text::FontStyle::Bold;
  Label(top, "Legend", "Every target at levels 10, 11 and 12", 40, {0, -56}, {900, 70}, kText);
  GameObject& bottom =
      Plate(*canvas, "RowsPlate", {0, 60}, {960, 200}, {0.04f, 0.07f, 0.11f, 0.72f}, {0.5f, 0})->gameObject();
  SpanWidth(bottom, 60);
  float y = 56;
  for (const PreviewLevel& row : kPreviewLevels) {
    Label(bottom, "Row" + std::to_string(row.level),
          "Level " + std::to_string(row.level) + ": " + std::to_string(row.distance) + " m", 40, {0, y}, {900, 56},
          kText);
    y -= 56;
  }
}

}  // namespace

void RegisterGameScenes(World& world) {
  world.RegisterScene("Game", BuildGame);
  world.RegisterScene("Range", BuildRange);
}

void RegisterAllScenes(World& world, ShellOptions options) {
  RegisterGameScenes(world);
  RegisterShellScenes(world, std::move(options));
}

}  // namespace content
