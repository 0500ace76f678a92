#pragma once
// On each weapon: brings the sight's eye point to the centre of the gun camera's view when aiming
// starts (off-centre for the computer), turning the weapon to (0, 2.5, 0) degrees, linearly over
// playTime seconds of game time.
#include "engine/camera.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/ref.h"

class GunToAimTween : public engine::Component {
 public:
  /// Distance (world units) the aim spot is pulled towards the camera.
  static constexpr float kNearerCamera = 0.11f;

  /// The camera whose view the sight is brought into (the shooter passes its gun camera).
  engine::Ref<engine::Camera> mainCamera;
  /// The sight's eye point at the start, world.
  engine::Vec3 point{0};
  /// Displacement of the weapon, in its parent's space, that brings point to the aim spot.
  engine::Vec3 targetPosition{0};
  /// End rotation, Euler degrees.
  engine::Vec3 targetAngle{0, 2.5f, 0};
  /// Game clock at the start, s.
  float time = 0;
  /// Duration, s.
  float playTime = 0.8f;
  bool isPlaying = false;

  /// Starts the move towards viewport (0.5, 0.5), or (0.8, 0.25) when isAi, at point's depth.
  /// Nothing happens without a camera.
  void Play(float setPlayTime, engine::Camera* setCamera, engine::Vec3 setPoint, bool isAi);
  /// Local position and rotation := zero; stops the move.
  void ResetPoses();

 protected:
  void Update() override;
};
