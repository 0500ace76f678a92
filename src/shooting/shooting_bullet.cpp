/*
 * Flies a projectile along its shot record: Fire stores the record and rewinds the point index,
 * then Update moves one step per frame towards the indexed point and advances the index on
 * arrival. Once the index has passed the last point, Update reports the shot, hides the object and
 * drops the record, after which it returns at once. The chase camera and time scale change only on
 * frames that travel without arriving, and the ramp waits for the flag set by the sequence begun
 * in Start.
 */
#include "shooting/shooting_bullet.h"

#include <algorithm>

#include "audio/sound_manager.h"
#include "engine/game_object.h"
#include "engine/world.h"
#include "match/game_controller.h"
#include "shooting/camera_controller.h"
#include "shooting/shooting_target.h"

namespace {
constexpr float kFlyingAfterRealSeconds = 1.0f;
constexpr float kDestroyDelay = 1.0f;                // game seconds after the flight has ended
const engine::Vec3 kHitEffectOffset{0, 0, -0.075f};  // towards the shooter
const engine::Vec3 kChaseOffset{-0.15f, 0.025f, -1.25f};
const engine::Vec3 kChaseAngles{5, 10, -10};
}  // namespace

ShootingBullet::ShootingBullet() : windResistance(std::make_shared<ShootingPropertyValue>()) {}

void ShootingBullet::Fire(const FireDataPtr& fireData) {
  if (!fireData) return;
  hitID_ = 0;
  currentFireData_ = fireData;
  transform().SetPosition(fireData->firePosition);
  if (flyEffect) flyEffect->Instantiate(world(), &transform());
  flyTime = static_cast<float>(world().time().time);
  SoundManager::PlayPlayerSound(flyAudio);
}

void ShootingBullet::Start() { StartSequence(FlightSequence()); }

engine::Sequence ShootingBullet::FlightSequence() {
  BulletFlying = false;
  co_await engine::WaitRealSeconds(kFlyingAfterRealSeconds);
  BulletFlying = true;
}

void ShootingBullet::Update() {
  if (!currentFireData_) return;
  engine::World& w = world();
  const FireData& data = *currentFireData_;
  const int count = static_cast<int>(data.targetPositions.size());

  // A path without points ends here on the first Update.
  if (hitID_ >= count) {
    // Keep the record alive through Fired even if a listener drops every other holder.
    const FireDataPtr finished = currentFireData_;
    if (GameController* game = GameController::instance().get()) game->Fired(finished);
    // Set after Fired has returned, so code polling isHit() sees the end only once the controller
    // has had the report.
    _isHit = true;
    gameObject().SetActive(false);
    w.Destroy(&gameObject(), kDestroyDelay);
    currentFireData_.reset();
    return;
  }
  fromPos = hitID_ == 0 ? data.firePosition : data.GetHitPosition(hitID_ - 1);
  toPos = data.GetHitPosition(hitID_);

  engine::Transform& t = transform();
  const engine::Vec3 position = t.position();
  // At a time scale of 0.25 and 60 frames per second this is 525 * 0.25 / 60, about 2.2 units.
  const float step = w.time().deltaTime * kSpeed;
  // Already there counts as arriving: two struck points that coincide, or a point a moving target
  // shifted onto the projectile, would otherwise hold the flight (and the match) for ever.
  if (engine::math::Approximately(position, toPos) || glm::distance(position, toPos) <= step) {
    t.SetPosition(toPos);
    // Struck targets fill the front of the path, so an index beyond targets is a scenery or miss
    // point without an impact.
    if (hitID_ < static_cast<int>(data.targets.size())) ShowBulletHoles(data.targets[hitID_].get(), toPos);
    flyTime = static_cast<float>(w.time().time);
    ++hitID_;
    if (SoundManager* sound = SoundManager::Instance.get(); sound && sound->PlayerSource) sound->PlayerSource->Stop();
    return;  // the camera is not moved on an arrival frame
  }
  t.SetPosition(engine::math::MoveTowards(position, toPos, step));
  UpdateChaseCamera();
}

void ShootingBullet::UpdateChaseCamera() {
  engine::World& w = world();
  const float s = w.timeScale();  // before this frame's ramp
  const engine::Vec3 camera =
      transform().position() + engine::Vec3(kChaseOffset.x - s, kChaseOffset.y, kChaseOffset.z - s);
  const engine::Quat rotation = engine::math::FromEuler(kChaseAngles);
  CameraController* rig = CameraController::Instance.get();
  if (BulletFlying) {
    // deltaTime is itself scaled, so the ramp feeds on itself: it creeps up from a small scale,
    // and a scale of 0 stays 0.
    w.SetTimeScale(std::min(s + 2 * w.time().deltaTime, kMaxFlightTimeScale));
    if (rig) rig->SetPosition(camera, rotation);
  } else if (rig) {
    rig->GoToPosition(camera, rotation);
  }
}

void ShootingBullet::ShowBulletHoles(ShootingTarget* thisTarget, engine::Vec3 hitPosition) {
  if (!thisTarget || !thisTarget->IsAlive()) return;
  // BulletHit may destroy the target; the Ref tells, where the raw pointer would dangle.
  engine::Ref<ShootingTarget> target = thisTarget;
  thisTarget->BulletHit(hitPosition);
  if (!target) return;
  if (hitEffect)
    hitEffect->Instantiate(world(), hitPosition + kHitEffectOffset, engine::Quat(1, 0, 0, 0), &thisTarget->transform());
  if (hitAudio.audioClip && Vok_AudioManager::Instance) Vok_AudioManager::Instance->Play(hitAudio);
}
