/*
 * Turns one shot record into a flying projectile and the weapon's firing feedback. Fire copies the
 * projectile template, places the copy, aims it at the first path point and hands it the record.
 * With no template, or one without a projectile, the result is null, yet the muzzle effect,
 * animation and sound still follow.
 */
#include "shooting/shooting_gun.h"

#include "audio/sound_manager.h"
#include "audio/vok_audio.h"
#include "engine/math.h"
#include "engine/world.h"
#include "shooting/shooting_bullet.h"

namespace {
constexpr int64_t kFireVibrationMs = 20;
// The shooter restores 1 when the shot is over; the slow recoil plays out during the flight.
constexpr float kFireAnimatorSpeed = 0.125f;
}  // namespace

ShootingGun::ShootingGun() : power(std::make_shared<ShootingPropertyValue>()) {}

ShootingBullet* ShootingGun::Fire(const FireDataPtr& fireData) {
  if (!fireData) return nullptr;
  SoundManager::Vibrate(kFireVibrationMs);

  ShootingBullet* bullet = nullptr;
  if (bulletPref) {
    engine::GameObject* copy = bulletPref->Instantiate(world());
    bullet = copy->GetComponentInChildren<ShootingBullet>(true);
    if (!bullet) world().Destroy(copy);  // a template without a projectile: nothing to fly
  }
  if (bullet) {
    engine::Transform& t = bullet->transform();
    t.SetPosition(fireData->firePosition);
    // LookAt turns from the current position, so the muzzle position has to be set first.
    t.LookAt(fireData->GetHitPosition(0));
    bullet->Fire(fireData);
  }

  if (FireEffect && firePosition) FireEffect->Instantiate(world(), &firePosition->transform());
  if (engine::Animator* animator = ControllingAnimator.get()) {
    animator->SetTrigger("Shoot");
    animator->SetBool("Aim", false);
    animator->speed = kFireAnimatorSpeed;
  }
  if (Vok_AudioManager* audio = Vok_AudioManager::Instance.get()) audio->Play(fireAudio);
  return bullet;
}

// Parts attached later are put on the weapon layer too.
void ShootingGun::OnTransformChildrenChanged() { gameObject().SetLayerRecursively(engine::layers::kWeapon); }
