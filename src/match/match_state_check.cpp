/*
 * Condenses the match into one number by mixing scores, shots, view and targets in a fixed order,
 * so two runs can be compared by comparing their values. It only reads, and each lookup copes with
 * a referee, shooter or game that does not exist.
 */
#include "match/match_state_check.h"

#include "engine/camera.h"
#include "engine/replay.h"
#include "engine/world.h"
#include "match/game_controller.h"
#include "match/magistrate.h"
#include "shooting/gaming_data.h"
#include "shooting/shooting_player_controller.h"
#include "shooting/shooting_target.h"

uint32_t MatchStateCheck(const engine::World& world) {
  engine::StateHash hash;
  if (const Magistrate* referee = Magistrate::Instance.get()) {
    hash.Mix(referee->Score());
    // The length goes in before the points, so an empty list before match start differs from five
    // zeros after it.
    hash.Mix(static_cast<int32_t>(referee->FireInfo.size()));
    for (int points : referee->FireInfo) hash.Mix(points);
  } else {
    hash.Mix(int32_t{0});
  }
  hash.Mix(static_cast<int32_t>(MatchShotsBooked()));
  // The view moves with the finger, so a different touch shows here long before it lands.
  const ShootingPlayerController* shooter = ShootingPlayerController::instance().get();
  if (const engine::Camera* camera = shooter ? shooter->mainCamera() : nullptr) {
    const engine::Transform& t = camera->gameObject().transform();
    hash.Mix(t.position());
    hash.Mix(t.rotation());
    hash.Mix(camera->fieldOfView);
  } else {
    hash.Mix(int32_t{0});
  }
  // The order of the targets matters to the value, so both runs must list them alike.
  for (const ShootingTarget* target : world.FindObjectsOfType<ShootingTarget>()) {
    const engine::Transform& t = target->gameObject().transform();
    hash.Mix(t.position());
    hash.Mix(t.rotation());
  }
  return hash.Value();
}

int MatchShotsBooked() {
  const GameController* game = GameController::instance().get();
  const GamingData* record = game ? game->gamingData() : nullptr;
  // The count comes from the game's record, not from the referee's FireInfo.
  return record ? record->fireCount : 0;
}
