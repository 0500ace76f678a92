/*
 * Runs two separate kinds of motion: runtimes found at start, which the shooter's events switch
 * off and on, and spawned falls, which cycle through a pool. Update times the spawns, SpawnTarget
 * places a target and starts its tween, and the tween's finishing event hands the target to
 * OnFinishing, which hides it for GetNewSpawnTarget to reuse. Start has to run first, since it
 * fills tweenRuntings and subscribes to the shooter.
 */
#include "shooting/shooting_target_setting.h"

#include <string>

#include "engine/log.h"
#include "engine/world.h"
#include "shooting/shooting_player_controller.h"
#include "toolkit/vok_position_tween.h"
#include "toolkit/vok_tween_runtime.h"

using engine::Vec3;

engine::Transform* ShootingTargetSetting::moveTran() const {
  if (tweenRuntings.empty()) return nullptr;
  Vok_TweenRuntime* first = tweenRuntings.front().get();
  return first ? &first->transform() : nullptr;
}

void ShootingTargetSetting::Stop() {
  for (const auto& runtime : tweenRuntings)
    if (Vok_TweenRuntime* r = runtime.get()) r->SetEnabled(false);
}

// Earlier enabled states are not remembered, so a runtime that other code had disabled is switched
// on here too.
void ShootingTargetSetting::Play() {
  for (const auto& runtime : tweenRuntings)
    if (Vok_TweenRuntime* r = runtime.get()) r->SetEnabled(true);
}

void ShootingTargetSetting::OnPlayerFire(const FireDataPtr& /*fireData*/) { Stop(); }

void ShootingTargetSetting::OnResetPlayer() { Play(); }

// ---------------------------------------------------------------- lifecycle

void ShootingTargetSetting::Start() {
  // Collected before the first spawn, so that nothing on a spawned copy enters the list and gets
  // frozen by a shot.
  for (Vok_TweenRuntime* runtime : gameObject().GetComponentsInChildren<Vok_TweenRuntime>(false))
    tweenRuntings.push_back(runtime);

  if (type == TargetSettingType::SpawnTarget) {
    if (engine::GameObject* first = SpawnTarget()) {
      // The first target starts lower, so the rig does not open on an empty sky.
      const Vec3 at = first->transform().position();
      // Replaces the start height SpawnTarget has just set. The fall time stays moveTime, so this
      // target covers 13 units instead of 21 and falls more slowly.
      if (auto* fall = first->GetComponent<Vok_PositionTween>()) fall->from = Vec3(at.x, kFirstSpawnHeight, at.z);
    }
  }
  spawnTimeInterval = 0;

  if (ShootingPlayerController* shooter = ShootingPlayerController::instance().get()) {
    listenedShooter_ = shooter;
    fireListener_ = shooter->onFire.Subscribe([this](const FireDataPtr& fireData) { OnPlayerFire(fireData); });
    resetListener_ = shooter->onResetPlayer.Subscribe([this] { OnResetPlayer(); });
  }
}

void ShootingTargetSetting::Update() {
  if (type != TargetSettingType::SpawnTarget) return;
  const double now = world().time().time;
  // The note takes the actual spawn time, so lateness is not caught up: with note 10 and interval
  // 6.5, a frame at 16.6 spawns and the next wait counts from 16.6.
  if (now - spawnTimeNote > static_cast<double>(spawnTimeInterval)) {
    spawnTimeNote = now;
    spawnTimeInterval = world().random().Range(kMinSpawnInterval, kMaxSpawnInterval);
    SpawnTarget();
  }
}

void ShootingTargetSetting::OnDisable() {
  // Uses the shooter remembered by Start, since the listener ids belong to its events and the
  // current instance may differ.
  if (ShootingPlayerController* shooter = listenedShooter_.get()) {
    shooter->onFire.Unsubscribe(fireListener_);
    shooter->onResetPlayer.Unsubscribe(resetListener_);
  }
  listenedShooter_.reset();
  fireListener_ = resetListener_ = 0;
}

// ---------------------------------------------------------------- spawning

engine::GameObject* ShootingTargetSetting::SpawnTarget() {
  engine::GameObject* go = GetNewSpawnTarget();
  if (!go) return nullptr;
  engine::Random& random = world().random();
  // x is centred on the world origin while z follows the rig: a rig at z 10 spawns within 8 to 12.
  const float x = random.Range(-kSpawnHalfWidthX, kSpawnHalfWidthX);
  const float rigZ = transform().position().z;
  const float z = random.Range(rigZ - kSpawnHalfDepthZ, rigZ + kSpawnHalfDepthZ);
  const Vec3 start(x, kSpawnHeight, z);
  go->transform().SetPosition(start);
  if (auto* fall = go->GetComponent<Vok_PositionTween>()) {
    fall->isLocal = false;
    fall->from = start;
    fall->to = Vec3(x, kFallEndHeight, z);
    fall->animationTime = moveTime;
    fall->Play();
  }
  return go;
}

engine::GameObject* ShootingTargetSetting::GetNewSpawnTarget() {
  engine::GameObject* go = nullptr;
  // Last in, first out; a pooled target destroyed meanwhile (a scene change) is dropped.
  while (!go && !hideTarget.empty()) {
    go = hideTarget.back().get();
    hideTarget.pop_back();
  }
  if (go) {
    // A pooled copy still has its tween and finishing listener. Adding them again would pool the
    // same object twice per fall.
    go->SetActive(true);
    return go;
  }

  if (spawnTarget.empty()) {
    engine::Log::Error("ShootingTargetSetting '" + gameObject().name() + "': no spawnTarget templates to copy");
    return nullptr;
  }
  const int pick = world().random().Range(0, static_cast<int>(spawnTarget.size()));
  const engine::TemplateRef& recipe = spawnTarget[static_cast<size_t>(pick)];
  if (!recipe) {
    engine::Log::Error("ShootingTargetSetting '" + gameObject().name() + "': spawnTarget " + std::to_string(pick) +
                       " is empty");
    return nullptr;
  }
  // Copies live under the rig, so they go with it and the rig's target queries find them.
  go = recipe->Instantiate(world(), &transform());
  Vok_PositionTween* fall = nullptr;
  {
    // Held until SpawnTarget starts it: a copy taken on its own neither moves nor finishes.
    engine::BuildScope build(world());
    fall = go->AddComponent<Vok_PositionTween>();
    fall->awakePlay = false;
    fall->isLocal = false;
  }
  // The listener holds a Ref rather than a bare this, so a fall that finishes after the rig is
  // gone does nothing.
  engine::Ref<ShootingTargetSetting> self(this);
  fall->onFinishing.Subscribe([self](engine::GameObject* finished) {
    if (ShootingTargetSetting* rig = self.get()) rig->OnFinishing(finished);
  });
  return go;
}

void ShootingTargetSetting::OnFinishing(engine::GameObject* go) {
  if (!go) return;
  go->SetActive(false);
  hideTarget.push_back(go);
}
