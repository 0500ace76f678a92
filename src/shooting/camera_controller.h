#pragma once
// The camera rig: eases back to its rest pose (local, on game time), or moves to a world pose that
// another component requests (the projectile's chase camera, the hit view) at a fixed real-time
// speed, so slow motion never slows the camera. Steps after every per-frame step (LateUpdate).
#include "engine/component.h"
#include "engine/math.h"
#include "engine/ref.h"

class CameraController : public engine::Component {
 public:
  /// The live rig: written at creation, the last created wins. Test it before use.
  static inline engine::Ref<CameraController> Instance;

  /// World units per real second towards a requested pose; also the rest easing's factor.
  static constexpr float kMoveSpeed = 7.25f;
  /// Rotation interpolation factor per second.
  static constexpr float kTurnSpeed = 5.25f;

  /// The pose being approached: world space while Controlling, else the rest pose (local).
  engine::Vec3 TargetPos{0};
  engine::Quat TargetRot{1, 0, 0, 0};
  /// Rest pose: the local position and rotation at creation.
  engine::Vec3 SPos{0};
  engine::Quat SRot{1, 0, 0, 0};
  /// True while a requested world pose is approached.
  bool Controlling = false;

  /// Approach this world pose over the following frames (7.25 units per real second).
  void GoToPosition(engine::Vec3 targetPos, engine::Quat targetRot);
  /// Jump to this world pose now, and hold it.
  void SetPosition(engine::Vec3 targetPos, engine::Quat targetRot);
  /// Glide back to the rest pose (easing on game time).
  void GoToStartPosition();
  /// Snap to the rest pose now.
  void ResetPosition();

 protected:
  void Awake() override;
  void OnEnable() override;
  void LateUpdate() override;
};
