// Particle systems and trails: emission, expiry, colour over life, game-time stepping, trail
// length, and the colour and alpha tweens driving a system's start colour.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/particles.h"
#include "engine/world.h"
#include "toolkit/vok_alpha_tween.h"
#include "toolkit/vok_color_tween.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::ParticleSystem;
using engine::TrailRenderer;
using engine::Vec3;
using engine::World;

// One step of a 60 Hz clock. The frame counts below are worked out from it, for example 27 frames
// = 0.45 s, so changing it moves each of those moments.
constexpr double kFrame = 1.0 / 60.0;

// A system on a fresh object, configured before it wakes (as a template recipe would).
ParticleSystem* MakeSystem(World& world, const std::function<void(ParticleSystem&)>& configure) {
  // The scope closes when the function returns, after configure has run, and the system wakes
  // then. Waking already emits a burst set at time 0, so a caller can read that burst from the
  // returned system without stepping the world.
  engine::BuildScope scope(world);
  GameObject* go = world.CreateObject("effect");
  ParticleSystem* system = go->AddComponent<ParticleSystem>();
  configure(*system);
  return system;
}

// dt is real time handed to the world. A test that sets a time scale has to work out the game time
// itself, as frames * dt * scale.
void Steps(World& world, int frames, double dt = kFrame) {
  for (int i = 0; i < frames; ++i) world.Step(dt);
}

TEST(ParticleSystem, EmitsBurstsAndRateAsConfigured) {
  struct Case {
    const char* name;
    std::vector<ParticleSystem::Burst> bursts;
    float rate;
    bool looping;
    float duration;
    double seconds;  // stepped after waking
    size_t alive;    // lifetime is long enough that nothing has died
  };
  // The expected counts follow from the cycle. A rate of 30 over a one-second cycle gives 30 even
  // though 2 s are stepped, because a non-looping system stops emitting at its duration. The
  // looping case has cycles starting at 0, 0.5 and 1.0 s before 1.26 s, so its burst of 5 comes
  // three times and makes 15.
  const std::vector<Case> cases = {
      {"burst at 0 appears when it wakes", {{0, 12}}, 0, false, 1, 0, 12},
      {"a later burst waits for its time", {{0, 3}, {0.5f, 4}}, 0, false, 1, 0.4, 3},
      {"a later burst comes at its time", {{0, 3}, {0.5f, 4}}, 0, false, 1, 0.55, 7},
      {"rate over one cycle", {}, 30, false, 1, 2, 30},
      {"rate over half a second", {}, 30, false, 1, 0.5, 15},
      {"looping repeats its bursts each cycle", {{0, 5}}, 0, true, 0.5, 1.26, 15},
      {"non-looping stops after its cycle", {{0, 5}, {0.2f, 1}}, 0, false, 0.5, 3, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World world;
    ParticleSystem* system = MakeSystem(world, [&](ParticleSystem& s) {
      s.bursts = c.bursts;
      s.rateOverTime = c.rate;
      s.looping = c.looping;
      s.duration = c.duration;
      s.startLifetime = 100;
    });
    // Rounded rather than truncated, since a quotient such as 0.55 / kFrame may land just under 33
    // and lose a frame. Times that are not whole frames move to the nearest one: 1.26 s is 75.6
    // frames, so 76 are run.
    const int frames = static_cast<int>(std::lround(c.seconds / kFrame));
    Steps(world, frames);
    EXPECT_EQ(system->particleCount(), c.alive);
  }
}

TEST(ParticleSystem, ParticlesExpireAtTheirLifetimeAndTheSystemStops) {
  World world;
  ParticleSystem* system = MakeSystem(world, [](ParticleSystem& s) {
    s.bursts = {{0, 10}};
    // Two values form a range, and the loop below checks that every particle's lifetime was drawn
    // from within it.
    s.startLifetime = {0.5f, 1.0f};
  });
  EXPECT_TRUE(system->isPlaying());
  Steps(world, 27);  // 0.45 s: none has reached the shortest lifetime
  EXPECT_EQ(system->particleCount(), 10u);
  for (const ParticleSystem::Particle& p : system->particles()) {
    EXPECT_GE(p.lifetime, 0.5f);
    EXPECT_LE(p.lifetime, 1.0f);
  }
  Steps(world, 34);  // 1.0167 s: every one is past the longest
  EXPECT_EQ(system->particleCount(), 0u);
  // Playing ends once nothing is alive and nothing is left to emit. Looping and duration are not
  // set here, so this also depends on their defaults letting emission end within the 61 frames.
  EXPECT_FALSE(system->isPlaying());
}

TEST(ParticleSystem, OneShotEffectDestroysItselfWhenAsked) {
  World world;
  ParticleSystem* system = MakeSystem(world, [](ParticleSystem& s) {
    s.bursts = {{0, 3}};
    s.startLifetime = 0.2f;
    s.duration = 0.1f;
    s.destroyWhenFinished = true;
  });
  // The reference turns false when the object is destroyed, so it can still be asked afterwards.
  // The raw system pointer must not be used after the second run of steps.
  engine::Ref<GameObject> object = &system->gameObject();
  // 6 frames are 0.1 s: the duration is over but the particles live 0.2 s, so the object has to
  // stay. The next 10 frames bring the total to 0.267 s, past both.
  Steps(world, 6);
  EXPECT_TRUE(object);
  Steps(world, 10);
  EXPECT_FALSE(object);
}

TEST(ParticleSystem, ColourAndSizeFollowTheParticlesAge) {
  World world;
  ParticleSystem* system = MakeSystem(world, [](ParticleSystem& s) {
    s.bursts = {{0, 1}};
    s.startLifetime = 1;
    s.startColor = Color(1, 0.5f, 0, 1);
    s.colorOverLifetime = engine::ColorOverLife::FadeOut();
    s.startSize = 2;
    s.startSizeFactor = 1;
    s.endSizeFactor = 0;
  });
  // No step has run: the burst came out on waking, so this particle has age 0 and shows its birth
  // colour and size.
  ASSERT_EQ(system->particleCount(), 1u);
  const Color birth = system->ColorOf(system->particles()[0]);
  EXPECT_FLOAT_EQ(birth.a, 1);
  EXPECT_FLOAT_EQ(system->SizeOf(system->particles()[0]), 2);
  // Advances this system alone, without a world step. With a lifetime of 1 the particle is then a
  // quarter through its life: alpha fades from 1 to 0.75, and the size factor going from 1 to 0
  // gives 2 * 0.75 = 1.5.
  system->Simulate(0.25f);
  const ParticleSystem::Particle& p = system->particles()[0];
  const Color quarter = system->ColorOf(p);
  EXPECT_NEAR(quarter.r, 1, 1e-5);
  EXPECT_NEAR(quarter.g, 0.5f, 1e-5);
  EXPECT_NEAR(quarter.a, 0.75f, 1e-5);
  EXPECT_NEAR(system->SizeOf(p), 1.5f, 1e-5);

  // Three keys: linear between neighbours, held beyond the ends.
  engine::ColorOverLife keys;
  // 0.4 lies halfway between the keys at 0.2 and 0.6, so red and blue are both 0.5. 0.8 lies
  // halfway between 0.6 and 1, so alpha is 0.5. Time 0 comes before the first key and takes that
  // key's red.
  keys.keys = {{0.2f, Color(1, 0, 0, 1)}, {0.6f, Color(0, 0, 1, 1)}, {1, Color(0, 0, 1, 0)}};
  EXPECT_FLOAT_EQ(keys.Evaluate(0).r, 1);
  EXPECT_NEAR(keys.Evaluate(0.4f).r, 0.5f, 1e-5);
  EXPECT_NEAR(keys.Evaluate(0.4f).b, 0.5f, 1e-5);
  EXPECT_NEAR(keys.Evaluate(0.8f).a, 0.5f, 1e-5);
  // A curve without keys can still be evaluated and gives full green here, not zero.
  EXPECT_FLOAT_EQ(engine::ColorOverLife().Evaluate(0.5f).g, 1);
}

TEST(ParticleSystem, SimulatesOnGameTimeSoSlowMotionSlowsIt) {
  // Returns the particle by value, because the world and the system that holds it are gone when
  // the lambda ends. With a cone angle of 0 the particle flies straight along z, so its z is
  // simply speed times age.
  auto run = [](float timeScale, int frames) {
    World world;
    world.SetTimeScale(timeScale);
    ParticleSystem* system = MakeSystem(world, [](ParticleSystem& s) {
      s.bursts = {{0, 1}};
      s.coneAngle = 0;
      s.startSpeed = 4;
      s.startLifetime = 10;
      s.rateOverTime = 0;
    });
    Steps(world, frames);
    return system->particles().at(0);
  };
  // Built outside a frame, it starts and steps from the first frame on: 4 units/s of game time.
  const ParticleSystem::Particle normal = run(1.0f, 30);
  // 120 frames at a quarter speed are 2 s of real time but 0.5 s of game time, the same as 30
  // frames at full speed. Both particles should therefore be 0.5 s old and 4 * 0.5 = 2 units out.
  const ParticleSystem::Particle slow = run(0.25f, 120);
  EXPECT_NEAR(normal.age, 0.5f, 1e-4);
  EXPECT_NEAR(slow.age, 0.5f, 1e-4);
  EXPECT_NEAR(normal.position.z, 2.0f, 1e-3);
  EXPECT_NEAR(slow.position.z, normal.position.z, 1e-3);

  World frozen;
  frozen.SetTimeScale(0);
  // At normal speed, 100 per second would give about 50 particles in these 30 frames.
  ParticleSystem* system = MakeSystem(frozen, [](ParticleSystem& s) { s.rateOverTime = 100; });
  Steps(frozen, 30);
  EXPECT_EQ(system->particleCount(), 0u) << "no game time passes, nothing is emitted";
}

TEST(ParticleSystem, WorldSpaceParticlesStayBehindLocalOnesMoveWithTheEmitter) {
  for (engine::ParticleSpace space : {engine::ParticleSpace::World, engine::ParticleSpace::Local}) {
    World world;
    ParticleSystem* system = MakeSystem(world, [&](ParticleSystem& s) {
      s.bursts = {{0, 1}};
      // With no speed of its own, a particle can change its world position only by being carried
      // with the emitter.
      s.startSpeed = 0;
      s.startLifetime = 10;
      s.simulationSpace = space;
    });
    // Moved after the burst came out at the origin, so the two spaces now disagree: a world-space
    // particle stays at x = 0, a local one is read back at x = 5.
    system->transform().SetPosition({5, 0, 0});
    world.Step(kFrame);
    const Vec3 at = system->WorldPosition(system->particles().at(0));
    if (space == engine::ParticleSpace::World)
      EXPECT_NEAR(at.x, 0, 1e-5) << "born at the origin, left there";
    else
      EXPECT_NEAR(at.x, 5, 1e-5) << "carried along";
  }
}

TEST(ParticleSystem, GravityAndSeedsAreDeterministic) {
  auto positions = [](uint64_t seed) {
    World world;
    // Must come before MakeSystem, because the burst draws its random directions and speeds when
    // the system wakes, inside that call.
    world.random().Seed(seed);
    ParticleSystem* system = MakeSystem(world, [](ParticleSystem& s) {
      s.bursts = {{0, 8}};
      s.coneAngle = 40;
      s.startSpeed = {1, 3};
      s.gravity = {0, -9.8f, 0};
      s.simulationSpace = engine::ParticleSpace::World;
    });
    Steps(world, 20);
    std::vector<Vec3> out;
    for (const auto& p : system->particles()) out.push_back(p.position);
    return out;
  };
  const std::vector<Vec3> a = positions(7), b = positions(7), c = positions(8);
  ASSERT_EQ(a.size(), 8u);
  EXPECT_EQ(a, b) << "same engine seed, same sparks";
  EXPECT_NE(a, c);
  for (const Vec3& p : a) EXPECT_LT(p.y, 0.7f) << "falling under gravity";
  // A cone of 40 degrees keeps every direction within it: z dominates the sideways spread.
  World world;
  ParticleSystem* system = MakeSystem(world, [](ParticleSystem& s) {
    s.bursts = {{0, 200}};
    s.coneAngle = 40;
  });
  for (const auto& p : system->particles()) {
    // The velocities are read before any step, so they still point along the launch direction, and
    // z is the cone's axis. The clamp matters because rounding can push a normalised z just past
    // 1, where acos gives NaN and the comparison would fail. The extra 0.01 degrees allows for
    // float error.
    const float angle = std::acos(std::clamp(glm::normalize(p.velocity).z, -1.0f, 1.0f)) * engine::math::kRad2Deg;
    EXPECT_LE(angle, 40.01f);
  }
}

TEST(ParticleSystem, StopEndsEmissionAndMaxParticlesCapsIt) {
  World world;
  ParticleSystem* system = MakeSystem(world, [](ParticleSystem& s) {
    s.rateOverTime = 600;
    s.looping = true;
    s.maxParticles = 50;
    s.startLifetime = 10;
  });
  // Half a second at 600 per second would be 300 particles, and none dies within its 10 s, so the
  // cap alone holds the count at 50.
  Steps(world, 30);
  EXPECT_EQ(system->particleCount(), 50u);
  // Plain Stop ends emission but keeps the live particles, so the system still counts as playing.
  // Stop(true) drops them as well, which ends playing at once.
  system->Stop();
  EXPECT_FALSE(system->isEmitting());
  EXPECT_TRUE(system->isPlaying()) << "live particles play out";
  system->Stop(true);
  EXPECT_FALSE(system->isPlaying());
  // A prototype never plays: it never wakes.
  World other;
  GameObject* go = other.CreateObject("inactive");
  // Deactivated before the component is added, so adding it does not wake it. The burst at time 0
  // set afterwards stays pending through the steps.
  go->SetActive(false);
  ParticleSystem* dormant = go->AddComponent<ParticleSystem>();
  dormant->bursts = {{0, 5}};
  Steps(other, 3);
  EXPECT_EQ(dormant->particleCount(), 0u);
}

// A step far longer than any frame (a clock no match runs at) emits at most a full system and
// ends; a step that is no finite number emits nothing.
TEST(ParticleSystem, AStepOfAnyLengthEndsAndEmitsAtMostAFullSystem) {
  World world;
  ParticleSystem* system = MakeSystem(world, [](ParticleSystem& s) {
    s.rateOverTime = 600;
    s.looping = true;
    s.duration = 0.01f;
    // Placed at 0.005 s rather than 0, so that the later Play does not emit a burst by itself and
    // the final count of 0 speaks for the two non-finite steps alone.
    s.bursts = {{0.005f, 3}};
    s.maxParticles = 50;
    s.startLifetime = 1e30f;
  });
  Steps(world, 1);
  // The next step covers about 1.7e28 s of game time, an enormous number of 0.01 s cycles, so
  // emission cannot walk through them one at a time. The lifetime of 1e30 s is longer still, so
  // the particles survive the step and the system stays full at 50.
  world.SetTimeScale(1e30f);
  Steps(world, 1);
  EXPECT_EQ(system->particleCount(), 50u);
  // Empties the system and starts it again, so particles from the long step cannot hide what the
  // infinite and NaN steps do.
  system->Stop(true);
  system->Play();
  system->Simulate(std::numeric_limits<float>::infinity());
  system->Simulate(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(system->particleCount(), 0u);
}

// ---------------------------------------------------------------- trails

TEST(TrailRenderer, KeepsTheLastTimeSecondsOfThePath) {
  World world;
  GameObject* go = world.CreateObject("bullet");
  TrailRenderer* trail = go->AddComponent<TrailRenderer>();
  trail->time = 0.25f;
  // Well below the 0.1 units flown per frame, so the spacing limit does not thin out this path.
  trail->minVertexDistance = 0.01f;
  const float speed = 6;  // units/s along z
  int frames = 0;
  // frames is captured by reference and keeps counting over successive calls, so each flight
  // continues where the last one ended. The position comes from the total count, which avoids
  // adding up rounding errors. The object moves before the step, so the trail sees the new place
  // in that same frame.
  auto fly = [&](int n) {
    for (int i = 0; i < n; ++i) {
      ++frames;
      go->transform().SetPosition({0, 0, speed * static_cast<float>(frames * kFrame)});
      world.Step(kFrame);
    }
  };
  fly(6);  // 0.1 s: the whole path so far
  EXPECT_NEAR(trail->Length(), speed * 6 * kFrame, 1e-3);
  fly(30);  // 0.6 s: only the last 0.25 s remain (to within one frame of the oldest point)
  // 0.25 s at 6 units/s is 1.5 units. The trail may fall short by up to one frame's flight, 0.1
  // units, but the next check does not let it be longer.
  EXPECT_NEAR(trail->Length(), speed * 0.25f, speed * kFrame + 1e-3);
  EXPECT_LE(trail->Length(), speed * 0.25f + 1e-3);
  // Width and colour run from the head's values to the tail's.
  trail->startWidth = 0.2f;
  trail->endWidth = 0;
  EXPECT_FLOAT_EQ(trail->WidthAt(0), 0.2f);
  // The argument is an age in seconds, not a fraction: 0.125 is half of the 0.25 s trail time, so
  // width goes from 0.2 to 0.1. Alpha is also at half there, from the default colours.
  EXPECT_NEAR(trail->WidthAt(0.125), 0.1f, 1e-6);
  EXPECT_NEAR(trail->ColorAt(0.125).a, 0.5f, 1e-6);

  // Stopped, the object rests: the trail shrinks away to nothing.
  fly(0);
  // 20 frames are 0.33 s without movement, more than the trail time of 0.25 s, so even the newest
  // point of the flight has aged out.
  for (int i = 0; i < 20; ++i) world.Step(kFrame);
  EXPECT_FLOAT_EQ(trail->Length(), 0);
  EXPECT_TRUE(trail->Ribbon().empty());
}

TEST(TrailRenderer, TrailAgesOnGameTime) {
  World world;
  // At this scale 0.25 s of game time lasts 1 s of real time, or 60 frames of one unit each. A
  // trail that aged on real time would be only about 15 units long.
  world.SetTimeScale(0.25f);
  GameObject* go = world.CreateObject("bullet");
  TrailRenderer* trail = go->AddComponent<TrailRenderer>();
  trail->time = 0.25f;
  trail->minVertexDistance = 0;
  for (int i = 1; i <= 120; ++i) {  // 2 s real, 0.5 s game
    go->transform().SetPosition({0, 0, static_cast<float>(i)});
    world.Step(kFrame);
  }
  // Half of the 120 frames fall inside 0.25 s of game time.
  EXPECT_NEAR(trail->Length(), 60.0f, 1.5f);
}

// ---------------------------------------------------------------- tweens

TEST(ParticleTweens, ColourAndAlphaTweensDriveTheStartColour) {
  World world;
  ParticleSystem* system = nullptr;
  Vok_ColorTween* color = nullptr;
  Vok_AlphaTween* alpha = nullptr;
  {
    // The inner block ends this scope, so all three components are awake before the tweens are
    // played below.
    engine::BuildScope scope(world);
    GameObject* go = world.CreateObject("flash");
    system = go->AddComponent<ParticleSystem>();
    // Nothing is emitted on waking, so the particle from Emit(1) below is the first in the list.
    // The tweens also have awakePlay off, which leaves the start colour alone until PlayAtTime.
    system->playOnAwake = false;
    color = go->AddComponent<Vok_ColorTween>();
    color->from = Color(1, 0, 0, 1);
    color->to = Color(0, 0, 1, 1);
    color->awakePlay = false;
    alpha = go->AddComponent<Vok_AlphaTween>();
    alpha->from = 1;
    alpha->to = 0;
    alpha->awakePlay = false;
  }
  // Applies the tween's value at once, with no world step needed. Halfway from red to blue, both
  // channels are 0.5.
  color->PlayAtTime(0.5f);
  EXPECT_NEAR(system->startColor.r, 0.5f, 1e-5);
  EXPECT_NEAR(system->startColor.b, 0.5f, 1e-5);
  alpha->PlayAtTime(0.25f);
  EXPECT_NEAR(system->startColor.a, 0.75f, 1e-5);
  EXPECT_NEAR(system->startColor.r, 0.5f, 1e-5) << "alpha keeps the colour";
  // Particles take the colour they are born with.
  system->Emit(1);
  EXPECT_NEAR(system->ColorOf(system->particles()[0]).a, 0.75f, 1e-5);
}

}  // namespace
