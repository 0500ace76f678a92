#pragma once
// A weapon on a weapon template: where its muzzle, sight mount and eye point are, which projectile
// it fires, its sounds, effect and animator; it launches one shot per Fire call. The weapon and
// everything under it are drawn on the weapon layer (8), seen only by the gun camera.
#include <memory>

#include "audio/vok_audio.h"
#include "engine/animation.h"
#include "engine/game_object.h"
#include "engine/ref.h"
#include "engine/template.h"
#include "shooting/fire_data.h"
#include "shooting/shooting_item.h"

class ShootingBullet;

class ShootingGun : public ShootingItem {
 public:
  ShootingGun();

  // configured (scene data), in declaration order
  /// The projectile template (its ShootingBullet's windResistance bends the shot solution). A gun
  /// without one fires nothing.
  engine::TemplateRef bulletPref;
  /// The muzzle: its world position becomes FireData::firePosition; the muzzle effect is copied under it.
  engine::Ref<engine::GameObject> firePosition;
  /// The mount under which the chosen sight is placed.
  engine::Ref<engine::GameObject> redDotPosition;
  /// The weapon's eye point, brought to the eye when aiming.
  engine::Ref<engine::GameObject> viewOffset;
  /// A displayed property; the match does not read it. Never null.
  std::shared_ptr<ShootingPropertyValue> power;
  /// Played when the weapon is raised.
  Vok_AudioSetting loadBulletAudio;
  /// Not played by the match.
  Vok_AudioSetting toAimAudio;
  /// Played through Vok_AudioManager when the weapon fires.
  Vok_AudioSetting fireAudio;
  /// The hand model; optional.
  engine::Ref<engine::GameObject> hand;
  /// Muzzle effect copied under firePosition on every shot; optional.
  engine::TemplateRef FireEffect;
  /// Bools "Aim" and "End", trigger "Shoot"; optional.
  engine::Ref<engine::Animator> ControllingAnimator;

  /// Launches one shot: vibrates 20 ms, copies bulletPref at the scene root, places it at the muzzle
  /// position facing the first path point and fires it; then the muzzle effect, the animator
  /// ("Shoot", "Aim" := false, speed 0.125) and fireAudio. Returns the projectile, or nullptr when
  /// fireData is null or there is no projectile template with a ShootingBullet.
  ShootingBullet* Fire(const FireDataPtr& fireData);

 protected:
  /// Puts this object and every descendant on the weapon layer (8).
  void OnTransformChildrenChanged() override;
};
