/*
 * Makes the templates for the match's four target rigs and the ring target they show. A rig's
 * builder adds ShootingTargetSetting to the root, has the art code build a stand below it, then
 * hangs a ring target on the mount the stand reports. Where the stand also reports a moving part,
 * a ping-pong tween is put on that part. The dropping rig builds only a frame and gives its
 * setting a target template to spawn instead. The face material, hit dust and falling target are
 * made once and shared, while MatchRigs calls MakeTemplate for the rigs on every call.
 */
#include "scenes/match_rigs.h"

#include <memory>

#include "art/meshes.h"
#include "art/target_art.h"
#include "engine/particles.h"
#include "engine/physics.h"
#include "engine/world.h"
#include "shooting/shooting_target.h"
#include "shooting/shooting_target_setting.h"
#include "toolkit/vok_tween_runtime.h"

namespace content {
namespace {

using engine::GameObject;
using engine::Vec3;

/// One atlas and one face material for every target: the faces differ only in vertex colours.
const std::shared_ptr<engine::Material>& FaceMaterial() {
  // Built on the first call and kept for the rest of the run, so a change to this material shows
  // on every face.
  static const auto material = art::RingFaceMaterial(art::RingNumberAtlas());
  return material;
}

engine::TemplateRef FaceDustTemplate() {
  static const engine::TemplateRef dust = engine::MakeTemplate("FaceDust", [](GameObject& root) {
    auto* puff = root.AddComponent<engine::ParticleSystem>();
    puff->duration = 0.1f;
    puff->bursts = {{0, 10}};
    puff->startLifetime = {0.3f, 0.7f};
    puff->startSpeed = {0.4f, 1.4f};
    puff->startSize = {0.04f, 0.1f};
    puff->startColor = {0.95f, 0.92f, 0.85f, 0.6f};
    puff->coneAngle = 180;
    puff->endSizeFactor = 2.5f;
    puff->drag = 2;
    puff->blend = engine::ParticleBlend::Alpha;
    // World space leaves the dust where the shot landed while a sliding or falling face moves on.
    puff->simulationSpace = engine::ParticleSpace::World;
    puff->colorOverLifetime = engine::ColorOverLife::FadeOut();
    // Spent puffs remove themselves, so repeated hits don't pile up objects.
    puff->destroyWhenFinished = true;
  });
  return dust;
}

/// A runtime moving obj between its present local position + from and + to, back and forth.
Vok_TweenRuntime* AddShuttle(GameObject& obj, Vec3 from, Vec3 to, float seconds) {
  // Read once, here: the object must already stand at its rest place, since both ends are offsets
  // from it.
  const Vec3 base = obj.transform().localPosition();
  auto* runtime = obj.AddComponent<Vok_TweenRuntime>();
  runtime->animationTime = seconds;
  runtime->playType = Vok_TweenClock::PlayType::PingPong;
  Vok_Tween move;
  move._tweenType = Vok_TweenType::PositionTween;
  // Local ends stay right wherever the level places the rig's root.
  move._isLocal = true;
  move._fromVector = base + from;
  move._toVector = base + to;
  move._curve = Vok_EaseCurve::EaseInOut();
  runtime->tweens.push_back(move);
  return runtime;
}

GameObject* Child(GameObject& parent, const char* name) {
  return parent.world().CreateObject(name, &parent.transform());
}

engine::TemplateRef StillRig() {
  return engine::MakeTemplate("StillRig", [](GameObject& root) {
    root.AddComponent<ShootingTargetSetting>();
    const art::StandParts stand =
        art::BuildTargetStand(root.world(), *Child(root, "Stand"), art::StandStyle::Wooden, kTargetRadius);
    // Without a mount the rig still builds, just with no target on it.
    if (GameObject* mount = stand.mount.get()) AddRingTarget(*mount);
  });
}

engine::TemplateRef SlideRig() {
  return engine::MakeTemplate("SlideRig", [](GameObject& root) {
    root.AddComponent<ShootingTargetSetting>();
    const art::StandParts rail = art::BuildSlideRail(root.world(), *Child(root, "Rail"), 9, kTargetRadius);
    if (GameObject* mount = rail.mount.get()) AddRingTarget(*mount);
    if (GameObject* carriage = rail.moving.get()) {
      // The carriage is built mid-rail, so it swings half the travel each way: a travel of 6 runs
      // from -3 to +3 around its start.
      const float half = rail.travel / 2;
      AddShuttle(*carriage, {-half, 0, 0}, {half, 0, 0}, 5);
    }
  });
}

engine::TemplateRef RisingRig() {
  return engine::MakeTemplate("RisingRig", [](GameObject& root) {
    root.AddComponent<ShootingTargetSetting>();
    // The post is built at its highest point and only sinks from there: a travel of 2 moves it
    // between 0 and -1.4.
    const art::StandParts post = art::BuildRisingPost(root.world(), *Child(root, "Post"), kTargetRadius);
    if (GameObject* mount = post.mount.get()) AddRingTarget(*mount);
    // Down to the lower rings only: the centre always comes back above the sandbags.
    if (GameObject* moving = post.moving.get()) AddShuttle(*moving, {0, 0, 0}, {0, -0.7f * post.travel, 0}, 3.5f);
  });
}

engine::TemplateRef FallingTarget() {
  static const engine::TemplateRef target = engine::MakeTemplate("FallingTarget", [](GameObject& root) {
    // A board behind the face so it reads as a thing dropped, not a floating disc.
    static const auto board = art::MetalMaterial("FallingBoard", {0.32f, 0.3f, 0.28f, 1}, 0.3f);
    art::MeshBuilder shape;
    // Starts 0.02 behind the face plane, away from the shooter, and is 6% wider: with a radius of
    // 1.1 it reaches 1.166, leaving a thin rim visible around the rings.
    shape.Cylinder({0, 0, 0.02f}, {0, 0, 0.06f}, kTargetRadius * 1.06f, 40);
    art::MeshObject(root.world(), "Board", shape.Build("FallingBoard"), board, Vec3(0), &root.transform());
    AddRingTarget(root);
  });
  return target;
}

engine::TemplateRef SpawnRig() {
  return engine::MakeTemplate("SpawnRig", [](GameObject& root) {
    auto* setting = root.AddComponent<ShootingTargetSetting>();
    setting->type = ShootingTargetSetting::TargetSettingType::SpawnTarget;
    // The root gets no ring target of its own; the setting holds the template to drop.
    setting->spawnTarget = {FallingTarget()};
    setting->moveTime = 18;
    art::BuildDropFrame(root.world(), *Child(root, "Frame"), 7, 5, kTargetRadius);
  });
}

}  // namespace

GameObject* AddRingTarget(GameObject& parent, float radius) {
  engine::World& world = parent.world();
  GameObject* go = world.CreateObject("Target", &parent.transform());
  auto* target = go->AddComponent<ShootingTarget>();
  target->targetRadius = radius;
  // Asks for as many styles as there are ring values, because the loop below uses one index for
  // both; more styles than values would read past kRingValues.
  const std::vector<art::RingStyle> styles = art::ClassicRingStyles(static_cast<int>(std::size(kRingValues)));
  for (size_t i = 0; i < styles.size(); ++i) {
    RingData ring;
    ring.color = styles[i].color;
    ring.fontColor = styles[i].fontColor;
    ring.ring = kRingValues[i];
    ring.showRing = true;
    target->ringDatas.push_back(ring);
  }
  target->sampling = 72;
  target->fontSize = 0.9f;
  target->roundMaterial = FaceMaterial();
  target->m_hitEffect = FaceDustTemplate();
  auto* box = go->AddComponent<engine::BoxCollider>();
  box->size = Vec3(2 * radius, 2 * radius, 0.04f);
  // Half the 0.04 depth, so the box's front lies flush with the face at z = 0 and the rest extends
  // behind it.
  box->center = Vec3(0, 0, 0.02f);
  // Comes after the rings, radius, sampling, font size and material are set, as the face is built
  // from them.
  target->AddRoundTargetRenderer();
  return go;
}

std::vector<RigDef> MatchRigs() {
  return {{"Still", StillRig()}, {"Sliding", SlideRig()}, {"Rising", RisingRig()}, {"Dropping", SpawnRig()}};
}

std::vector<engine::TemplateRef> MatchRigTemplates() {
  std::vector<engine::TemplateRef> out;
  // These come from a fresh MatchRigs call, so pair them with another call's rigs by index, not by
  // comparing references.
  for (const RigDef& def : MatchRigs()) out.push_back(def.rig);
  return out;
}

}  // namespace content
