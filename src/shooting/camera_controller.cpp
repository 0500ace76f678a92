/*
 * Moves the camera rig in one of two modes selected by Controlling. GoToPosition and
 * GoToStartPosition only store a goal and the mode, leaving the motion to LateUpdate, while
 * SetPosition and ResetPosition also write the transform at once.
 */
#include "shooting/camera_controller.h"

#include "engine/transform.h"
#include "engine/world.h"

void CameraController::Awake() {
  Instance = this;
  // OnEnable copies this pose into the targets, so it has to be captured first.
  SPos = transform().localPosition();
  SRot = transform().localRotation();
}

void CameraController::OnEnable() {
  Controlling = false;
  TargetPos = SPos;
  TargetRot = SRot;
}

void CameraController::GoToPosition(engine::Vec3 targetPos, engine::Quat targetRot) {
  TargetPos = targetPos;
  TargetRot = targetRot;
  Controlling = true;
}

void CameraController::SetPosition(engine::Vec3 targetPos, engine::Quat targetRot) {
  transform().SetPosition(targetPos);
  transform().SetRotation(targetRot);
  // With the goal equal to the pose just written, LateUpdate has no distance left to cover; an
  // older goal would pull the rig away.
  TargetPos = targetPos;
  TargetRot = targetRot;
  Controlling = true;
}

void CameraController::GoToStartPosition() {
  Controlling = false;
  TargetPos = SPos;
  TargetRot = SRot;
}

void CameraController::ResetPosition() {
  transform().SetLocalPosition(SPos);
  transform().SetLocalRotation(SRot);
  Controlling = false;
  TargetPos = SPos;
  TargetRot = SRot;
}

void CameraController::LateUpdate() {
  const engine::Time& time = world().time();
  engine::Transform& t = transform();
  if (Controlling) {
    // Real time: the requested poses are mostly seen in slow motion and must not crawl.
    t.SetPosition(engine::math::MoveTowards(t.position(), TargetPos, kMoveSpeed * time.unscaledDeltaTime));
    t.SetRotation(engine::math::SlerpUnclamped(t.rotation(), TargetRot, kTurnSpeed * time.unscaledDeltaTime));
  } else {
    // At a 0.02 s step the factor is 0.145, so 14.5% of the remaining distance goes each frame and
    // the glide slows near rest.
    t.SetLocalPosition(engine::math::Lerp(t.localPosition(), SPos, kMoveSpeed * time.deltaTime));
    t.SetLocalRotation(engine::math::Slerp(t.localRotation(), SRot, kTurnSpeed * time.deltaTime));
  }
}
