#include "scenes/match_arms.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "art/meshes.h"
#include "art/rifles.h"
#include "art/sights.h"
#include "art/target_art.h"
#include "engine/animation.h"
#include "engine/audio.h"
#include "engine/det_math.h"
#include "engine/game_object.h"
#include "engine/particles.h"
#include "engine/render.h"
#include "engine/resources.h"
#include "engine/world.h"
#include "match/magistrate.h"
#include "shooting/gun_to_aim_tween.h"
#include "shooting/shooting_bullet.h"
#include "shooting/shooting_gun.h"
#include "shooting/shooting_player_controller.h"
#include "shooting/shooting_red_dot.h"
#include "toolkit/vok_tween_runtime.h"

namespace content {
namespace {

using engine::GameObject;
using engine::Quat;
using engine::Vec3;

std::shared_ptr<engine::AudioClip> Clip(engine::World& world, const char* path) {
  return world.resources().Load<engine::AudioClip>(path);
}

Quat Euler(float x, float y, float z) { return engine::math::FromEuler(Vec3(x, y, z)); }

// ---------------------------------------------------------------- effects

engine::TemplateRef MuzzleFlashTemplate() {
  static const engine::TemplateRef flash = engine::MakeTemplate("MuzzleFlash", [](GameObject& root) {
    auto* fire = root.AddComponent<engine::ParticleSystem>();
    fire->duration = 0.1f;
    fire->bursts = {{0, 14}};
    fire->startLifetime = {0.05f, 0.11f};
    fire->startSpeed = {1.5f, 5};
    fire->startSize = {0.04f, 0.11f};
    fire->startColor = {1, 0.78f, 0.35f, 1};
    fire->coneAngle = 14;
    fire->endSizeFactor = 2.2f;
    fire->colorOverLifetime = engine::ColorOverLife({1, 1, 1, 1}, {1, 0.4f, 0.1f, 0});
    fire->destroyWhenFinished = true;
    // Smoke that lingers a moment after the flash.
    GameObject* smokeObject = root.world().CreateObject("Smoke", &root.transform());
    auto* smoke = smokeObject->AddComponent<engine::ParticleSystem>();
    smoke->duration = 0.1f;
    smoke->bursts = {{0, 6}};
    smoke->startLifetime = {0.4f, 0.8f};
    smoke->startSpeed = {0.2f, 0.8f};
    smoke->startSize = {0.05f, 0.09f};
    smoke->startColor = {0.75f, 0.75f, 0.72f, 0.35f};
    smoke->coneAngle = 30;
    smoke->endSizeFactor = 4;
    smoke->drag = 2;
    smoke->gravity = {0, 0.3f, 0};
    smoke->blend = engine::ParticleBlend::Alpha;
    smoke->colorOverLifetime = engine::ColorOverLife::FadeOut();
    smoke->destroyWhenFinished = true;
  });
  return flash;
}

engine::TemplateRef TrailTemplate() {
  static const engine::TemplateRef trail = engine::MakeTemplate("BulletTrail", [](GameObject& root) {
    auto* ribbon = root.AddComponent<engine::TrailRenderer>();
    // Game time: the flight runs in slow motion, so a short life still leaves a long streak.
    ribbon->time = 0.05f;
    ribbon->startWidth = 0.025f;
    ribbon->endWidth = 0.002f;
    ribbon->startColor = {1, 0.93f, 0.75f, 0.85f};
    ribbon->endColor = {0.8f, 0.85f, 1, 0};
    ribbon->minVertexDistance = 0.2f;
  });
  return trail;
}

engine::TemplateRef HitSparksTemplate() {
  static const engine::TemplateRef sparks = engine::MakeTemplate("HitSparks", [](GameObject& root) {
    auto* burst = root.AddComponent<engine::ParticleSystem>();
    burst->duration = 0.1f;
    burst->bursts = {{0, 22}};
    burst->startLifetime = {0.15f, 0.45f};
    burst->startSpeed = {1.5f, 5};
    burst->startSize = {0.02f, 0.06f};
    burst->startColor = {1, 0.85f, 0.45f, 1};
    burst->coneAngle = 70;
    burst->gravity = {0, -6, 0};
    burst->simulationSpace = engine::ParticleSpace::World;
    burst->colorOverLifetime = engine::ColorOverLife({1, 1, 1, 1}, {1, 0.3f, 0.05f, 0});
    burst->destroyWhenFinished = true;
    // Paper and wood dust drifting off the face.
    GameObject* dustObject = root.world().CreateObject("Dust", &root.transform());
    auto* dust = dustObject->AddComponent<engine::ParticleSystem>();
    dust->duration = 0.1f;
    dust->bursts = {{0, 8}};
    dust->startLifetime = {0.5f, 1};
    dust->startSpeed = {0.3f, 1};
    dust->startSize = {0.06f, 0.14f};
    dust->startColor = {0.85f, 0.8f, 0.7f, 0.5f};
    dust->coneAngle = 50;
    dust->endSizeFactor = 3;
    dust->drag = 1.5f;
    dust->blend = engine::ParticleBlend::Alpha;
    dust->simulationSpace = engine::ParticleSpace::World;
    dust->colorOverLifetime = engine::ColorOverLife::FadeOut();
    dust->destroyWhenFinished = true;
  });
  return sparks;
}

// ---------------------------------------------------------------- weapon poses

/// The rifle's procedural poses on its "Model": a slow sway at the hip, steady at the eye, a kick
/// on the shot and lowered at the end of the match.
void AddRifleAnimator(engine::Animator& animator) {
  animator.AddState(
      "Idle", 4,
      [](GameObject& m, float t, float) {
        const float s = engine::dmath::Sin(t * 1.5707963f);
        m.transform().SetLocalPosition({0, 0.004f * s, 0});
        m.transform().SetLocalRotation(Euler(0.6f * s, 0, 0.4f * s));
      },
      true);
  animator.AddState(
      "Aim", 3,
      [](GameObject& m, float t, float) {
        const float s = engine::dmath::Sin(t * 2.0943951f);
        m.transform().SetLocalPosition({0, 0.0008f * s, 0});
        m.transform().SetLocalRotation(Euler(0.08f * s, 0, 0));
      },
      true);
  animator.AddState("Shoot", 0.35f, [](GameObject& m, float, float n) {
    const float k = (1 - n) * (1 - n);  // a sharp kick easing back
    m.transform().SetLocalPosition({0, 0.01f * k, -0.06f * k});
    m.transform().SetLocalRotation(Euler(-7 * k, 0, 1.5f * k));
  });
  animator.AddState("End", 0.6f, [](GameObject& m, float, float n) {
    const float e = n * n * (3 - 2 * n);
    m.transform().SetLocalPosition({0.05f * e, -0.22f * e, -0.05f * e});
    m.transform().SetLocalRotation(Euler(18 * e, -16 * e, 8 * e));
  });
  animator.AddBool("Aim");
  animator.AddBool("End");
  animator.AddTrigger("Shoot");
  animator.AddAnyStateTransition("End").WhenBool("End");
  animator.AddAnyStateTransition("Shoot").WhenTrigger("Shoot");
  animator.AddTransition("Idle", "Aim").WhenBool("Aim");
  animator.AddTransition("Aim", "Idle").WhenBool("Aim", false);
  animator.AddTransition("Shoot", "Aim").AfterExitTime(1).WhenBool("Aim");
  animator.AddTransition("Shoot", "Idle").AfterExitTime(1);
  animator.AddTransition("End", "Idle").WhenBool("End", false);
}

/// Lowers the rifle out of the weapon camera's view while the shot flies and its hit is shown, so
/// the chase and the struck ring are seen whole, and brings it back up for the next shot; once the
/// match is over it stays down, clear of the finish window. Poses the "Carry" object between the
/// weapon and its model, so the model's own poses still apply.
class CarryPose : public engine::Component {
 public:
  /// Seconds (real time: the flight runs in slow motion) to lower or raise the rifle.
  static constexpr float kMoveSeconds = 0.3f;

 protected:
  void LateUpdate() override {
    const ShootingPlayerController* shooter = ShootingPlayerController::instance().get();
    const PlayerGamingStatus status = shooter ? shooter->gamingStatus() : PlayerGamingStatus::Wait;
    const Magistrate* referee = Magistrate::Instance.get();
    if (referee && referee->GameStarted()) started_ = true;
    const bool over = referee && (referee->GameEnded() || (started_ && !referee->GameStarted()));
    const bool lowered = over || status == PlayerGamingStatus::BulletFly || status == PlayerGamingStatus::ShowHitPos;
    const float step = world().time().unscaledDeltaTime / kMoveSeconds;
    down_ = lowered ? std::min(1.0f, down_ + step) : std::max(0.0f, down_ - step);
    const float e = down_ * down_ * (3 - 2 * down_);
    transform().SetLocalPosition({0.04f * e, -0.32f * e, -0.12f * e});
    transform().SetLocalRotation(Euler(38 * e, -10 * e, 12 * e));
  }

 private:
  float down_ = 0;
  bool started_ = false;
};

}  // namespace

const std::vector<RifleDef>& MatchRifles() {
  static const std::vector<RifleDef> rifles = {
      {0, "Hunter", 15},
      {1, "Sniper", 35},
      {4, "Classic", 25},
      // Added later: appended, so a saved "Weapon" index keeps naming the same rifle.
      {2, "Carbine", 30},
      {3, "Anti-Materiel", 45},
      {5, "Pulse", 40},
  };
  return rifles;
}

engine::TemplateRef HoleDecalTemplate() {
  static const engine::TemplateRef hole = engine::MakeTemplate("BulletHole", [](GameObject& root) {
    static const auto mesh = art::HoleDecalMesh(0.07f);
    static const auto material = art::HoleDecalMaterial();
    root.AddComponent<engine::MeshFilter>()->sharedMesh = mesh;
    root.AddComponent<engine::MeshRenderer>()->sharedMaterial = material;
  });
  return hole;
}

engine::TemplateRef BulletTemplate(float windResistance) {
  return engine::MakeTemplate("Bullet", [windResistance](GameObject& root) {
    engine::World& world = root.world();
    auto* bullet = root.AddComponent<ShootingBullet>();
    bullet->windResistance->value = windResistance;
    bullet->bulletHoles = HoleDecalTemplate();
    bullet->flyEffect = TrailTemplate();
    bullet->hitEffect = HitSparksTemplate();
    bullet->flyAudio = Clip(world, "Sound/BulletFly");
    // The strike's sound is the referee's, by ring (or its miss sound): one sound per outcome.
    art::MeshBuilder shape;
    shape.SetColor({0.78f, 0.6f, 0.3f, 1}).Cylinder({0, 0, -0.012f}, {0, 0, 0.01f}, 0.0042f, 10);
    shape.SetColor({0.55f, 0.4f, 0.25f, 1}).Cone({0, 0, 0.01f}, {0, 0, 0.024f}, 0.0042f, 0, 10);
    static const auto material = art::MetalMaterial("Bullet", engine::Color::White(), 0.7f);
    material->vertexColors = true;
    art::MeshObject(world, "Slug", shape.Build("Bullet"), material, Vec3(0), &root.transform());
  });
}

std::vector<engine::TemplateRef> WeaponTemplates() {
  std::vector<engine::TemplateRef> out;
  for (const RifleDef& def : MatchRifles()) {
    const engine::TemplateRef bullet = BulletTemplate(def.windResistance);
    out.push_back(engine::MakeTemplate("Rifle" + def.name, [def, bullet](GameObject& root) {
      engine::World& world = root.world();
      auto* gun = root.AddComponent<ShootingGun>();
      root.AddComponent<GunToAimTween>();
      const art::RifleParts parts = art::BuildRifle(world, root, def.style);
      GameObject* model = parts.model.get();
      if (model) {
        GameObject* carry = world.CreateObject("Carry", &root.transform());
        carry->AddComponent<CarryPose>();
        model->transform().SetParent(&carry->transform(), false);
        // The sight rides on the model, so it kicks and sways with the rifle. The eye point
        // stays on the weapon: the sight is brought to the eye from the rifle's rest pose.
        if (GameObject* mount = parts.redDotMount.get()) mount->transform().SetParent(&model->transform(), true);
      }
      auto* animator = model ? model->AddComponent<engine::Animator>() : root.AddComponent<engine::Animator>();
      AddRifleAnimator(*animator);
      gun->bulletPref = bullet;
      gun->firePosition = parts.muzzle;
      gun->redDotPosition = parts.redDotMount;
      gun->viewOffset = parts.viewOffset;
      gun->hand = parts.hand;
      gun->FireEffect = MuzzleFlashTemplate();
      gun->ControllingAnimator = animator;
      gun->fireAudio.audioClip = Clip(world, "Sound/Shot");
      gun->loadBulletAudio.audioClip = Clip(world, "Sound/Reload");
      gun->toAimAudio.audioClip = Clip(world, "Sound/Zoom");
      gun->SetUnlockedFromStart(true);
      root.SetLayerRecursively(engine::layers::kWeapon);
    }));
  }
  return out;
}

std::vector<engine::TemplateRef> SightTemplates() {
  std::vector<engine::TemplateRef> out;
  for (int style = 0; style < art::kSightStyles; ++style) {
    out.push_back(engine::MakeTemplate("RedDot" + art::SightStyleName(style), [style](GameObject& root) {
      engine::World& world = root.world();
      auto* sight = root.AddComponent<ShootingRedDot>();
      const art::SightParts parts = art::BuildSight(world, root, style);
      sight->viewPosition = parts.viewPosition;
      sight->lens = parts.lens;
      sight->lensMast = parts.lensMast;
      // The reticle grows into place as the sight comes up to the eye.
      if (engine::MeshRenderer* mast = parts.lensMast.get()) {
        auto* grow = mast->gameObject().AddComponent<Vok_TweenRuntime>();
        grow->awakePlay = false;
        grow->animationTime = 0.45f;
        grow->playType = Vok_TweenClock::PlayType::One;
        Vok_Tween scale;
        scale._tweenType = Vok_TweenType::ScaleTween;
        scale._fromVector = Vec3(0.55f);
        scale._toVector = Vec3(1);
        scale._curve = Vok_EaseCurve::EaseOut();
        grow->tweens.push_back(scale);
      }
      sight->SetUnlockedFromStart(true);
      root.SetLayerRecursively(engine::layers::kWeapon);
    }));
  }
  return out;
}

}  // namespace content
