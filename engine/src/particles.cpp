#include "engine/particles.h"

#include <algorithm>
#include <cmath>

#include "engine/det_math.h"
#include "engine/game_object.h"
#include "engine/transform.h"
#include "engine/world.h"

namespace engine {
namespace {

// Floor for the cycle length, which is used as a divisor and in fmod.
constexpr float kMinDuration = 0.001f;

float Draw(Random& random, const ParticleRange& range) {
  return range.max > range.min ? random.Range(range.min, range.max) : range.min;
}

// A direction within coneDegrees of +z, uniform over the cap of the unit sphere.
Vec3 ConeDirection(Random& random, float coneDegrees) {
  const float cone = std::clamp(coneDegrees, 0.0f, 180.0f) * math::kDeg2Rad;
  const float cosMax = dmath::Cos(cone);
  // Equal steps in z cover equal areas of a sphere, so a uniform z gives a uniform cap. A cone of
  // 90 degrees has cosMax 0 and fills the half sphere around +z.
  const float z = 1.0f - random.Value() * (1.0f - cosMax);
  // Rounding can push z * z slightly over 1, hence the floor before the root.
  const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
  const float phi = random.Value() * 2.0f * math::kPi;
  return {r * dmath::Cos(phi), r * dmath::Sin(phi), z};
}

// A point in the ball of the given radius, uniform by volume.
Vec3 BallPoint(Random& random, float radius) {
  if (!(radius > 0)) return Vec3(0);
  const Vec3 direction = ConeDirection(random, 180.0f);
  // Volume grows with the cube of the radius, so the cube root evens out the density: a draw of
  // 0.125 lands at half the radius.
  return direction * (radius * dmath::Cbrt(random.Value()));
}

Color Lerp(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

}  // namespace

// ---------------------------------------------------------------- ColorOverLife

Color ColorOverLife::Evaluate(float t) const {
  if (keys.empty()) return Color::White();
  // Written as a negation so that a NaN also takes the first colour.
  if (!(t > keys.front().time)) return keys.front().color;
  for (size_t i = 1; i < keys.size(); ++i) {
    const Key& a = keys[i - 1];
    const Key& b = keys[i];
    // Keys are expected in ascending time. The first key at or after t closes the segment: with
    // keys at 0 and 0.5, t = 0.25 blends them equally.
    if (t > b.time) continue;
    const float span = b.time - a.time;
    return span > 0 ? Lerp(a.color, b.color, (t - a.time) / span) : b.color;
  }
  return keys.back().color;
}

// ---------------------------------------------------------------- ParticleSystem

void ParticleSystem::Awake() {
  if (!seeded_) {
    // One draw from the engine generator per system: the effect's own stream follows from it.
    random_.Seed(world().random().Next32());
    seeded_ = true;
  }
  lastEmitterWorld_ = transform().position();
  if (playOnAwake) Play();
}

void ParticleSystem::Update() { Simulate(world().time().deltaTime); }

Vec3 ParticleSystem::EmitterPosition() const {
  return simulationSpace == ParticleSpace::World ? transform().position() : Vec3(0);
}

Quat ParticleSystem::EmitterRotation() const {
  return simulationSpace == ParticleSpace::World ? transform().rotation() : Quat(1, 0, 0, 0);
}

void ParticleSystem::Play() {
  // Play may run before Awake. Whichever comes first seeds the stream, and the flag keeps the
  // other from restarting it.
  if (!seeded_) {
    random_.Seed(world().random().Next32());
    seeded_ = true;
  }
  emitting_ = true;
  // Restarts the clocks but leaves particles that are still alive in place.
  cycleTime_ = 0;
  playTime_ = 0;
  rateCarry_ = 0;
  lastEmitterWorld_ = transform().position();
  const Vec3 at = EmitterPosition();
  const Quat rotation = EmitterRotation();
  for (const Burst& burst : bursts)
    if (burst.time <= 0)
      for (int i = 0; i < burst.count; ++i) EmitOne(at, rotation, 0);
}

void ParticleSystem::Stop(bool clear) {
  // Without clear, existing particles live out their time in Simulate.
  emitting_ = false;
  if (clear) Clear();
}

void ParticleSystem::Clear() { particles_.clear(); }

// Works whether or not the system is playing, and does not advance its clocks.
void ParticleSystem::Emit(int count) {
  const Vec3 at = EmitterPosition();
  const Quat rotation = EmitterRotation();
  for (int i = 0; i < count; ++i) EmitOne(at, rotation, 0);
}

void ParticleSystem::EmitOne(Vec3 emitterPosition, Quat emitterRotation, float age) {
  // At the cap the new particle is dropped before any random draw is made.
  if (static_cast<int>(particles_.size()) >= maxParticles) return;
  Particle p;
  // The order of the draws from here on is part of the effect: changing it gives a different
  // result for the same seed.
  const Vec3 direction = ConeDirection(random_, coneAngle);
  p.position = emitterPosition + emitterRotation * BallPoint(random_, shapeRadius);
  p.velocity = emitterRotation * direction * Draw(random_, startSpeed);
  // The minimum keeps the division by lifetime in SizeOf and ColorOf valid.
  p.lifetime = std::max(1e-4f, Draw(random_, startLifetime));
  p.startSize = Draw(random_, startSize);
  p.startColor = startColor;
  particles_.push_back(p);
  // Born part-way through the step: it has already lived the rest of it.
  if (age > 0) {
    Particle& born = particles_.back();
    // This catch-up uses the starting velocity alone. Gravity and drag apply from the next step.
    born.position += born.velocity * age;
    born.age = age;
  }
}

void ParticleSystem::EmitBurstsIn(double from, double to) {
  const double cycle = std::max(duration, kMinDuration);
  const Vec3 at = EmitterPosition();
  const Quat rotation = EmitterRotation();
  for (const Burst& burst : bursts) {
    if (burst.count <= 0 || burst.time < 0 || burst.time > cycle) continue;
    if (!looping) {
      // Time 0 was emitted by Play.
      if (burst.time > 0 && from < burst.time && burst.time <= to)
        for (int i = 0; i < burst.count; ++i) EmitOne(at, rotation, static_cast<float>(to - burst.time));
      continue;
    }
    // Every cycle's instance of the burst in (from, to]; the first cycle's time 0 came from Play.
    // A full system takes no more, so the cycles stop there: a step of any length ends.
    double k = std::floor((from - burst.time) / cycle) + 1;
    for (double due = k * cycle + burst.time; due <= to && !Full(); due = (++k) * cycle + burst.time)
      if (due > from && due > 0)
        for (int i = 0; i < burst.count; ++i) EmitOne(at, rotation, static_cast<float>(to - due));
  }
}

void ParticleSystem::Simulate(float dt) {
  if (!(dt > 0) || !std::isfinite(dt)) return;
  // Age and move what is alive.
  const Vec3 g = simulationSpace == ParticleSpace::World ? gravity : glm::inverse(transform().rotation()) * gravity;
  const float keep = drag > 0 ? std::max(0.0f, 1.0f - drag * dt) : 1.0f;
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity = (p.velocity + g * dt) * keep;
    p.position += p.velocity * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

  if (emitting_) {
    const double cycle = std::max(duration, kMinDuration);
    const double from = playTime_;
    const double to = playTime_ + dt;
    const double stopAt = looping ? to : std::min(to, cycle);
    EmitBurstsIn(from, stopAt);
    if (rateOverTime > 0 && stopAt > from) {
      // Spread the step's particles over the emitter's path through the step, each aged by the
      // part of the step it has lived, so a moving emitter leaves an even stream.
      const double span = stopAt - from;
      const double owed = rateCarry_ + rateOverTime * span;
      const double whole = std::floor(owed);
      // Past a full system's worth nothing more is emitted: the count stays a small int.
      const int count = static_cast<int>(std::min(whole, static_cast<double>(std::max(maxParticles, 0))));
      const Vec3 now = transform().position();
      const Quat rotation = EmitterRotation();
      for (int i = 0; i < count; ++i) {
        const double bornAfter = (static_cast<double>(i + 1) - rateCarry_) / rateOverTime;  // s into the step
        const float along = static_cast<float>(std::clamp(bornAfter / static_cast<double>(dt), 0.0, 1.0));
        Vec3 at = EmitterPosition();
        if (simulationSpace == ParticleSpace::World) at = lastEmitterWorld_ + (now - lastEmitterWorld_) * along;
        EmitOne(at, rotation, static_cast<float>(static_cast<double>(dt) - bornAfter));
      }
      rateCarry_ = owed - whole;
    }
    playTime_ = to;
    cycleTime_ = looping ? std::fmod(to, cycle) : std::min(to, cycle);
    if (!looping && to >= cycle) emitting_ = false;
  }
  lastEmitterWorld_ = transform().position();

  if (destroyWhenFinished && !looping && !isPlaying()) world().Destroy(&gameObject());
}

float ParticleSystem::SizeOf(const Particle& p) const {
  // The clamp matters because a particle can be born older than its lifetime and stays listed
  // until the next step.
  const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
  return p.startSize * (startSizeFactor + (endSizeFactor - startSizeFactor) * t);
}

Color ParticleSystem::ColorOf(const Particle& p) const {
  const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
  return Multiply(p.startColor, colorOverLifetime.Evaluate(t));
}

Vec3 ParticleSystem::WorldPosition(const Particle& p) const {
  if (simulationSpace == ParticleSpace::World) return p.position;
  // Local particles are stored relative to the emitter and follow its transform.
  return transform().TransformPoint(p.position);
}

// ---------------------------------------------------------------- TrailRenderer

void TrailRenderer::OnEnable() {
  // A trail starts where the object is, not where it was when last disabled.
  points_.clear();
  points_.push_back({transform().position(), world().time().time});
}

void TrailRenderer::Expire() {
  const double now = world().time().time;
  std::erase_if(points_, [&](const Point& p) { return now - p.time >= static_cast<double>(time); });
}

void TrailRenderer::LateUpdate() {
  // Runs before the emitting check so that a trail that has stopped growing still fades away.
  Expire();
  if (!emitting) return;
  const Vec3 here = transform().position();
  if (points_.empty() || glm::distance(points_.back().position, here) >= minVertexDistance)
    points_.push_back({here, world().time().time});
}

std::vector<TrailRenderer::Point> TrailRenderer::Ribbon() const {
  std::vector<Point> ribbon;
  const double now = world().time().time;
  for (const Point& p : points_)
    if (now - p.time < static_cast<double>(time)) ribbon.push_back(p);
  // While emitting the ribbon runs on to the object itself, between kept points too.
  const Vec3 head = transform().position();
  if (emitting && (ribbon.empty() || ribbon.back().position != head)) ribbon.push_back({head, now});
  // A single point has no length to draw, so callers get either nothing or at least two points.
  if (ribbon.size() < 2) ribbon.clear();
  return ribbon;
}

float TrailRenderer::Length() const {
  const std::vector<Point> ribbon = Ribbon();
  float length = 0;
  for (size_t i = 1; i < ribbon.size(); ++i) length += glm::distance(ribbon[i - 1].position, ribbon[i].position);
  return length;
}

float TrailRenderer::WidthAt(double age) const {
  // Age 0 is the head and age equal to time the tail: with time 2, an age of 0.5 is a quarter of
  // the way from startWidth to endWidth. A time of zero or less gives the tail value.
  const float t = time > 0 ? static_cast<float>(std::clamp(age / static_cast<double>(time), 0.0, 1.0)) : 1.0f;
  return startWidth + (endWidth - startWidth) * t;
}

Color TrailRenderer::ColorAt(double age) const {
  const float t = time > 0 ? static_cast<float>(std::clamp(age / static_cast<double>(time), 0.0, 1.0)) : 1.0f;
  return Lerp(startColor, endColor, t);
}

}  // namespace engine
