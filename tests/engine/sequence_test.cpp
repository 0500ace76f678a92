// Timed sequences, clocks and the time scale.
#include <gtest/gtest.h>

#include <functional>

#include "engine/log.h"
#include "engine/world.h"

using engine::GameObject;
using engine::Sequence;
using engine::World;

namespace {

constexpr double kFrame = 1.0 / 60.0;

/// Runs whichever sequence a test hands it and counts the steps it reached.
class Host : public engine::Component {
 public:
  std::vector<std::string> log;
  int updates = 0;

  // Takes a function that makes the wait, not the wait itself, so it is created inside the running
  // sequence when that point is reached. Both parameters are passed by value because the coroutine
  // keeps them across suspensions; references could outlive what they refer to.
  Sequence Waits(std::function<engine::detail::WaitAwaiter()> wait, std::string name) {
    log.push_back(name + ":begin");
    co_await wait();
    log.push_back(name + ":end");
  }
  Sequence Ticker(int ticks) {
    for (int i = 0; i < ticks; ++i) {
      log.push_back("tick" + std::to_string(i));
      co_await engine::NextFrame();
    }
  }
  Sequence Inner() {
    log.push_back("inner:begin");
    co_await engine::NextFrame();
    log.push_back("inner:end");
  }
  Sequence Outer() {
    log.push_back("outer:begin");
    // Starts Inner and suspends Outer until Inner has run to its end.
    co_await Inner();
    log.push_back("outer:after-inner");
  }
  Sequence StopsItself() {
    log.push_back("self:begin");
    co_await engine::NextFrame();
    // Stopping does not unwind the running body. It continues to the next co_await, which does not
    // come back, so the last entry is not reached.
    StopAllSequences();
    log.push_back("self:still-running-until-suspend");
    co_await engine::NextFrame();
    log.push_back("self:never");
  }
  Sequence Throws() {
    // Waiting first makes the exception surface while the world resumes the sequence, not inside
    // StartSequence.
    co_await engine::NextFrame();
    throw std::runtime_error("boom");
  }

 protected:
  void Update() override { ++updates; }
};

// The order of the members matters: world has to exist before go is created in it, and go before
// host is added to it.
struct SequenceTest : ::testing::Test {
  World world;
  GameObject* go = world.CreateObject("host");
  Host* host = go->AddComponent<Host>();

  // Steps first and looks afterwards, so the result counts from 1, and an entry already in the log
  // also gives 1. Returns -1 after maxFrames steps without it. The steps taken stay in the world's
  // clocks for later calls.
  int FramesUntil(const std::string& entry, int maxFrames) {
    for (int i = 1; i <= maxFrames; ++i) {
      world.Step(kFrame);
      if (std::find(host->log.begin(), host->log.end(), entry) != host->log.end()) return i;
    }
    return -1;
  }
};

}  // namespace

TEST_F(SequenceTest, RunsSynchronouslyToTheFirstWaitThenOncePerFrame) {
  host->StartSequence(host->Ticker(3));
  // No step has run yet: StartSequence itself carries the body to its first wait.
  EXPECT_EQ(host->log, (std::vector<std::string>{"tick0"}));
  world.Step(kFrame);
  EXPECT_EQ(host->log.back(), "tick1");
  world.Step(kFrame);
  world.Step(kFrame);
  // The third step lets the loop finish and the fourth finds nothing to resume, so the log stays
  // at three ticks.
  world.Step(kFrame);
  EXPECT_EQ(host->log.size(), 3u);
}

TEST_F(SequenceTest, GameSecondsHonourTheTimeScaleAndRealSecondsIgnoreIt) {
  host->StartSequence(host->Waits([] { return engine::WaitSeconds(1.0); }, "game"));
  host->StartSequence(host->Waits([] { return engine::WaitRealSeconds(1.0); }, "real"));
  world.SetTimeScale(0);
  // 60 frames of 1/60 s make the one real second, although game time stands still.
  EXPECT_EQ(FramesUntil("real:end", 100), 60);
  EXPECT_EQ(FramesUntil("game:end", 600), -1);  // frozen at time scale 0

  world.SetTimeScale(0.001f);
  // Eleven real seconds, 660 frames, have already passed, so the wait is measured from here. None
  // of the game second has been used up.
  const double realAtStart = world.time().realtime;
  // At scale 0.001 one game second takes 1000 real seconds, about 60000 frames; the limit leaves
  // room above that.
  ASSERT_GT(FramesUntil("game:end", 70000), 0);
  // The tolerance is three frames, for the rounding that builds up over so many steps.
  EXPECT_NEAR(world.time().realtime - realAtStart, 1000.0, 0.05);
}

TEST_F(SequenceTest, WaitUntilResumesOnTheFirstFrameTheConditionHolds) {
  bool ready = false;
  // The condition holds ready by reference, so the change made further down is seen at the next
  // poll.
  host->StartSequence(host->Waits([&] { return engine::WaitUntil([&] { return ready; }); }, "until"));
  world.Step(kFrame);
  world.Step(kFrame);
  EXPECT_EQ(host->log.back(), "until:begin");
  ready = true;
  world.Step(kFrame);
  EXPECT_EQ(host->log.back(), "until:end");
}

TEST_F(SequenceTest, AwaitingANestedSequenceResumesTheOuterOneWhenItEnds) {
  host->StartSequence(host->Outer());
  EXPECT_EQ(host->log, (std::vector<std::string>{"outer:begin", "inner:begin"}));
  world.Step(kFrame);
  // Inner's end and Outer's continuation fall in the same step; the hand-over costs no extra
  // frame.
  EXPECT_EQ(host->log, (std::vector<std::string>{"outer:begin", "inner:begin", "inner:end", "outer:after-inner"}));
}

TEST_F(SequenceTest, StoppingOneOrAllIsImmediate) {
  auto a = host->StartSequence(host->Ticker(10));
  host->StartSequence(host->Waits([] { return engine::WaitSeconds(0.1); }, "b"));
  // Stopped before any step, so only the tick from the start is logged. Sequence b belongs to the
  // same host and must run on.
  host->StopSequence(a);
  // Ten frames are about 0.167 s, enough for b's 0.1 s wait.
  for (int i = 0; i < 10; ++i) world.Step(kFrame);
  EXPECT_EQ(host->log, (std::vector<std::string>{"tick0", "b:begin", "b:end"}));

  host->log.clear();
  host->StartSequence(host->Ticker(10));
  host->StopAllSequences();
  world.Step(kFrame);
  EXPECT_EQ(host->log, (std::vector<std::string>{"tick0"}));
}

TEST_F(SequenceTest, ASequenceStoppingItselfEndsAtItsNextWait) {
  host->StartSequence(host->StopsItself());
  world.Step(kFrame);
  // The extra step would log "self:never" if the sequence were still alive.
  world.Step(kFrame);
  EXPECT_EQ(host->log, (std::vector<std::string>{"self:begin", "self:still-running-until-suspend"}));
}

TEST_F(SequenceTest, DeactivationStopsSequencesButDisablingTheComponentDoesNot) {
  host->StartSequence(host->Ticker(100));
  host->SetEnabled(false);
  world.Step(kFrame);
  world.Step(kFrame);
  // tick0 from the start plus one tick for each of the two steps, although Update was not called
  // at all.
  EXPECT_EQ(host->log.size(), 3u);
  EXPECT_EQ(host->updates, 0);

  // Switched off and on with no step between: the stop takes effect at once, and reactivating does
  // not bring the sequence back.
  go->SetActive(false);
  go->SetActive(true);
  world.Step(kFrame);
  EXPECT_EQ(host->log.size(), 3u);
  // An inactive object cannot start one either.
  go->SetActive(false);
  EXPECT_FALSE(host->StartSequence(host->Ticker(1)));
}

TEST_F(SequenceTest, DestroyingTheOwnerStopsItsSequences) {
  host->StartSequence(host->Ticker(100));
  // Watches the component without keeping it alive, so its destruction can be observed.
  engine::Ref<Host> ref = host;
  world.Destroy(go);
  world.Step(kFrame);
  EXPECT_FALSE(ref);
  world.Step(kFrame);  // must not resume into a destroyed component
}

TEST_F(SequenceTest, AFailingSequenceIsLoggedAndDropped) {
  engine::Log::SetEcho(false);
  host->StartSequence(host->Throws());
  world.Step(kFrame);
  // The first step throws inside the sequence without the exception leaving Step; this one shows
  // that the world carries on afterwards.
  world.Step(kFrame);
  EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Error, "boom"));
  engine::Log::SetEcho(true);
}

TEST(Clocks, RealFrameTimeIsCappedAndScaledIntoGameTime) {
  World world;
  world.SetTimeScale(0.5f);
  // 1.0 s is cut to 1/3 s, then scaled by 0.5 to 1/6 s of game time. The real-time clock also
  // advances by the capped 1/3 s, not the full second.
  world.Step(1.0);  // a long hitch counts as a third of a second
  EXPECT_FLOAT_EQ(world.time().unscaledDeltaTime, 1.0f / 3.0f);
  EXPECT_FLOAT_EQ(world.time().deltaTime, 1.0f / 6.0f);
  EXPECT_NEAR(world.time().time, 1.0 / 6.0, 1e-7);
  EXPECT_NEAR(world.time().realtime, 1.0 / 3.0, 1e-7);
  // A negative scale becomes 0, so game time can stand still but not run backwards.
  world.SetTimeScale(-1);
  EXPECT_EQ(world.timeScale(), 0.0f);
  EXPECT_EQ(world.time().frameCount, 1u);
}
