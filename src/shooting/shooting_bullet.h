#pragma once
// The projectile of one shot. It decides nothing: it flies from the muzzle through the path points
// of its FireData (points on struck targets follow the targets), triggers each struck target's
// impact on arrival, drives the slow-motion chase camera and the time-scale ramp, and reports the
// finished shot to the game controller (GameController::Fired) on the frame after the last arrival.
// Then it hides and is destroyed 1 s of game time later.
#include <memory>

#include "audio/vok_audio.h"
#include "engine/audio.h"
#include "engine/math.h"
#include "engine/sequence.h"
#include "engine/template.h"
#include "shooting/fire_data.h"
#include "shooting/shooting_item.h"

class ShootingTarget;

class ShootingBullet : public ShootingItem {
 public:
  /// World units per second of game time.
  static constexpr float kSpeed = 525.0f;
  /// Highest time scale the flight ramps up to.
  static constexpr float kMaxFlightTimeScale = 0.25f;

  ShootingBullet();

  // configured (scene data)
  /// Hole decal a struck target places at the impact (read from the weapon's projectile template).
  engine::TemplateRef bulletHoles;
  /// Wind-resistance property; value 0 takes the wind in full, 100 cancels it. Never null.
  std::shared_ptr<ShootingPropertyValue> windResistance;
  /// Played through Vok_AudioManager at each target impact; optional.
  Vok_AudioSetting hitAudio;
  /// Played on the sound manager's player channel when fired; optional.
  std::shared_ptr<engine::AudioClip> flyAudio;
  /// Trail copied under the projectile when fired; optional.
  engine::TemplateRef flyEffect;
  /// Effect copied at each target impact (as a child of the target); optional.
  engine::TemplateRef hitEffect;

  /// Start and end of the current path segment, world; recomputed every flight step.
  engine::Vec3 fromPos{0};
  engine::Vec3 toPos{0};

  /// Starts the flight along fireData's path from its firePosition. Called by ShootingGun::Fire
  /// right after it placed and turned the copy. A null fireData is ignored.
  void Fire(const FireDataPtr& fireData);
  /// Impact at one struck target: BulletHit, hit effect 0.075 towards the shooter, hit sound.
  /// Nothing when the target is gone.
  void ShowBulletHoles(ShootingTarget* thisTarget, engine::Vec3 hitPosition);
  /// The flight has ended.
  bool isHit() const { return _isHit; }
  /// False for the first second of real time after the projectile became active.
  bool bulletFlying() const { return BulletFlying; }
  /// Index of the path point being flown to.
  int hitID() const { return hitID_; }
  /// The shot being flown; null before Fire and after the flight.
  const FireDataPtr& currentFireData() const { return currentFireData_; }

 protected:
  void Start() override;
  void Update() override;

 private:
  engine::Sequence FlightSequence();
  void UpdateChaseCamera();

  FireDataPtr currentFireData_;
  bool _isHit = false;
  int hitID_ = 0;
  float flyTime = 0;
  bool BulletFlying = false;
};
