/*
 * Moves a weapon into its aiming pose over a set time. Play works out the end pose once, and
 * Update blends towards it each frame, so a camera that moves meanwhile does not change the goal.
 * The blend starts from local position and rotation zero, the pose ResetPoses restores.
 */
#include "shooting/gun_to_aim_tween.h"

#include <algorithm>

#include "engine/transform.h"
#include "engine/world.h"

void GunToAimTween::Play(float setPlayTime, engine::Camera* setCamera, engine::Vec3 setPoint, bool isAi) {
  if (!setCamera) return;
  isPlaying = true;
  time = static_cast<float>(world().time().time);
  playTime = setPlayTime;
  mainCamera = setCamera;
  point = setPoint;
  targetAngle = engine::Vec3(0, 2.5f, 0);

  const engine::Transform& eye = setCamera->transform();
  const float depth = glm::distance(point, eye.position());
  const engine::Vec2 spot = isAi ? engine::Vec2(0.8f, 0.25f) : engine::Vec2(0.5f, 0.5f);
  engine::Vec3 aim = setCamera->ViewportToWorldPoint(engine::Vec3(spot.x, spot.y, depth));
  aim = aim - eye.forward() * kNearerCamera;

  // Both points in the weapon's parent space, so the move is a plain local offset.
  const engine::Transform* parent = transform().parent();
  const engine::Vec3 aimLocal = parent ? parent->InverseTransformPoint(aim) : aim;
  const engine::Vec3 pointLocal = parent ? parent->InverseTransformPoint(point) : point;
  targetPosition = aimLocal - pointLocal;
  transform().SetLocalEulerAngles(engine::Vec3(0));
}

void GunToAimTween::ResetPoses() {
  transform().SetLocalPosition(engine::Vec3(0));
  transform().SetLocalEulerAngles(engine::Vec3(0));
  isPlaying = false;
}

void GunToAimTween::Update() {
  if (!isPlaying) return;
  const float elapsed = static_cast<float>(world().time().time) - time;
  // A duration of zero or less jumps straight to the end instead of dividing by zero; 0.2 s into a
  // 0.8 s move gives k = 0.25 and a turn of 0.625 degrees.
  const float k = playTime > 0 ? std::min(elapsed / playTime, 1.0f) : 1.0f;
  if (k >= 1) {
    transform().SetLocalEulerAngles(targetAngle);
    transform().SetLocalPosition(targetPosition);
    isPlaying = false;
    return;
  }
  transform().SetLocalEulerAngles(targetAngle * k);
  transform().SetLocalPosition(targetPosition * k);
}
