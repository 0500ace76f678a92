#pragma once
// A hand-built shooting range for the shooter, shot, projectile and camera tests: a shooter with
// its "CameraView"/"Gun" children, a camera rig holding the main and gun cameras (each with a
// field-of-view tween runtime), one weapon template with a sight, and helpers for targets and
// walls. Stepped by the headless runner, whose scripted pointer stands in for the finger.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/animation.h"
#include "engine/camera.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/render.h"
#include "engine/template.h"
#include "engine/world.h"
#include "headless/runner.h"
#include "shooting/camera_controller.h"
#include "shooting/gun_to_aim_tween.h"
#include "shooting/shooting_bullet.h"
#include "shooting/shooting_gun.h"
#include "shooting/shooting_player_controller.h"
#include "shooting/shooting_red_dot.h"
#include "shooting/shooting_target.h"
#include "toolkit/vok_tween_runtime.h"
#include "tournament/tournament_client.h"
#include "tournament_local/scripted_client.h"

namespace shooter_test {

/// A unit quad in the x-z plane (lens-like), texture coordinates spanning [0, 1].
inline std::shared_ptr<engine::Mesh> LensQuad() {
  auto mesh = std::make_shared<engine::Mesh>();
  mesh->SetGeometry({{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}}, {},
                    {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, {0, 2, 1, 1, 2, 3});
  return mesh;
}

/// A camera whose tween runtime's first entry drives its field of view.
inline engine::Camera* AddZoomCamera(engine::World& world, const char* name, engine::Transform* parent) {
  engine::BuildScope build(world);
  engine::GameObject* go = world.CreateObject(name, parent);
  auto* camera = go->AddComponent<engine::Camera>();
  camera->fieldOfView = 45;
  auto* runtime = go->AddComponent<Vok_TweenRuntime>();
  runtime->awakePlay = false;
  runtime->lgnoreTimeScale = true;  // set: the scaled game clock
  Vok_Tween fov;
  fov._tweenType = Vok_TweenType::FieldOfViewTween;
  fov._fromFloat = 45;
  fov._toFloat = 45;
  runtime->tweens.push_back(fov);
  return camera;
}

inline engine::TemplateRef BulletTemplate(float windResistance = 0) {
  return engine::MakeTemplate("Bullet", [windResistance](engine::GameObject& root) {
    root.AddComponent<ShootingBullet>()->windResistance->value = windResistance;
  });
}

inline engine::TemplateRef SightTemplate() {
  return engine::MakeTemplate("RedDot", [](engine::GameObject& root) {
    engine::World& world = root.world();
    auto* sight = root.AddComponent<ShootingRedDot>();
    engine::GameObject* eye = world.CreateObject("ViewPosition", &root.transform());
    eye->transform().SetLocalPosition({0, 0.02f, -0.05f});
    engine::GameObject* lens = world.CreateObject("Lens", &root.transform());
    lens->AddComponent<engine::MeshFilter>()->sharedMesh = LensQuad();
    auto* lensRenderer = lens->AddComponent<engine::MeshRenderer>();
    lensRenderer->sharedMaterial = std::make_shared<engine::Material>();
    engine::GameObject* mast = world.CreateObject("LensMast", &root.transform());
    mast->AddComponent<engine::MeshFilter>()->sharedMesh = LensQuad();
    auto* mastRenderer = mast->AddComponent<engine::MeshRenderer>();
    auto* mastTween = mast->AddComponent<Vok_TweenRuntime>();
    mastTween->awakePlay = false;
    Vok_Tween grow;
    grow._tweenType = Vok_TweenType::ScaleTween;
    grow._fromVector = engine::Vec3(0.5f);
    grow._toVector = engine::Vec3(1);
    mastTween->tweens.push_back(grow);
    sight->viewPosition = eye;
    sight->lens = lensRenderer;
    sight->lensMast = mastRenderer;
  });
}

inline engine::TemplateRef WeaponTemplate(engine::TemplateRef bullet) {
  return engine::MakeTemplate("Rifle", [bullet](engine::GameObject& root) {
    engine::World& world = root.world();
    auto* gun = root.AddComponent<ShootingGun>();
    root.AddComponent<GunToAimTween>();
    auto* animator = root.AddComponent<engine::Animator>();
    animator->AddState("Idle", 1, [](engine::GameObject&, float, float) {});
    animator->AddBool("Aim");
    animator->AddBool("End");
    animator->AddTrigger("Shoot");
    engine::GameObject* muzzle = world.CreateObject("Muzzle", &root.transform());
    muzzle->transform().SetLocalPosition({0.1f, -0.1f, 0.6f});
    engine::GameObject* mount = world.CreateObject("RedDotMount", &root.transform());
    mount->transform().SetLocalPosition({0, 0.05f, 0.1f});
    engine::GameObject* eye = world.CreateObject("ViewOffset", &root.transform());
    eye->transform().SetLocalPosition({0, 0.08f, -0.2f});
    gun->bulletPref = bullet;
    gun->firePosition = muzzle;
    gun->redDotPosition = mount;
    gun->viewOffset = eye;
    gun->ControllingAnimator = animator;
  });
}

/// The range. The shooter is at the origin looking along +z; nothing gates it (no referee).
class Range {
 public:
  engine::World world;
  headless::Runner runner{world};
  tournament_local::ScriptedTournamentClient client;
  ShootingPlayerController* shooter = nullptr;
  CameraController* rig = nullptr;
  engine::Camera* mainCamera = nullptr;
  engine::Camera* gunCamera = nullptr;
  engine::TemplateRef bullet;

  explicit Range(float windResistance = 0, bool initialise = true) {
    tournament::TournamentClient::SetCurrent(&client);
    world.screen().width = 1024;
    world.screen().height = 2048;
    bullet = BulletTemplate(windResistance);
    {
      engine::BuildScope build(world);
      engine::GameObject* root = world.CreateObject("Shooter");
      shooter = root->AddComponent<ShootingPlayerController>();
      engine::GameObject* view = world.CreateObject("CameraView", &root->transform());
      world.CreateObject("Gun", &view->transform());
      engine::GameObject* rigObject = world.CreateObject("CameraRig", &view->transform());
      rig = rigObject->AddComponent<CameraController>();
      mainCamera = AddZoomCamera(world, "MainCamera", &rigObject->transform());
      mainCamera->isMain = true;
      gunCamera = AddZoomCamera(world, "GunCamera", &rigObject->transform());
      gunCamera->cullingMask = 1u << engine::layers::kWeapon;
      gunCamera->depth = 1;
      shooter->m_mainCamera = mainCamera;
      shooter->m_gunCamera = gunCamera;
      shooter->weapons = {WeaponTemplate(bullet)};
      shooter->redDots = {SightTemplate()};
    }
    if (initialise) shooter->Initialization();
  }
  ~Range() { tournament::TournamentClient::SetCurrent(nullptr); }
  Range(const Range&) = delete;
  Range& operator=(const Range&) = delete;

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) runner.Step();
  }
  /// Frames until the condition holds; fails the test after maxFrames.
  bool StepUntil(const std::function<bool()>& condition, uint64_t maxFrames = 2000) {
    return runner.RunUntil(condition, maxFrames);
  }
  engine::ScriptedPointer& pointer() { return runner.pointer(); }
  /// Centre of the screen, pixels.
  engine::Vec2 centre() {
    return {static_cast<float>(world.screen().width) / 2, static_cast<float>(world.screen().height) / 2};
  }
  /// Press, then step until the aim-in has finished (status Aim).
  void PressAndAim() {
    pointer().Press(centre());
    Step();
    ASSERT_EQ(shooter->gamingStatus(), PlayerGamingStatus::ToAim);
    ASSERT_TRUE(StepUntil([&] { return shooter->gamingStatus() == PlayerGamingStatus::Aim; }, 200));
  }
  Vok_TweenRuntime* ZoomOf(engine::Camera* camera) const {
    return camera->gameObject().GetComponent<Vok_TweenRuntime>();
  }
};

/// A ring target facing the shooter: a thin box collider of the face's size, five rings worth 1..5
/// from the outside in (the centre entry is worth 5).
inline ShootingTarget* AddTarget(engine::World& world, engine::Vec3 position, bool puncture = false, float radius = 1) {
  engine::BuildScope build(world);
  engine::GameObject* go = world.CreateObject("Target");
  go->transform().SetPosition(position);
  auto* target = go->AddComponent<ShootingTarget>();
  target->targetRadius = radius;
  target->isPuncture = puncture;
  for (int value = 5; value >= 1; --value) {
    RingData ring;
    ring.ring = value;
    target->ringDatas.push_back(ring);
  }
  auto* box = go->AddComponent<engine::BoxCollider>();
  box->size = engine::Vec3(2 * radius, 2 * radius, 0.05f);
  return target;
}

/// A wall of scenery (no target) across the line of fire.
inline engine::GameObject* AddWall(engine::World& world, engine::Vec3 position, engine::Vec3 size = {200, 200, 1}) {
  engine::BuildScope build(world);
  engine::GameObject* go = world.CreateObject("Wall");
  go->transform().SetPosition(position);
  go->AddComponent<engine::BoxCollider>()->size = size;
  return go;
}

}  // namespace shooter_test
