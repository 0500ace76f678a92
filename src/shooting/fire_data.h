#pragma once
// One shot solution: who fired, the ring value it scores, where the projectile starts and the
// points of its path. Made by ShootingPlayerController::GetFrieData (or GetBattleFireData) and
// never changed after that call returns; shared by the shooter, the projectile and the game
// controller.
#include <memory>
#include <vector>

#include "engine/math.h"
#include "engine/ref.h"

class ShootingPlayerController;
class ShootingTarget;

struct FireData {
  /// The shooter that computed it.
  engine::Ref<ShootingPlayerController> firePlayer;
  /// Sum of the ring values of every struck target (0 for a miss or a hit outside the face).
  int ring = 0;
  /// World position of the weapon's muzzle when the solution was computed.
  engine::Vec3 firePosition{0};
  /// The path: for each struck target its hit point in that target's own space; for a shot that
  /// strikes no target exactly one world-space point.
  std::vector<engine::Vec3> targetPositions;
  /// Struck targets in the order the ray met them.
  std::vector<engine::Ref<ShootingTarget>> targets;

  /// No target struck.
  bool isMiss() const { return targets.empty(); }
  /// World position of path point index, evaluated now (a point on a target follows the target);
  /// the zero vector past the end of the path. A point on a destroyed target reads as stored.
  engine::Vec3 GetHitPosition(int index) const;
};

using FireDataPtr = std::shared_ptr<FireData>;
