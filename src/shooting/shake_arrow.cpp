/*
 * Runs a loop in which Check starts either a shake or a one-second wait, each ending in another
 * Check, while the flags and the tween's state keep a repeated enable from starting a second loop.
 */
#include "shooting/shake_arrow.h"

#include "engine/game_object.h"
#include "engine/ref.h"
#include "shooting/shooting_player_controller.h"

void ShakeArrow::OnEnable() {
  if (started_ && (waiting_ || shake_.IsActive())) return;
  started_ = true;
  Check();
}

void ShakeArrow::OnDisable() {
  // Deactivating the object stops its sequences, the wait among them.
  if (!gameObject().activeInHierarchy()) waiting_ = false;
}

void ShakeArrow::Check() {
  const ShootingPlayerController* shooter = ShootingPlayerController::instance().get();
  if (shooter && shooter->useClearWind) {
    waiting_ = true;
    StartSequence(WaitThenCheck());
    return;
  }
  // The arrow may be gone when the shake ends, so the callback tests a reference first.
  engine::Ref<ShakeArrow> self = this;
  shake_ = engine::ShakeScale(transform(), kShakeDuration, kShakeStrength, kShakeVibrato, kShakeRandomness, false);
  shake_.OnComplete([self] {
    if (self) self->Check();
  });
}

engine::Sequence ShakeArrow::WaitThenCheck() {
  co_await engine::WaitSeconds(1.0);
  waiting_ = false;
  Check();
}
