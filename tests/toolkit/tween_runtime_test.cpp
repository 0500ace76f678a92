// The tween runtime: normalised time, entry windows, play types, clocks and what each entry drives.
#include <gtest/gtest.h>

#include "engine/particles.h"

#include <functional>
#include <vector>

#include "engine/camera.h"
#include "engine/render.h"
#include "engine/ui/graphics.h"
#include "engine/world.h"
#include "toolkit/gui_alpha.h"
#include "toolkit/vok_bezier_curve.h"
#include "toolkit/vok_tween_runtime.h"

using engine::GameObject;
using engine::Vec3;
using engine::World;
using PlayType = Vok_TweenRuntime::PlayType;

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr float kTol = 1e-4f;

/// An entry moving the runtime's object along x from 0 to 10 inside the window [lo, hi].
Vok_Tween MoveX(float lo = 0, float hi = 1) {
  // Only the vector pair and the window are set. The remaining fields keep their defaults, which
  // the tests below rely on, as in the linear progress from 0 to 10.
  Vok_Tween t;
  t._tweenType = Vok_TweenType::PositionTween;
  t._fromVector = Vec3(0);
  t._toVector = Vec3(10, 0, 0);
  t._minAnimationTime = lo;
  t._maxAnimationTime = hi;
  return t;
}

/// A runtime configured before its creation hook runs (as scene data is).
Vok_TweenRuntime* MakeRuntime(World& world, const std::function<void(Vok_TweenRuntime&)>& configure) {
  GameObject* go = world.CreateObject("rig");
  // Adding a component to an inactive object does not run its creation hook. Activating the object
  // after the configuration does, and unless awakePlay was cleared that also starts playing.
  go->SetActive(false);
  auto* runtime = go->AddComponent<Vok_TweenRuntime>();
  configure(*runtime);
  go->SetActive(true);
  return runtime;
}

float X(const Vok_TweenRuntime* r) { return r->transform().localPosition().x; }

/// x after each of n frames.
std::vector<float> RunFrames(World& world, const Vok_TweenRuntime* r, int frames) {
  // The entry at index f - 1 belongs to frame f; the tests write the subtraction out so that frame
  // numbers stay readable.
  std::vector<float> xs;
  for (int i = 0; i < frames; ++i) {
    world.Step(kFrame);
    xs.push_back(X(r));
  }
  return xs;
}

}  // namespace

TEST(TweenRuntime, StartValueOffsetsTheFirstFrameByThatMuchOfThePass) {
  World world;
  Vok_TweenRuntime* r = MakeRuntime(world, [](Vok_TweenRuntime& rt) {
    // Without this the activation would already have started a pass before the explicit call to
    // Play.
    rt.awakePlay = false;
    rt.animationTime = 2;
    rt.startValue = 0.5f;
    rt.tweens.push_back(MoveX());
  });
  r->Play();
  world.Step(0);  // a frame in which no time passes shows exactly the start pose
  EXPECT_NEAR(X(r), 5.0f, kTol);
  EXPECT_NEAR(r->currentTimeValue(), 0.5f, kTol);
  world.Step(kFrame);
  // One frame of a 2 s pass advances 1/120, so x = 10 * (0.5 + 0.00833), about 5.083.
  EXPECT_NEAR(X(r), 10.0f * (0.5f + static_cast<float>(kFrame) / 2), kTol);
}

TEST(TweenRuntime, AnEntryPlaysOnlyInsideItsWindowAndEndsThereExactly) {
  World world;
  Vok_TweenRuntime* r = MakeRuntime(world, [](Vok_TweenRuntime& rt) { rt.tweens.push_back(MoveX(0.25f, 0.5f)); });
  // A pose that the entry cannot produce, since it writes y = 0, z = 0 and x from 0 to 10. "Not
  // applied" can thus be told from "applied at its start value".
  const Vec3 untouched(-1, -1, -1);
  struct Case {
    float t;
    bool applied;
    float x;
  };
  // Inside the window the time is stretched to a full run: 0.375 lies halfway between 0.25 and
  // 0.5, so x is 5. Both edges belong to the window. Beyond it the entry is skipped and not held
  // at its end, hence no write at 0.51.
  for (const Case c : {Case{0.0f, false, 0}, Case{0.2f, false, 0}, Case{0.25f, true, 0}, Case{0.375f, true, 5},
                       Case{0.5f, true, 10}, Case{0.51f, false, 0}, Case{1.0f, false, 0}}) {
    // Reset for each case, so that a pose left by the previous one cannot pass for a write.
    r->transform().SetLocalPosition(untouched);
    r->PlayAtTime(c.t);
    if (c.applied)
      EXPECT_NEAR(X(r), c.x, kTol) << "t = " << c.t;
    else
      EXPECT_EQ(r->transform().localPosition(), untouched) << "t = " << c.t;
  }

  // Played over 1 s: frames before 0.25 leave the object alone, frame 30 lands on the end pose and
  // later frames leave it there.
  r->transform().SetLocalPosition(untouched);
  // Starts again from 0, whatever time the PlayAtTime calls above had shown.
  r->Play();
  const std::vector<float> xs = RunFrames(world, r, 60);
  // Frame 14 is at about 0.233 s, before the window opens; frame 15 reaches 0.25 s and writes the
  // start pose.
  for (int f = 1; f < 15; ++f) EXPECT_EQ(xs[f - 1], untouched.x) << "frame " << f;
  EXPECT_NEAR(xs[15 - 1], 0.0f, kTol);
  EXPECT_NEAR(xs[30 - 1], 10.0f, kTol);
  // Exact equality is right here: after the window nothing writes, so the value must be the very
  // same float.
  for (int f = 31; f <= 60; ++f) EXPECT_EQ(xs[f - 1], xs[30 - 1]) << "frame " << f;
}

TEST(TweenRuntime, PingPongRunsBackWithoutAJumpAndLoopRestarts) {
  // How far x moves in one frame of a 1 s pass over 10 units, about 0.167.
  const float step = 10.0f / 60.0f;
  {
    World world;
    Vok_TweenRuntime* r = MakeRuntime(world, [](Vok_TweenRuntime& rt) {
      rt.playType = PlayType::PingPong;
      rt.tweens.push_back(MoveX());
    });
    const std::vector<float> xs = RunFrames(world, r, 180);
    EXPECT_NEAR(xs[60 - 1], 10.0f, kTol);
    // The frame after the turn is already one step back, so the end pose is shown once and not
    // held for two frames.
    EXPECT_NEAR(xs[61 - 1], 10.0f - step, kTol);
    EXPECT_NEAR(xs[120 - 1], 0.0f, kTol);
    EXPECT_NEAR(xs[121 - 1], step, kTol);
    // No two neighbouring frames may differ by more than one step. This covers both turning
    // points, where a restart from 0 would show as a jump of nearly 10.
    for (size_t i = 1; i < xs.size(); ++i) EXPECT_LE(std::abs(xs[i] - xs[i - 1]), step + kTol) << "frame " << i + 1;
    EXPECT_TRUE(r->isPlaying());
  }
  {
    World world;
    Vok_TweenRuntime* r = MakeRuntime(world, [](Vok_TweenRuntime& rt) {
      rt.playType = PlayType::Loop;
      rt.tweens.push_back(MoveX());
    });
    const std::vector<float> xs = RunFrames(world, r, 90);
    EXPECT_NEAR(xs[60 - 1], 10.0f, kTol);
    // The frame after the end shows one step into the new pass and not 0: the end pose is shown,
    // and the restart loses no time.
    EXPECT_NEAR(xs[61 - 1], step, kTol);
    // 30 frames into the second pass, half of 10.
    EXPECT_NEAR(xs[90 - 1], 5.0f, kTol);
  }
}

TEST(TweenRuntime, DefulAndOneStopDisableHoldTheLastPoseAndFinishOnce) {
  // The two types share one expected behaviour, so the same checks run for both, each in a fresh
  // World.
  for (PlayType type : {PlayType::Deful, PlayType::One}) {
    World world;
    int finished = 0;
    Vok_TweenRuntime* r = MakeRuntime(world, [&](Vok_TweenRuntime& rt) {
      rt.playType = type;
      rt.animationTime = 0.5f;
      rt.tweens.push_back(MoveX());
      rt.AddOnFinished([&] { ++finished; });
    });
    // 29 frames are about 0.483 s. The runtime must still be enabled and silent one frame before
    // its end.
    RunFrames(world, r, 29);
    EXPECT_TRUE(r->enabled());
    EXPECT_EQ(finished, 0);
    RunFrames(world, r, 1);  // exactly 0.5 s
    EXPECT_NEAR(X(r), 10.0f, kTol);
    EXPECT_FALSE(r->enabled());
    EXPECT_FALSE(r->isPlaying());
    EXPECT_EQ(finished, 1);
    // Half a second more must neither move the object nor report the end again.
    RunFrames(world, r, 30);
    EXPECT_NEAR(X(r), 10.0f, kTol);
    EXPECT_EQ(finished, 1);
    // The time goes back to 0 although the object keeps its end pose, so this value cannot be used
    // to tell where the object stands.
    EXPECT_EQ(r->currentTimeValue(), 0.0f);

    // With the callbacks cleared, another 30 frames after Play leave the count at 1.
    r->ClearOnFinished();
    r->Play();
    RunFrames(world, r, 30);
    EXPECT_EQ(finished, 1);
  }
}

TEST(TweenRuntime, RewindMirrorsThePass) {
  World world;
  Vok_TweenRuntime* r = MakeRuntime(world, [](Vok_TweenRuntime& rt) {
    rt.awakePlay = false;
    rt.tweens.push_back(MoveX());
  });
  r->Rewind();
  RunFrames(world, r, 15);
  // A quarter of the pass, mirrored: 10 * (1 - 0.25) = 7.5. The full pass then ends at the start
  // pose, 0.
  EXPECT_NEAR(X(r), 7.5f, kTol);
  RunFrames(world, r, 45);
  EXPECT_NEAR(X(r), 0.0f, kTol);
  EXPECT_FALSE(r->isPlaying());
}

TEST(TweenRuntime, SetFlagSelectsTheScaledClockClearFlagTheRealOne) {
  struct Case {
    bool flag;
    float expectedX;
  };
  // At time scale 0.5, 60 frames are 0.5 s on the scaled clock (x = 5) and 1 s on the real one (x
  // = 10). A set flag follows the scaled clock, which the field's name does not suggest, so check
  // here before changing a default.
  for (const Case c : {Case{true, 5.0f}, Case{false, 10.0f}}) {
    World world;
    world.SetTimeScale(0.5f);
    Vok_TweenRuntime* r = MakeRuntime(world, [&](Vok_TweenRuntime& rt) {
      rt.lgnoreTimeScale = c.flag;
      rt.tweens.push_back(MoveX());
    });
    RunFrames(world, r, 60);
    EXPECT_NEAR(X(r), c.expectedX, kTol) << "lgnoreTimeScale = " << c.flag;
  }
}

TEST(TweenRuntime, AScaledDurationEndsOnTheFrameItsTimeIsReached) {
  // Difficulty multiplies durations: a 1 s pass made 1.5 times slower ends on frame 90 of 1/60 s,
  // although ninety summed frame steps fall a hair short of 1.5 s.
  World world;
  int finished = 0;
  Vok_TweenRuntime* r = MakeRuntime(world, [&](Vok_TweenRuntime& rt) {
    rt.animationTime = 1.0f * 1.5f;
    rt.tweens.push_back(MoveX());
    rt.AddOnFinished([&] { ++finished; });
  });
  RunFrames(world, r, 89);
  EXPECT_EQ(finished, 0);
  RunFrames(world, r, 1);
  EXPECT_EQ(finished, 1);
  // Exact, without a tolerance: the last frame must show the full end pose even though the summed
  // time is slightly short of the duration.
  EXPECT_EQ(X(r), 10.0f);
}

TEST(TweenRuntime, EnablePlayRestartsOnEnableAndADisabledRuntimeHoldsItsPose) {
  World world;
  Vok_TweenRuntime* r = MakeRuntime(world, [](Vok_TweenRuntime& rt) {
    rt.enablePlay = true;
    rt.tweens.push_back(MoveX());
  });
  RunFrames(world, r, 30);
  r->SetEnabled(false);
  RunFrames(world, r, 10);
  // The ten frames while disabled pass without effect, so x stays at the halfway value.
  EXPECT_NEAR(X(r), 5.0f, kTol);
  r->SetEnabled(true);
  RunFrames(world, r, 6);
  // Six frames from a fresh start give 1; resuming from the held pose would have given 6.
  EXPECT_NEAR(X(r), 1.0f, kTol);
}

TEST(TweenRuntime, SetFirstTweenValueTouchesOnlyTheFirstEntryAndNothingWithoutEntries) {
  World world;
  // No entries at all: the three overloads must be harmless and must not create an entry to write
  // to.
  Vok_TweenRuntime* empty = MakeRuntime(world, [](Vok_TweenRuntime&) {});
  empty->SetFirstTweenValue(1.0f, 2.0f);
  empty->SetFirstTweenValue(Vec3(1), Vec3(2));
  empty->SetFirstTweenValue(engine::Color::Black(), engine::Color::Clear());
  EXPECT_TRUE(empty->tweens.empty());
  EXPECT_EQ(empty->firstTween(), nullptr);

  Vok_TweenRuntime* r = MakeRuntime(world, [](Vok_TweenRuntime& rt) {
    rt.tweens.push_back(MoveX());
    rt.tweens.push_back(MoveX());
  });
  // The overloads write separate pairs of fields, so the later calls leave the floats from this
  // one untouched. Which pair takes effect depends on the entry's type.
  r->SetFirstTweenValue(60.0f, 8.0f);
  r->SetFirstTweenValue(Vec3(1), Vec3(2));
  r->SetFirstTweenValue(engine::Color::Black(), engine::Color::Clear());
  const Vok_Tween& first = r->tweens[0];
  EXPECT_EQ(first._fromFloat, 60.0f);
  EXPECT_EQ(first._toFloat, 8.0f);
  EXPECT_EQ(first._fromVector, Vec3(1));
  EXPECT_EQ(first._toVector, Vec3(2));
  EXPECT_EQ(first._fromColor, engine::Color::Black());
  EXPECT_EQ(first._toColor, engine::Color::Clear());
  // The second entry keeps the vector it was built with and the default float.
  EXPECT_EQ(r->tweens[1]._toVector, Vec3(10, 0, 0));
  EXPECT_EQ(r->tweens[1]._toFloat, 1.0f);
}

TEST(TweenRuntime, RandomStartValueComesFromTheEngineGenerator) {
  World world;
  // The comparison needs the runtime's start value to be the first number drawn in this World.
  // Anything that draws earlier, during World setup or object creation, would shift the sequence
  // and break it.
  engine::Random expected;  // a fresh world's generator starts from the same default seed
  Vok_TweenRuntime* r = MakeRuntime(world, [](Vok_TweenRuntime& rt) { rt.randomStartValue = true; });
  EXPECT_EQ(r->startValue, expected.Value());
  EXPECT_GE(r->startValue, 0.0f);
  EXPECT_LT(r->startValue, 1.0f);
}

TEST(TweenRuntime, EachEntryTypeWritesItsProperty) {
  World world;
  GameObject* go = world.CreateObject("everything");
  go->SetActive(false);
  auto* image = go->AddComponent<engine::ui::Image>();
  image->color = {0.2f, 0.4f, 0.6f, 1};
  auto* renderer = go->AddComponent<engine::MeshRenderer>();
  // The colour is written into this material object, so anything sharing the material would change
  // with it.
  renderer->sharedMaterial = std::make_shared<engine::Material>();
  auto* camera = go->AddComponent<engine::Camera>();
  auto* particles = go->AddComponent<engine::ParticleSystem>();
  particles->playOnAwake = false;
  auto* curve = go->AddComponent<Vok_BezierCurve>();
  curve->points = {Vec3(0), Vec3(1, 2, 0), Vec3(2, 0, 0)};
  auto* r = go->AddComponent<Vok_TweenRuntime>();
  // Playing is left to the test, which shows a single chosen time instead of running frames.
  r->awakePlay = false;
  auto entry = [](Vok_TweenType type) {
    Vok_Tween t;
    t._tweenType = type;
    return t;
  };
  Vok_Tween rotate = entry(Vok_TweenType::RotateTween);
  rotate._fromVector = Vec3(0);
  rotate._toVector = Vec3(0, 90, 0);
  Vok_Tween scale = entry(Vok_TweenType::ScaleTween);
  scale._fromVector = Vec3(1);
  scale._toVector = Vec3(3);
  Vok_Tween color = entry(Vok_TweenType::ColorTween);
  color._fromColor = {0, 0, 0, 1};
  color._toColor = {1, 1, 1, 0};
  Vok_Tween fov = entry(Vok_TweenType::FieldOfViewTween);
  fov._fromFloat = 60;
  fov._toFloat = 8;
  // Has no from or to values: the position comes from the curve component on the same object,
  // which at 0.5 gives (1, 1, 0).
  Vok_Tween bezier = entry(Vok_TweenType::BezierCurve);
  // The five entries drive different properties (rotation, scale, colour, field of view,
  // position), so one call can check them together without one overwriting another.
  r->tweens = {rotate, scale, color, fov, bezier};
  go->SetActive(true);

  // Halfway through: 45 of 90 degrees, scale 2 between 1 and 3, and a field of view of (60 + 8) /
  // 2 = 34. The colour entry blends alpha as well, from 1 to 0.
  r->PlayAtTime(0.5f);
  EXPECT_NEAR(go->transform().localEulerAngles().y, 45.0f, kTol);
  EXPECT_NEAR(go->transform().localScale().x, 2.0f, kTol);
  EXPECT_NEAR(image->color.r, 0.5f, kTol);
  EXPECT_NEAR(image->color.a, 0.5f, kTol);
  EXPECT_NEAR(renderer->sharedMaterial->color.g, 0.5f, kTol);
  EXPECT_NEAR(particles->startColor.b, 0.5f, kTol) << "a runtime's colour entry tints the particles too";
  EXPECT_NEAR(camera->fieldOfView, 34.0f, kTol);
  EXPECT_NEAR(go->transform().localPosition().x, 1.0f, kTol);
  EXPECT_NEAR(go->transform().localPosition().y, 1.0f, kTol);

  // Alpha keeps the colour and also drives a GUI_Alpha group.
  image->color = {0.2f, 0.4f, 0.6f, 1};
  auto* group = go->AddComponent<GUI_Alpha>();
  Vok_Tween alpha = entry(Vok_TweenType::AlphaTween);
  // This entry is not in the runtime's list, so it is initialised by hand, after the group has
  // been added and before it is applied.
  alpha.Init(*go);
  // The float pair is left at its defaults, 0 to 1, so the progress is the alpha itself.
  alpha.Apply(0.25f);
  EXPECT_NEAR(group->alpha(), 0.25f, kTol);
  EXPECT_NEAR(image->color.r, 0.2f, kTol);
  EXPECT_NEAR(image->color.b, 0.6f, kTol);
  EXPECT_NEAR(renderer->sharedMaterial->color.a, 0.25f, kTol);
  EXPECT_NEAR(particles->startColor.a, 0.25f, kTol);
  EXPECT_NEAR(particles->startColor.b, 0.5f, kTol) << "alpha keeps the particles' colour";
}

TEST(TweenRuntime, AnEntryWhoseObjectIsGoneDoesNothing) {
  World world;
  GameObject* other = world.CreateObject("other");
  Vok_TweenRuntime* r = MakeRuntime(world, [&](Vok_TweenRuntime& rt) {
    Vok_Tween t = MoveX();
    // Sends the entry to another object. The runtime's own object must then stay at the origin,
    // both before and after the target is destroyed.
    t._isSelf = false;
    t._tweenObject = other;
    rt.tweens.push_back(t);
  });
  world.Step(kFrame);
  EXPECT_GT(other->transform().localPosition().x, 0.0f);
  EXPECT_EQ(r->transform().localPosition(), Vec3(0));
  world.Destroy(other);
  // The first frame played after the target was destroyed; it must neither crash nor stop the
  // pass.
  world.Step(kFrame);
  RunFrames(world, r, 60);  // the entry's object is gone: the runtime keeps playing and finishing
  EXPECT_FALSE(r->isPlaying());
  EXPECT_EQ(r->transform().localPosition(), Vec3(0));
}
