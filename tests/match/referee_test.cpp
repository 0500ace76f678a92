// The referee: clock and warnings, the end sequence and finish window, score bands, submission,
// and the window pause.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "match_fixture.h"

namespace {

using match_test::MatchScene;
using match_test::SceneOptions;

// Sets the time left directly and refreshes the display without stepping, so no time passes in
// between. 61.3 s counts as 62 and shows 01:02; 0.4 s still shows 00:01, so 00:00 appears only
// when nothing is left.
TEST(ClockTest, ClockTextRoundsUpToWholeSeconds) {
  MatchScene scene;
  scene.Start();
  struct Case {
    float left;
    const char* shown;
  };
  // -3 has to stay last: the check after the loop reads the timer which that case leaves behind.
  for (const Case& c :
       {Case{120, "02:00"}, Case{61.3f, "01:02"}, Case{0.4f, "00:01"}, Case{59.01f, "01:00"}, Case{-3, "00:00"}}) {
    scene.referee->GameTimer = c.left;
    scene.referee->UpdateUI();
    EXPECT_EQ(scene.timerText->text, c.shown) << c.left;
  }
  EXPECT_EQ(scene.referee->GameTimer, 0.0f);  // a negative time left is put back to 0
}

// Runs a default match of 120 s to its end and watches the display after each frame.
TEST(ClockTest, FullMatchClockWarnsOnceAtThirtyAndTenAndNeverGoesNegative) {
  MatchScene scene;
  scene.Start();
  EXPECT_EQ(scene.timerText->text, "02:00");
  EXPECT_EQ(scene.statusText->text, "Let's Start!");
  EXPECT_EQ(scene.scoreText->text, "0");
  int thirty = 0, ten = 0, other = 0;
  bool sawZero = false, pulsedAtSixty = false;
  engine::ClipPlayer* pulse = scene.timerText->gameObject().GetComponent<engine::ClipPlayer>();
  // The status text serves as a mailbox: it is emptied here and after each warning, so a warning
  // written a second time would be counted again.
  scene.statusText->text.clear();
  // The limit of 130 s leaves room for the end sequence after the 120 s, and stops the loop if the
  // match never ends.
  for (int frame = 0; frame < 130 * 60 && !scene.referee->GameEnded(); ++frame) {
    // Taken before the step, to show that the clock turns red in the very frame of the ten-second
    // warning and not earlier.
    const bool wasRed = scene.timerText->color == Magistrate::kWarningColor;
    scene.Step();
    const std::string& clock = scene.timerText->text;
    ASSERT_EQ(clock.find('-'), std::string::npos);
    // A play time of exactly 0 means the pulse was started in this frame, not left over from an
    // earlier one.
    if (clock == "01:00" && pulse->IsPlaying("Pulse") && pulse->time() == 0.0f) pulsedAtSixty = true;
    if (scene.statusText->text == "30 seconds left!") {
      ++thirty;
      EXPECT_EQ(clock, "00:30");
      scene.statusText->text.clear();
    } else if (scene.statusText->text == "10 seconds left!") {
      ++ten;
      EXPECT_EQ(clock, "00:10");
      EXPECT_FALSE(wasRed);
      EXPECT_EQ(scene.timerText->color, Magistrate::kWarningColor);
      // "Time is up!" is neither counted nor cleared, so it is still there for the check after the
      // loop.
      scene.statusText->text.clear();
    } else if (!scene.statusText->text.empty() && scene.statusText->text != "Time is up!") {
      ++other;
    }
    // The flag limits this to the first frame at zero; a frame later the status may already have
    // changed.
    if (scene.referee->GameTimer <= 0 && !sawZero) {
      sawZero = true;
      EXPECT_EQ(clock, "00:00");
      EXPECT_EQ(scene.game->gameStatus(), GameController::GameStatus::Gaming);  // time-up is the next frame
    }
  }
  EXPECT_EQ(thirty, 1);
  EXPECT_EQ(ten, 1);
  EXPECT_EQ(other, 0);  // seconds 9 to 1 only pulse the clock
  EXPECT_TRUE(sawZero);
  EXPECT_TRUE(pulsedAtSixty);
  EXPECT_EQ(scene.Plays("TimeTen"), 1);
  EXPECT_EQ(scene.Plays("TimeOut"), 1);
  EXPECT_EQ(scene.game->gameStatus(), GameController::GameStatus::LevelLose);
  EXPECT_EQ(scene.statusText->text, "Time is up!");
  EXPECT_TRUE(scene.referee->GameEnded());
}

// Three shots are fired within a few frames of a three-second match, and the clock then ends it
// with two shots unused. A fired miss and a shot never fired must look alike: 0 in FireInfo, a red
// MISS on the finish window.
TEST(EndTest, TimeUpShowsMissForShotsThatScoredNothingOrNeverFired) {
  SceneOptions options;
  options.startTime = 3;
  MatchScene scene(options);
  scene.Start();
  // Ring 10 is worth 1000 with no aim left, and aim 0.5 adds 300. The ring 9 shot below has aim 0
  // and stays at 900.
  scene.FireAndLand(10, 0.5f);  // 1300
  scene.Step();
  scene.FireAndLand(0, 0.9f, true);  // a miss
  scene.Step();
  scene.FireAndLand(9, 0.0f);  // 900
  ASSERT_TRUE(scene.world.FindObjectOfType<Magistrate>());
  for (int i = 0; i < 8 * 60 && !scene.referee->GameEnded(); ++i) scene.Step();
  ASSERT_TRUE(scene.referee->GameEnded());
  EXPECT_EQ(scene.statusText->text, "Time is up!");
  const char* expected[] = {"1300", "MISS", "900", "MISS", "MISS"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(scene.lines[static_cast<size_t>(i)]->text, expected[i]) << i;
    const bool red = scene.lines[static_cast<size_t>(i)]->color == Magistrate::kMissColor;
    EXPECT_EQ(red, std::string(expected[i]) == "MISS") << i;
  }
  EXPECT_EQ(scene.referee->FireInfo, (std::vector<int>{1300, 0, 900, 0, 0}));
  EXPECT_TRUE(scene.finishWindow->activeSelf());
  // The total starts from 0 when the window opens and counts up; two seconds later it has reached
  // 1300 + 900 = 2200.
  EXPECT_EQ(scene.counter->TargetText->text, "0");
  scene.Step(120);
  EXPECT_EQ(scene.counter->TargetText->text, "2200");
  for (auto* env : scene.environments) EXPECT_FALSE(env->activeSelf());
  EXPECT_EQ(scene.client.CallCount("WriteProgression"), 0u);  // no progression record in this scene
}

// Calls EndGame() directly instead of waiting for the clock, so the state right after the call can
// be checked before a frame has run.
TEST(EndTest, EndSequenceRunsOnceAndLocksTheDisplay) {
  MatchScene scene;
  scene.Start();
  scene.referee->EndGame("Time is up!");
  EXPECT_FALSE(scene.referee->GameStarted());
  // UI input is off while the end sequence runs and comes back with its end, as checked below.
  EXPECT_FALSE(scene.referee->UIRaycaster->enabled());
  ASSERT_NE(scene.shooter->gunController(), nullptr);
  EXPECT_TRUE(scene.shooter->gunController()->ControllingAnimator->GetBool("End"));
  // Had this second call been accepted, its text would replace "Time is up!" in the check that
  // follows.
  scene.referee->EndGame("Nice Game!");  // ignored
  // One frame more than a second, so rounding in the summed frame times cannot leave a one-second
  // wait unfinished.
  scene.Step(61);
  EXPECT_EQ(scene.statusText->text, "Time is up!");
  scene.Step(61);
  EXPECT_TRUE(scene.referee->GameEnded());
  EXPECT_TRUE(scene.referee->UIRaycaster->enabled());
  // windows no longer open
  scene.referee->OpenSettings(true);
  EXPECT_FALSE(scene.settingsWindow->activeSelf());
  // and the ended referee no longer runs the clock
  const float left = scene.referee->GameTimer;
  scene.Step(30);
  EXPECT_EQ(scene.referee->GameTimer, left);
}

// The limits are inclusive and add up: 4999 sets no key, 5000 sets the first, and 7000 sets the
// 5k, 6k and 7k keys together.
TEST(EndTest, ScoreBands) {
  struct Case {
    int score;
    int bands;  // how many of the five keys are set
  };
  const char* keys[] = {"Score_5k_Target", "Score_6k_Target", "Score_7k_Target", "Score_8k_Target", "Score_9k_Target"};
  for (const Case& c : {Case{4999, 0}, Case{5000, 1}, Case{6999, 2}, Case{7000, 3}, Case{8999, 4}, Case{9000, 5}}) {
    SCOPED_TRACE(c.score);
    // Each case gets a new scene, because the keys are kept in the world's store and would
    // otherwise carry over into the next case.
    MatchScene scene;
    scene.Start();
    // Written straight into the match record; LevelComplete() is what brings it into the referee's
    // Score().
    scene.record().gameScore = c.score;
    scene.referee->LevelComplete();
    EXPECT_EQ(scene.referee->Score(), c.score);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(scene.Saved(keys[i]), i < c.bands ? 1 : 0) << keys[i];
  }
}

TEST(SubmitTest, SubmitReportsOnceThenLeavesForTheEmptyRoom) {
  MatchScene scene;
  bool emptyRoom = false;
  // Stands in for the real room; its builder just notes that the scene was loaded.
  scene.world.RegisterScene("EmptyRoom", [&emptyRoom](engine::World&) { emptyRoom = true; });
  scene.Start();
  scene.record().gameScore = 4321;
  scene.referee->LevelComplete();
  scene.referee->Submit();
  scene.referee->Submit();
  EXPECT_EQ(scene.client.CallCount("ReportFinalScore 4321"), 1u);
  // Counting by name alone also catches a second report that carries a different score.
  EXPECT_EQ(scene.client.CallCount("ReportFinalScore"), 1u);
  EXPECT_TRUE(scene.referee->Submitted);
  EXPECT_EQ(scene.sound->MusicSource->clip, scene.referee->LoadTheme);
  // Leaving is delayed: after 240 frames (4 s) the match scene is still there, and after 302
  // frames, just over 5 s, it has been left.
  scene.Step(4 * 60);
  EXPECT_FALSE(emptyRoom);
  scene.Step(62);
  EXPECT_TRUE(emptyRoom);
}

// The scripted client holds each submission until the test answers it, so the test decides in
// which frame a failure arrives.
TEST(SubmitTest, FailedSubmissionsRetryOnTheNextFrameUntilOneSucceeds) {
  MatchScene scene;
  scene.Start();
  scene.record().gameScore = 777;
  // A frame passes between writing the score and submitting it, so a referee that takes the score
  // over in its update already has it.
  scene.Step();
  scene.referee->SubmitScore("");
  for (int i = 0; i < 1000; ++i) {
    ASSERT_EQ(scene.client.submits.size(), 1u);  // one pending request: retried, never nested
    ASSERT_TRUE(scene.client.FailSubmit());
    // The failure has been delivered but no frame has run, so the retry must not have been made
    // yet. The step below makes it, and the next pass finds exactly one request again.
    ASSERT_TRUE(scene.client.submits.empty()) << "retried inside the failure notification";
    scene.Step();
    ASSERT_FALSE(scene.referee->Submitted);
  }
  ASSERT_TRUE(scene.client.SucceedSubmit());
  EXPECT_TRUE(scene.referee->Submitted);
  scene.Step(2);
  EXPECT_TRUE(scene.client.submits.empty());
  // 1000 failed attempts and the one that succeeded, all with the same score.
  EXPECT_EQ(scene.client.CallCount("SubmitScore 777"), 1001u);
}

// Answers every submission inside the call: the first failuresLeft fail, the rest succeed. Counts
// how deeply submissions nest; past kGuard levels it stops answering, so a referee that retries
// inside the notification fails the test instead of overflowing the stack.
class SubmittingInsideTheCall final : public tournament::TournamentClient {
 public:
  static constexpr int kGuard = 64;
  int failuresLeft = 0;
  std::vector<int> scores;  // of every submission, in order
  int successes = 0;
  int maxDepth = 0;
  bool guardTripped = false;

  // The rest of the interface does nothing or gives a fixed answer. This client becomes current
  // only after the scene has started, and its test looks at submissions alone.
  void Launch(std::shared_ptr<tournament::MatchEventReceiver>) override {}
  void SetLobbyMusic(const std::string&) override {}
  void SetLobbyMusicVolume(float) override {}
  void ReturnToLobby() override {}
  std::optional<tournament::MatchInfo> GetMatchInfo() const override { return std::nullopt; }
  float RandomFloat(float min, float) override { return min; }
  int RandomInt(int min, int) override { return min; }
  void ReportFinalScore(int) override {}
  void SubmitScore(int score, tournament::SuccessCallback onSuccess, tournament::FailureCallback onFailure) override {
    // Recorded before the guard, so an attempt left unanswered is counted too.
    scores.push_back(score);
    // depth_ is the number of submissions still open. Retries made one per frame find 0 here each
    // time and keep maxDepth at 1; nested ones would climb to 64, and the next would go
    // unanswered.
    if (depth_ >= kGuard) {
      guardTripped = true;
      return;
    }
    maxDepth = std::max(maxDepth, ++depth_);
    if (failuresLeft > 0) {
      // Counted down before the callback, since the callback may submit again and that inner call
      // must see the new number.
      --failuresLeft;
      onFailure("fails at once");
    } else {
      ++successes;
      onSuccess();
    }
    // Lowered only after the callback has returned, so a submission made inside it counts as one
    // level deeper.
    --depth_;
  }
  void ReadProgression(const std::string&, const std::vector<std::string>&, tournament::ReadCallback,
                       tournament::FailureCallback) override {}
  void WriteProgression(const std::string&, const tournament::ProgressionUpdates&, tournament::SuccessCallback,
                        tournament::FailureCallback) override {}

 private:
  int depth_ = 0;
};

// The first attempt is made at once wherever the submission starts (a quitting app may run no
// further frame); each retry waits for the next frame, also once the referee and its scene are gone.
TEST(SubmitTest, AClientFailingInsideTheCallIsRetriedOncePerFrameOnAFlatStack) {
  constexpr int kFailures = 10000;
  struct Case {
    const char* what;
    // A plain function pointer is enough, as the lambdas capture nothing and get the scene as
    // argument.
    void (*submit)(MatchScene&);
    bool leaveTheScene;  // after the first retry: the referee is destroyed with its scene
  };
  const Case cases[] = {
      {"the referee submits", [](MatchScene& s) { s.referee->SubmitScore(""); }, false},
      {"the app quits", [](MatchScene& s) { s.world.Quit(); }, false},
      {"the referee's scene is left while retrying", [](MatchScene& s) { s.referee->SubmitScore(""); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MatchScene scene;
    scene.world.RegisterScene("EmptyRoom", [](engine::World&) {});
    scene.Start();
    scene.record().gameScore = 4321;
    scene.Step();
    // Turns false when the referee is destroyed, whereas scene.referee would then dangle. The
    // checks after the loop therefore go through this reference.
    const engine::Ref<Magistrate> referee(scene.referee);
    SubmittingInsideTheCall failing;
    failing.failuresLeft = kFailures;
    // Declared after the client it installs, so it is destroyed first and never outlives it.
    tournament::ScopedCurrentClient current(&failing);

    // No frame has run since the new client was installed, so the submission counted next was made
    // inside this call.
    c.submit(scene);
    ASSERT_EQ(failing.scores.size(), 1u) << "not made at once, or retried inside the failure notification";
    for (int frame = 1; frame <= kFailures; ++frame) {
      // Frame 1 retries with the referee alive. From frame 2 on, the leaving case has to keep
      // retrying without it.
      if (frame == 2 && c.leaveTheScene) scene.world.LoadScene("EmptyRoom");
      scene.Step();
      // Exactly one attempt per frame on top of the first: 2 after frame 1, 10001 after frame
      // 10000. The last of them succeeds.
      ASSERT_EQ(failing.scores.size(), static_cast<size_t>(frame) + 1) << "frame " << frame;
    }
    EXPECT_EQ(failing.failuresLeft, 0);
    EXPECT_EQ(failing.successes, 1);
    EXPECT_EQ(failing.maxDepth, 1);
    EXPECT_FALSE(failing.guardTripped);
    // The score must also stay the same for the retries made after the referee that held it is
    // gone.
    EXPECT_EQ(std::count(failing.scores.begin(), failing.scores.end(), 4321), kFailures + 1);
    EXPECT_EQ(static_cast<bool>(referee), !c.leaveTheScene);
    if (referee) {
      EXPECT_TRUE(referee->Submitted);
    }

    // The last retry succeeded: nothing more is asked.
    scene.Step(2);
    EXPECT_EQ(failing.scores.size(), static_cast<size_t>(kFailures) + 1);
  }
}

// Submit() and quitting use different client calls, ReportFinalScore and SubmitScore, so having
// made the first must not hold back the second.
TEST(SubmitTest, QuittingSubmitsEvenAfterTheReport) {
  MatchScene scene;
  scene.Start();
  scene.referee->Submit();
  scene.world.Quit();
  EXPECT_EQ(scene.client.CallCount("SubmitScore"), 1u);
}

TEST(WindowTest, SettingsPauseTheClockAndTheRigWhichResumeWhereTheyStopped) {
  SceneOptions options;
  options.level = "9";  // tween durations unchanged: the mover crosses 4 units per second
  options.rigs = {match_test::RigTemplate("Rig", 1)};
  MatchScene scene(options);
  scene.Start();
  // Lets the mover leave its starting point, so a rig that was reset instead of paused would show
  // a different x.
  scene.Step(6);
  engine::Transform* moverTransform = scene.level->rigObject()->transform().Find("Mover0");
  ASSERT_NE(moverTransform, nullptr);
  engine::GameObject* mover = &moverTransform->gameObject();

  scene.referee->OpenSettings(true);
  EXPECT_FALSE(scene.referee->GameStarted());
  EXPECT_TRUE(scene.settingsWindow->activeSelf());
  const float timer = scene.referee->GameTimer;
  const float x = mover->transform().localPosition().x;
  // Half a second with the window open: neither clock nor mover may change at all, hence the exact
  // comparisons.
  scene.Step(30);
  EXPECT_EQ(scene.referee->GameTimer, timer);
  EXPECT_EQ(mover->transform().localPosition().x, x);

  scene.referee->OpenSettings(false);
  EXPECT_TRUE(scene.referee->GameStarted());
  EXPECT_FALSE(scene.settingsWindow->activeSelf());
  scene.Step();
  EXPECT_LT(scene.referee->GameTimer, timer);
  // One frame is taken off, not the 30 that passed while paused.
  EXPECT_NEAR(scene.referee->GameTimer, timer - 1.0f / 60.0f, 1e-4f);
  // One frame at 4 units per second moves it about 0.07 units, so 0.15 allows for a frame or two.
  EXPECT_NEAR(mover->transform().localPosition().x, x, 0.15f);  // not the 2 units of the paused half second
  EXPECT_NE(mover->transform().localPosition().x, x);
}

TEST(WindowTest, LosingFocusWhileRunningOpensSettings) {
  MatchScene scene;
  scene.Start();
  // No step follows: the window has to open inside the focus call itself.
  scene.world.SetApplicationFocus(false);
  EXPECT_TRUE(scene.settingsWindow->activeSelf());
  EXPECT_FALSE(scene.referee->GameStarted());
  scene.world.SetApplicationFocus(true);
  EXPECT_TRUE(scene.settingsWindow->activeSelf());  // regaining focus does nothing
}

TEST(WindowTest, CustomisationHidesShooterAndRaycasterAndReArmsOnClose) {
  MatchScene scene;
  scene.Start();
  // Kept for its address alone. Closing the customisation replaces the gun, so this pointer must
  // not be dereferenced afterwards.
  ShootingGun* before = scene.shooter->gunController();
  ASSERT_NE(before, nullptr);
  scene.referee->OpenCustomize(true);
  EXPECT_FALSE(scene.shooter->gameObject().activeSelf());
  EXPECT_FALSE(scene.referee->UIRaycaster->gameObject().activeSelf());
  EXPECT_FALSE(scene.referee->GameStarted());
  scene.referee->OpenCustomize(false);
  EXPECT_TRUE(scene.shooter->gameObject().activeSelf());
  EXPECT_TRUE(scene.referee->UIRaycaster->gameObject().activeSelf());
  EXPECT_TRUE(scene.referee->GameStarted());
  EXPECT_NE(scene.shooter->gunController(), before);  // a fresh copy of the saved weapon
}

TEST(StartTest, EmptyEnvironmentsMakeNoDrawAndKeepTheFog) {
  SceneOptions options;
  options.environments = 0;
  MatchScene scene(options);
  // A copy taken before the start, to compare with the settings afterwards.
  const engine::Color fog = scene.world.service<engine::RenderSettings>().fogColor;
  scene.Start();
  ASSERT_FALSE(scene.client.calls.empty());
  std::vector<std::string> draws;
  for (const std::string& call : scene.client.calls)
    if (call.rfind("Random", 0) == 0) draws.push_back(call);
  ASSERT_FALSE(draws.empty());
  // Here rfind(text, 0) == 0 means "starts with". The range 0 2 belongs to the two default rigs.
  EXPECT_EQ(draws.front().rfind("RandomInt 0 2", 0), 0u);  // the rig pick comes first
  EXPECT_EQ(scene.world.service<engine::RenderSettings>().fogColor, fog);
}

// Without a rig there is nothing to pause, resume or hide, and each of those steps still has to
// get through.
TEST(StartTest, MatchWithoutRigStillRunsAndEnds) {
  SceneOptions options;
  options.rigs = {};
  options.startTime = 1;
  MatchScene scene(options);
  scene.Start();
  EXPECT_FALSE(scene.level->targetSetting());
  scene.referee->OpenSettings(true);
  scene.referee->OpenSettings(false);
  // The hit lands on the scene's own target, so it scores although the level has none: ring 10
  // with aim 0 gives the 1000 checked at the end.
  scene.FireAndLand(10, 0.0f);
  // Five seconds are ample for a one-second match and its end sequence, and they bound the loop if
  // the end never comes.
  for (int i = 0; i < 5 * 60 && !scene.referee->GameEnded(); ++i) scene.Step();
  EXPECT_TRUE(scene.referee->GameEnded());
  EXPECT_EQ(scene.lines[0]->text, "1000");
}

}  // namespace
