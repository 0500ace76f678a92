// The animation controller and the clip player.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/animation.h"
#include "engine/log.h"
#include "engine/world.h"

using engine::AnimationClip;
using engine::Animator;
using engine::ClipPlayer;
using engine::GameObject;
using engine::Vec3;
using engine::World;
using engine::ClipWrap;

namespace {

// Float time adds up in steps of 0.1, so times are compared with this slack; checks on wrapped or
// eased values use a wider one.
constexpr float kTol = 1e-5f;

// One call of a state's pose function. The time is the one the pose receives, already wrapped or
// clamped to the state's length, so it can differ from the animator's stateTime(), which keeps
// growing.
struct PoseCall {
  std::string state;
  float time;
  float normalized;
};

/// A weapon with a child "Gun" that the states pose, and a log of every pose call.
class AnimatorTest : public ::testing::Test {
 protected:
  // Some tests provoke warnings on purpose, so echoing is switched off here. The switch is static,
  // not per fixture, which is why TearDown has to turn it back on for the tests that follow.
  void SetUp() override {
    engine::Log::SetEcho(false);
    weapon = world.CreateObject("Weapon");
    gun = world.CreateObject("Gun", &weapon->transform());
    animator = weapon->AddComponent<Animator>();
  }
  void TearDown() override { engine::Log::SetEcho(true); }

  /// A state that logs its calls and raises the gun by its normalized time.
  void AddState(const std::string& name, float length, bool loop = false) {
    // The first state added is the one the animator starts in, so the order of AddState calls
    // matters in every test. The pose looks the child up by the name "Gun", which SetUp must
    // therefore have created under the weapon.
    animator->AddState(
        name, length,
        [this, name](GameObject& target, float t, float n) {
          poses.push_back({name, t, n});
          target.transform().Find("Gun")->SetLocalPosition(Vec3(0, n, 0));
        },
        loop);
  }
  // Triggers, bools and Play calls made between steps are seen by the next step, so tests count
  // steps to say exactly when a transition happens.
  void Steps(int count, double dt = 0.1) {
    for (int i = 0; i < count; ++i) world.Step(dt);
  }

  World world;
  // These objects come from the world and the fixture never deletes them; they are valid only as
  // long as the world is.
  GameObject* weapon = nullptr;
  GameObject* gun = nullptr;
  Animator* animator = nullptr;
  std::vector<PoseCall> poses;
};

}  // namespace

TEST_F(AnimatorTest, TriggerFiresItsTransitionOnceAndIsConsumed) {
  AddState("Aim", 1, true);
  AddState("Recoil", 0.2f);
  animator->AddTrigger("Shoot");
  animator->AddTransition("Aim", "Recoil").WhenTrigger("Shoot");
  // Exit time is counted in lengths of the state, not in seconds: 1 means one full pass, which for
  // Recoil is 0.2 s or two steps after it was entered.
  animator->AddTransition("Recoil", "Aim").AfterExitTime(1);
  Steps(2);
  EXPECT_EQ(animator->CurrentState(), "Aim");

  animator->SetTrigger("Shoot");
  world.Step(0.1);
  EXPECT_EQ(animator->CurrentState(), "Recoil");
  EXPECT_FALSE(animator->IsTriggerSet("Shoot"));
  EXPECT_EQ(poses.back().state, "Recoil");  // the new state is posed in the frame it is entered
  EXPECT_NEAR(poses.back().time, 0.0f, kTol);

  // The entering step left the time at 0, so this one brings it to 0.1 s of 0.2 s, normalized 0.5,
  // which the pose writes into the gun's height.
  world.Step(0.1);
  EXPECT_NEAR(gun->transform().localPosition().y, 0.5f, kTol);  // half way through the recoil
  world.Step(0.1);
  EXPECT_EQ(animator->CurrentState(), "Aim");  // the recoil ran its length: back to aiming, not again
  Steps(3);
  EXPECT_EQ(animator->CurrentState(), "Aim");
}

TEST_F(AnimatorTest, AnUnusedTriggerWaitsUntilATransitionUsesIt) {
  AddState("Lowered", 1);
  AddState("Raised", 1);
  AddState("Recoil", 1);
  animator->AddBool("Aim");
  animator->AddTrigger("Shoot");
  animator->AddTransition("Lowered", "Raised").WhenBool("Aim");
  animator->AddTransition("Raised", "Recoil").WhenTrigger("Shoot");

  // A trigger stays set until a transition consumes it. Three steps pass without a match, and it
  // must still be there when Raised is reached.
  animator->SetTrigger("Shoot");  // nothing leaves "Lowered" on it
  Steps(3);
  EXPECT_EQ(animator->CurrentState(), "Lowered");
  EXPECT_TRUE(animator->IsTriggerSet("Shoot"));
  animator->SetBool("Aim", true);
  Steps(2);  // one transition per step: raised, then the waiting trigger fires
  EXPECT_EQ(animator->CurrentState(), "Recoil");
  EXPECT_FALSE(animator->IsTriggerSet("Shoot"));

  // The transition has already consumed the trigger, so this covers resetting one that is clear.
  animator->ResetTrigger("Shoot");
  EXPECT_FALSE(animator->IsTriggerSet("Shoot"));
}

TEST_F(AnimatorTest, BoolIntAndFloatConditionsPickTheState) {
  AddState("Idle", 1);
  AddState("Aim", 1);
  AddState("Reload", 1);
  animator->AddBool("Aim");
  animator->AddInt("Ammo", 5);
  animator->AddFloat("Zoom", 0);
  // Conditions chained on one transition must all hold: Aim alone keeps Idle, and only Zoom rising
  // above 0.5 as well lets it through.
  animator->AddTransition("Idle", "Aim").WhenBool("Aim").WhenFloatAbove("Zoom", 0.5f);
  animator->AddTransition("Aim", "Idle").WhenBool("Aim", false);
  animator->AddTransition("Idle", "Reload").WhenInt("Ammo", engine::IntTest::Equals, 0);
  animator->AddTransition("Reload", "Idle").WhenInt("Ammo", engine::IntTest::Greater, 0);

  struct Case {
    const char* what;
    std::function<void()> set;
    const char* state;
  };
  // The rows share one animator and build on each other, so their order matters. Lowering sets Aim
  // to false while Ammo is already 0: that step goes from Aim to Idle only, as one step takes one
  // transition, and the next row changes nothing yet reaches Reload.
  const Case cases[] = {
      {"aim alone is not enough", [&] { animator->SetBool("Aim", true); }, "Idle"},
      {"aim with zoom", [&] { animator->SetFloat("Zoom", 0.75f); }, "Aim"},
      {"empty magazine while aiming: no transition from Aim", [&] { animator->SetInteger("Ammo", 0); }, "Aim"},
      {"lowering", [&] { animator->SetBool("Aim", false); }, "Idle"},
      {"then the empty magazine reloads", [] {}, "Reload"},
      {"refilled", [&] { animator->SetInteger("Ammo", 5); }, "Idle"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.set();
    world.Step(0.1);
    EXPECT_EQ(animator->CurrentState(), c.state);
  }
}

TEST(Animator, SpeedScalesStateTime) {
  struct Case {
    float speed;
    float timeScale;
    bool unscaled;
    // Expected as 5 * 0.1 * speed * time scale, with the time scale left out when unscaled. For
    // example, speed 0.125 gives 0.0625, and speed 0.5 at time scale 0 gives 0.25 when unscaled. A
    // negative speed holds the state at 0 instead of running it backwards.
    float stateTime;  // after 5 frames of 0.1 s
  };
  const Case cases[] = {
      {1, 1, false, 0.5f}, {0.125f, 1, false, 0.0625f}, {2, 1, false, 1.0f}, {0, 1, false, 0},
      {-1, 1, false, 0},   {1, 0.5f, false, 0.25f},     {1, 0, false, 0},    {0.5f, 0, true, 0.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "speed " << c.speed << ", time scale " << c.timeScale << ", unscaled "
                                    << c.unscaled);
    // A new world for each case, so neither state time nor time scale carries over.
    World w;
    auto* a = w.CreateObject("Weapon")->AddComponent<Animator>();
    std::vector<float> seen;
    a->AddState("Aim", 10, [&](GameObject&, float t, float) { seen.push_back(t); });
    a->speed = c.speed;
    a->unscaledTime = c.unscaled;
    w.SetTimeScale(c.timeScale);
    for (int i = 0; i < 5; ++i) w.Step(0.1);
    EXPECT_NEAR(a->stateTime(), c.stateTime, kTol);
    // The pose runs on every step, even when speed or time scale keeps the time at 0. Asserted
    // first because back() needs a non-empty list.
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_NEAR(seen.back(), c.stateTime, kTol);
  }
}

TEST_F(AnimatorTest, PosesSeeWrappedOrClampedTime) {
  AddState("Sway", 0.4f, true);
  AddState("Raise", 0.4f);
  // The pose sees 0.6 - 0.4 = 0.2 s, which is 0.5 of the length, while normalizedTime() stays
  // unwrapped at 0.6 / 0.4 = 1.5.
  Steps(6);  // 0.6 s into the 0.4 s loop
  EXPECT_NEAR(poses.back().time, 0.2f, 1e-4f);
  EXPECT_NEAR(poses.back().normalized, 0.5f, 1e-4f);
  EXPECT_NEAR(animator->normalizedTime(), 1.5f, 1e-4f);  // passes are counted

  // Play starts Raise from 0, so six steps reach 0.6 s, past its 0.4 s. Without looping the pose
  // is held at 0.4 s and normalized 1, and it is still called on those later steps.
  animator->Play("Raise");
  Steps(6);
  EXPECT_NEAR(poses.back().time, 0.4f, kTol);  // held at the end
  EXPECT_NEAR(poses.back().normalized, 1.0f, kTol);
  EXPECT_NEAR(gun->transform().localPosition().y, 1.0f, kTol);
}

TEST_F(AnimatorTest, PlayJumpsToAStateAtItsStart) {
  AddState("Idle", 1);
  AddState("Reload", 2);
  Steps(3);
  // Play switches at once, without waiting for a step. The next step then already advances the
  // time to 0.1, unlike a transition, whose entering step poses the new state at 0.
  animator->Play("Reload");
  EXPECT_EQ(animator->CurrentState(), "Reload");
  EXPECT_NEAR(animator->stateTime(), 0.0f, kTol);
  world.Step(0.1);
  EXPECT_NEAR(poses.back().time, 0.1f, kTol);

  animator->Play("Reload");  // the current state starts over
  world.Step(0.1);
  EXPECT_NEAR(animator->stateTime(), 0.1f, kTol);

  // An unknown name logs a warning and leaves the current state as it was.
  animator->Play("Dance");
  EXPECT_EQ(animator->CurrentState(), "Reload");
  EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Warning, "no state 'Dance'"));
}

TEST_F(AnimatorTest, AnyStateTransitionsComeFirstAndDoNotReenterTheirTarget) {
  AddState("Idle", 1);
  AddState("Aim", 1);
  AddState("Lowered", 1);
  animator->AddBool("Aim");
  animator->AddBool("End");
  animator->AddTransition("Idle", "Aim").WhenBool("Aim");
  animator->AddAnyStateTransition("Lowered").WhenBool("End");
  animator->SetBool("Aim", true);
  animator->SetBool("End", true);
  // Both transitions are possible in this step. Idle -> Aim was added first, so the result shows
  // that any-state transitions are tried ahead of the state's own, whatever the order of adding.
  world.Step(0.1);
  EXPECT_EQ(animator->CurrentState(), "Lowered");  // the any-state transition wins over Idle -> Aim
  Steps(3);
  EXPECT_NEAR(animator->stateTime(), 0.3f, kTol);  // still true, but it does not restart the state

  // The earlier transition stays in place and still ignores its own target. Only the one with
  // AllowSelf can restart Lowered, which takes the time from 0.3 back to 0.
  animator->AddAnyStateTransition("Lowered").WhenBool("End").AllowSelf();
  world.Step(0.1);
  EXPECT_NEAR(animator->stateTime(), 0.0f, kTol);
}

TEST_F(AnimatorTest, CustomConditionsAndUndeclaredParameters) {
  AddState("Idle", 1);
  AddState("Aim", 1);
  bool ready = false;
  // The condition captures ready by reference and is asked again on each step. After three steps
  // the state time is 0.3, above 0.15, so only the flag still holds the transition back.
  animator->AddTransition("Idle", "Aim", [&](const Animator& a) { return ready && a.stateTime() > 0.15f; });
  animator->SetBool("Aimm", true);  // a typo is reported, not created
  EXPECT_FALSE(animator->HasParameter("Aimm"));
  EXPECT_FALSE(animator->GetBool("Aimm"));
  EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Warning, "no bool parameter 'Aimm'"));

  Steps(3);
  EXPECT_EQ(animator->CurrentState(), "Idle");
  ready = true;
  world.Step(0.1);
  EXPECT_EQ(animator->CurrentState(), "Aim");
}

TEST_F(AnimatorTest, ReenablingReturnsToTheDefaultStateAndKeepsParameters) {
  AddState("Idle", 1);
  AddState("Aim", 1);
  animator->AddBool("Aim", true);
  animator->AddTransition("Idle", "Aim").WhenBool("Aim");
  world.Step(0.1);
  EXPECT_EQ(animator->CurrentState(), "Aim");
  weapon->SetActive(false);
  EXPECT_EQ(animator->CurrentState(), "Aim");  // no step while inactive
  // Activation itself puts the animator back in its default state, before any step. Aim is still
  // true as a parameter, so the next step leaves Idle again.
  weapon->SetActive(true);
  EXPECT_EQ(animator->CurrentState(), "Idle");
  EXPECT_TRUE(animator->GetBool("Aim"));
  world.Step(0.1);
  EXPECT_EQ(animator->CurrentState(), "Aim");

  // Disabling and enabling just the component resets the state the same way, now to the new
  // default.
  animator->SetDefaultState("Aim");
  animator->SetEnabled(false);
  animator->SetEnabled(true);
  EXPECT_EQ(animator->CurrentState(), "Aim");
}

namespace {

/// An object with a clip player and a log of sampled times per clip.
class ClipPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetEcho(false);
    target = world.CreateObject("Status");
    player = target->AddComponent<ClipPlayer>();
  }
  void TearDown() override { engine::Log::SetEcho(true); }

  // Builds a clip that moves nothing and only records when it was sampled, so tests can check both
  // the times and the number of samples.
  AnimationClip Logged(std::string name, float length, ClipWrap wrap) {
    return {name, length, wrap, [this, name](GameObject&, float t) { samples.push_back({name, t}); }};
  }
  void Steps(int count, double dt = 0.1) {
    for (int i = 0; i < count; ++i) world.Step(dt);
  }

  World world;
  GameObject* target = nullptr;
  ClipPlayer* player = nullptr;
  std::vector<std::pair<std::string, float>> samples;
};

}  // namespace

TEST_F(ClipPlayerTest, OnceEndsOnItsLastPoseAndLoopWraps) {
  struct Case {
    ClipWrap wrap;
    int frames;
    bool playing;
    float lastSample;
    size_t sampleCount;
  };
  const Case cases[] = {
      {ClipWrap::Once, 4, true, 0.4f, 4},  {ClipWrap::Once, 5, false, 0.5f, 5},
      {ClipWrap::Once, 9, false, 0.5f, 5},  // no samples after the end
      {ClipWrap::Loop, 5, true, 0.0f, 5},  {ClipWrap::Loop, 7, true, 0.2f, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.wrap == ClipWrap::Once ? "once" : "loop") << ", " << c.frames << " frames");
    // The log and the player are shared by all cases, so old samples must go before they are
    // counted.
    samples.clear();
    // Adding a clip under a name already in use replaces the old one; the loop cases rely on this,
    // since they reuse "Pulse" with another wrap mode. A looping clip that reaches 0.5 s is
    // sampled at 0, while a Once clip is sampled at 0.5 and stops.
    player->AddClip(Logged("Pulse", 0.5f, c.wrap));
    ASSERT_TRUE(player->Play("Pulse"));
    Steps(c.frames);
    EXPECT_EQ(player->IsPlaying("Pulse"), c.playing);
    EXPECT_EQ(player->IsPlaying(), c.playing);
    ASSERT_EQ(samples.size(), c.sampleCount);
    EXPECT_NEAR(samples.back().second, c.lastSample, 1e-4f);
  }
}

TEST_F(ClipPlayerTest, StopKeepsThePoseAndPlayRestartsOrSwitches) {
  player->AddClip(engine::clips::Slide("Slide", Vec3(0, -100, 0), Vec3(0, 0, 0), 1));
  player->AddClip(Logged("Pop", 1, ClipWrap::Once));
  player->Play("Slide");
  Steps(5);
  const Vec3 half = target->transform().localPosition();
  EXPECT_NEAR(half.y, -50.0f, 1e-3f);
  player->Stop();
  EXPECT_FALSE(player->IsPlaying());
  Steps(3);
  // Exact equality is intended: after Stop nothing may write the position any more.
  EXPECT_EQ(target->transform().localPosition(), half);

  player->Play("Slide");  // from its start again
  world.Step(0.1);
  EXPECT_NEAR(player->time(), 0.1f, kTol);
  player->Play("Pop");  // one clip at a time
  EXPECT_FALSE(player->IsPlaying("Slide"));
  EXPECT_EQ(player->playingClip(), "Pop");
  player->Stop("Slide");  // not the one playing: no effect
  EXPECT_TRUE(player->IsPlaying("Pop"));
  // A failed Play returns false and does not interrupt the clip that is running.
  EXPECT_FALSE(player->Play("Missing"));
  EXPECT_TRUE(player->IsPlaying("Pop"));
}

TEST_F(ClipPlayerTest, DefaultClipPlaysAutomaticallyOnEnable) {
  GameObject* counter = world.CreateObject("Counter");
  ClipPlayer* p = nullptr;
  {
    // Enabling is what starts the default clip, so the clips and defaultClip are set inside this
    // scope. Once it closes, Shrink is playing without a Play call or a step.
    engine::BuildScope build(world);
    p = counter->AddComponent<ClipPlayer>();
    p->AddClip(Logged("Grow", 1, ClipWrap::Once));
    p->AddClip(Logged("Shrink", 1, ClipWrap::Once));
    p->defaultClip = "Shrink";
  }
  EXPECT_TRUE(p->IsPlaying("Shrink"));
  // Stopped first, so that playing again can only come from the reactivation.
  p->Stop();
  counter->SetActive(false);
  counter->SetActive(true);
  EXPECT_TRUE(p->IsPlaying("Shrink"));

  p->playAutomatically = false;
  p->Stop();
  p->SetEnabled(false);
  p->SetEnabled(true);
  EXPECT_FALSE(p->IsPlaying());
  p->defaultClip.clear();  // the first clip added
  EXPECT_TRUE(p->Play());
  EXPECT_EQ(p->playingClip(), "Grow");
}

TEST_F(ClipPlayerTest, UnscaledClipsRunWhileTheGameIsPaused) {
  player->AddClip(Logged("Pop", 1, ClipWrap::Once));
  player->unscaledTime = true;
  player->speed = 2;
  world.SetTimeScale(0);
  player->Play("Pop");
  // Time scale 0 is ignored: 3 * 0.1 * speed 2 = 0.6. Back on scaled time the clip stands still at
  // 0.6, though it was not stopped.
  Steps(3);
  EXPECT_NEAR(player->time(), 0.6f, kTol);
  player->unscaledTime = false;
  Steps(3);
  EXPECT_NEAR(player->time(), 0.6f, kTol);
}

TEST(ClipPlayerBuilders, PulsePopAndSlideFollowTheirCurves) {
  World world;
  GameObject* go = world.CreateObject("Widget");
  struct Case {
    const char* what;
    AnimationClip clip;
    float t;
    Vec3 scale;
    Vec3 position;
  };
  const Vec3 one(1);
  // Pulse peaks half way at base * (1 + amount): base (2, 1, 1) with 0.5 gives (3, 1.5, 1.5). Pop
  // goes from its start scale through 1 + overshoot, reached here at 0.24 of 0.4 s, and back to
  // the base. Slide eases by 3u² - 2u³: at 0.5 of 2 s, u is 0.25 and the factor 0.15625, so x is
  // -300 + 62.5 = -237.5.
  const Case cases[] = {
      {"pulse start", engine::clips::Pulse("p", 0.2f, 0.5f), 0, one, Vec3(0)},
      {"pulse peak", engine::clips::Pulse("p", 0.2f, 0.5f), 0.25f, Vec3(1.2f), Vec3(0)},
      {"pulse end", engine::clips::Pulse("p", 0.2f, 0.5f), 0.5f, one, Vec3(0)},
      {"pulse around a base", engine::clips::Pulse("p", 0.5f, 1, ClipWrap::Loop, Vec3(2, 1, 1)), 0.5f,
       Vec3(3, 1.5f, 1.5f), Vec3(0)},
      {"pop start", engine::clips::Pop("o", 0.5f, 0.25f, 0.4f), 0, Vec3(0.5f), Vec3(0)},
      {"pop overshoot", engine::clips::Pop("o", 0.5f, 0.25f, 0.4f), 0.24f, Vec3(1.25f), Vec3(0)},
      {"pop settles", engine::clips::Pop("o", 0.5f, 0.25f, 0.4f), 0.4f, one, Vec3(0)},
      {"slide start", engine::clips::Slide("s", Vec3(-300, 0, 0), Vec3(100, 50, 0), 2), 0, one, Vec3(-300, 0, 0)},
      {"slide middle", engine::clips::Slide("s", Vec3(-300, 0, 0), Vec3(100, 50, 0), 2), 1, one, Vec3(-100, 25, 0)},
      {"slide eased", engine::clips::Slide("s", Vec3(-300, 0, 0), Vec3(100, 50, 0), 2), 0.5f, one,
       Vec3(-300 + 400 * 0.15625f, 50 * 0.15625f, 0)},
      {"slide end", engine::clips::Slide("s", Vec3(-300, 0, 0), Vec3(100, 50, 0), 2), 2, one, Vec3(100, 50, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Reset before each case, because a slide leaves the scale alone and pulse and pop leave the
    // position alone; leftovers from the previous row would fail the check.
    go->transform().SetLocalScale(one);
    go->transform().SetLocalPosition(Vec3(0));
    // Sampled directly, without a player, so each curve is checked at an exact time.
    c.clip.sample(*go, c.t);
    const Vec3 s = go->transform().localScale();
    const Vec3 p = go->transform().localPosition();
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(s[i], c.scale[i], 1e-4f);
      EXPECT_NEAR(p[i], c.position[i], 1e-3f);
    }
  }
  EXPECT_NEAR(engine::clips::Pop("o", 0, 0.1f, 0.3f).length, 0.3f, kTol);
}

TEST_F(ClipPlayerTest, APopPlayedThroughEndsAtTheBaseScale) {
  player->AddClip(engine::clips::Pop("Pop", 0, 0.3f, 0.35f, Vec3(2)));
  player->Play("Pop");
  float largest = 0;
  // Six steps reach 0.3 s of 0.35 s, so the clip is still running. The peak would be 2 * 1.3 =
  // 2.6, but steps of 0.05 s may pass it by, so the test only asks for more than the base scale.
  for (int i = 0; i < 6; ++i) {
    world.Step(0.05);
    largest = std::max(largest, target->transform().localScale().x);
  }
  EXPECT_TRUE(player->IsPlaying());
  EXPECT_GT(largest, 2.0f);  // it overshot on the way
  // Seven steps add up to 0.35 s only up to rounding; the eighth makes sure the end is passed. The
  // last sample must land on the base scale, not on a value just short of it.
  world.Step(0.05);
  world.Step(0.05);
  EXPECT_FALSE(player->IsPlaying());
  EXPECT_NEAR(target->transform().localScale().x, 2.0f, kTol);
}
