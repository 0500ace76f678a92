#pragma once
// The simulator's players. Each sees only what the screen shows while aiming (the Sight) and
// answers with where its finger is; the simulator turns that into pointer presses, drags and
// releases through the engine's input.
//
//   steady  turns the view until the shot's predicted hit, bent by the wind read off the arrow
//           and the wind text, sits on the nearest target's centre, then lets go at an aim value
//           it picked for the shot (from 0.82 to 0.97, never later than 0.80)
//   quick   lets go a few frames after aiming starts, without dragging
//   wild    drags at random and lets go after a random time (its own generator, seeded from the
//           engine seed, so the engine's stream is never touched)
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/math.h"
#include "engine/random.h"
#include "sim/options.h"

namespace sim {

/// A target as a player sees it: where its face's centre is and how big the face is.
struct TargetSeen {
  engine::Vec3 centre{0};
  /// Outer radius of the face, world units.
  float radius = 1;
  /// Rings on the face (at least 1).
  int rings = 1;
};

/// One aiming frame as seen on the screen.
struct Sight {
  engine::Vec3 cameraPosition{0};
  /// Unit vector.
  engine::Vec3 cameraForward{0, 0, 1};
  std::vector<TargetSeen> targets;
  /// From the wind arrow (unit, in the screen plane) and the wind text (intensity).
  engine::Vec3 windDirection{0};
  float windIntensity = 0;
  /// The armed weapon's projectile: 0 takes the wind in full, 100 cancels it.
  float windResistance = 0;
  int screenWidth = 1080;
  int screenHeight = 1920;
  /// Seconds since aiming started (game time, which runs at full speed while aiming).
  double aimSeconds = 0;
  /// The aim bar: 1 when aiming starts, 0 when the shot would fire by itself (aimTime 12 s).
  float aimValue = 1;
  /// Frame time, s.
  double dt = 1.0 / 60.0;
};

/// The finger during one aiming frame.
struct Hand {
  /// From where the finger went down, screen pixels (y up).
  engine::Vec2 offset{0};
  bool release = false;
};

class Bot {
 public:
  virtual ~Bot() = default;
  /// A new shot begins; the finger is about to go down.
  virtual void BeginShot() {}
  /// Where the finger goes down, screen pixels (the simulator moves it off the interface).
  virtual engine::Vec2 PressPoint(int screenWidth, int screenHeight) = 0;
  virtual Hand Aim(const Sight& sight) = 0;
};

std::unique_ptr<Bot> MakeBot(BotKind kind, uint64_t engineSeed);

// the steady bot's geometry, exposed for tests
/// Yaw (towards +x) and pitch (positive looks down) of a direction, degrees.
engine::Vec2 YawPitch(engine::Vec3 direction);
/// The unbent forward direction whose wind-bent shot ray (forward x 200 + wind) points from the
/// camera at the target.
engine::Vec3 ForwardForHit(engine::Vec3 camera, engine::Vec3 target, engine::Vec3 wind);
/// Where the shot ray would meet the plane z = target.z (the faces look down -z), or nullopt when
/// it does not go that way.
std::optional<engine::Vec3> PredictedHit(engine::Vec3 camera, engine::Vec3 forward, engine::Vec3 wind, float planeZ);

}  // namespace sim
