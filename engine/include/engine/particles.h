#pragma once
// Particle effects and trails: engine data, simulated on the game clock (slow motion slows them),
// drawn by the platform renderer as camera-facing quads after the opaque surfaces, on the
// object's layer like mesh renderers.
//
// Randomness is cosmetic: each system seeds its own generator from the world's engine generator
// (one draw when it wakes), so effects never move any other stream more than that.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/random.h"

namespace engine {

class TextureBase;

/// How particle and trail colours combine with what is behind them.
enum class ParticleBlend {
  Alpha,     // colour x alpha over the background
  Additive,  // colour x alpha added to the background (flashes, sparks)
};

/// Where live particles are kept: Local moves them with the emitter, World leaves them behind.
enum class ParticleSpace { Local, World };

/// A value drawn uniformly in [min, max] for each particle (min when max <= min).
struct ParticleRange {
  float min = 0;
  float max = 0;
  ParticleRange() = default;
  ParticleRange(float value) : min(value), max(value) {}  // NOLINT: a constant reads as a range
  ParticleRange(float lo, float hi) : min(lo), max(hi) {}
};

/// Colour keys over a particle's normalised age (0 = birth, 1 = death), linear between keys and
/// held beyond the ends. No keys means white. Multiplies the particle's start colour.
struct ColorOverLife {
  struct Key {
    float time = 0;  // 0..1
    Color color = Color::White();
  };
  std::vector<Key> keys;  // in increasing time

  ColorOverLife() = default;
  /// Two keys: from at birth, to at death.
  ColorOverLife(Color from, Color to) : keys{{0, from}, {1, to}} {}
  /// White at birth fading to transparent white at death.
  static ColorOverLife FadeOut() { return {Color::White(), Color(1, 1, 1, 0)}; }
  Color Evaluate(float t) const;
};

/// Particles emitted from the object's position into a cone around its forward (+z).
class ParticleSystem : public Component {
 public:
  /// One burst of count particles, time seconds into each cycle.
  struct Burst {
    float time = 0;  // s from the start of the cycle, 0..duration
    int count = 0;
  };

  /// One live particle. Position and velocity are in simulation space: the object's local space
  /// (Local) or world space (World).
  struct Particle {
    Vec3 position{0};
    Vec3 velocity{0};     // units/s
    float age = 0;        // s
    float lifetime = 1;   // s, > 0
    float startSize = 1;  // world units, the quad's side at birth
    Color startColor = Color::White();
  };

  // emission
  float duration = 1;       // s, one cycle (at least 0.001)
  bool looping = false;     // start a new cycle when one ends
  bool playOnAwake = true;  // Play() when the component wakes (copies of effect templates start at once)
  float rateOverTime = 0;   // particles/s while emitting
  std::vector<Burst> bursts;
  int maxParticles = 1000;  // emission beyond this many live particles is dropped
  /// Non-looping systems whose particles have all died destroy their object (one-shot effects).
  bool destroyWhenFinished = false;

  // each particle at birth
  ParticleRange startLifetime{1};     // s
  ParticleRange startSpeed{5};        // units/s along the emission direction
  ParticleRange startSize{1};         // world units
  Color startColor = Color::White();  // a target of colour and alpha tweens
  float coneAngle = 25;               // degrees from +z; 0 emits straight ahead, 180 in every direction
  float shapeRadius = 0;              // units: birth points lie in a ball of this radius around the object

  // over each particle's life
  Vec3 gravity{0};            // units/s^2, world space
  float drag = 0;             // 1/s: velocity shrinks by this fraction per second
  float startSizeFactor = 1;  // size multiplier at birth
  float endSizeFactor = 1;    // size multiplier at death (linear between)
  ColorOverLife colorOverLifetime;

  // drawing
  ParticleSpace simulationSpace = ParticleSpace::Local;
  ParticleBlend blend = ParticleBlend::Additive;
  /// Null draws a soft round dot.
  std::shared_ptr<TextureBase> texture;

  // control
  /// Starts a cycle from time 0 (restarts a playing system; live particles are kept). The bursts
  /// at time 0 are emitted at once, at the object's present pose.
  void Play();
  /// Stops emitting; live particles play out unless clear is set.
  void Stop(bool clear = false);
  /// Removes every live particle.
  void Clear();
  /// Emits count particles now, whether playing or not (bounded by maxParticles).
  void Emit(int count);
  /// Advances the system by dt seconds of game time (the per-frame step does this).
  void Simulate(float dt);

  /// Emitting, or particles still alive.
  bool isPlaying() const { return emitting_ || !particles_.empty(); }
  /// Within a cycle and not stopped.
  bool isEmitting() const { return emitting_; }
  /// Seconds into the current cycle.
  float time() const { return static_cast<float>(cycleTime_); }
  size_t particleCount() const { return particles_.size(); }
  const std::vector<Particle>& particles() const { return particles_; }

  /// A live particle's size and colour now (start values shaped by the over-life settings).
  float SizeOf(const Particle& p) const;
  Color ColorOf(const Particle& p) const;
  /// A live particle's position in world space.
  Vec3 WorldPosition(const Particle& p) const;

 protected:
  void Awake() override;
  void Update() override;

 private:
  void EmitOne(Vec3 emitterPosition, Quat emitterRotation, float age);
  void EmitBurstsIn(double from, double to);  // bursts due in (from, to] of system time
  Vec3 EmitterPosition() const;               // in simulation space
  Quat EmitterRotation() const;               // in simulation space
  bool Full() const { return static_cast<int>(particles_.size()) >= maxParticles; }  // EmitOne would drop one

  std::vector<Particle> particles_;
  Random random_;
  bool seeded_ = false;
  bool emitting_ = false;
  double cycleTime_ = 0;      // s into the current cycle
  double playTime_ = 0;       // s since Play
  double rateCarry_ = 0;      // fraction of a particle owed by the rate
  Vec3 lastEmitterWorld_{0};  // for spreading rate emission along a moving emitter's path
};

/// A ribbon through the object's recent world positions (a projectile's trail).
class TrailRenderer : public Component {
 public:
  /// One remembered position and the game time it was reached.
  struct Point {
    Vec3 position{0};
    double time = 0;
  };

  float time = 0.3f;         // s a point lives
  float startWidth = 0.05f;  // world units at the head (the object)
  float endWidth = 0;        // world units at the oldest point
  Color startColor = Color::White();
  Color endColor{1, 1, 1, 0};
  float minVertexDistance = 0.05f;  // units the object must move before a new point is kept
  bool emitting = true;             // false keeps no new points (old ones still expire)
  ParticleBlend blend = ParticleBlend::Additive;
  /// Null draws a plain ribbon; u runs along the trail (0 at the head), v across it.
  std::shared_ptr<TextureBase> texture;

  /// Kept points, oldest first. The head (the object's present position) is not among them.
  const std::vector<Point>& points() const { return points_; }
  /// The whole ribbon, oldest first, ending at the head; empty when there is nothing to draw.
  std::vector<Point> Ribbon() const;
  /// Length of the ribbon, world units.
  float Length() const;
  void Clear() { points_.clear(); }

  /// Width and colour at a point of the given age (s): start values at the head, end values at
  /// age = time, linear between.
  float WidthAt(double age) const;
  Color ColorAt(double age) const;

 protected:
  void OnEnable() override;
  void LateUpdate() override;

 private:
  void Expire();
  std::vector<Point> points_;
};

}  // namespace engine
