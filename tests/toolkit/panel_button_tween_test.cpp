// Windows that pop open and close, buttons that grow while pressed, and the pulsing decoration.
#include <gtest/gtest.h>

#include "boost_hud/pulsate.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "headless/runner.h"
#include "toolkit/my_button_tween.h"
#include "toolkit/my_panel_tween.h"

using engine::GameObject;
using engine::Vec3;
using engine::World;

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr float kTol = 1e-5f;

void Frames(World& world, int n) {
  for (int i = 0; i < n; ++i) world.Step(kFrame);
}

struct Panel {
  GameObject* go;
  myPanelTween* tween;
  engine::ui::CanvasGroup* group;
};

// The build scope closes on return, so the caller receives a panel whose creation hooks have
// already run with the group and the style in place.
Panel MakePanel(World& world, bool fadeOut) {
  engine::BuildScope build(world);  // scene data is wired before the creation hooks run
  GameObject* go = world.CreateObject("window");
  auto* group = go->AddComponent<engine::ui::CanvasGroup>();
  auto* tween = go->AddComponent<myPanelTween>();
  tween->_canvasGroup = group;
  tween->_fadeOut = fadeOut;
  return {go, tween, group};
}

}  // namespace

TEST(PanelTween, GrowsOpenInHalfASecondAndIsOpaqueAfterAQuarter) {
  World world;
  Panel p = MakePanel(world, false);
  // No frame has run yet: creation alone puts the panel in its closed pose, so it cannot flash at
  // full size.
  EXPECT_EQ(p.go->transform().localScale(), Vec3(0));
  EXPECT_EQ(p.group->alpha(), 0.0f);
  // 14 frames are about 0.233 s, one frame short of the end of the fade. Testing on both sides of
  // a boundary pins the duration to a single frame.
  Frames(world, 14);
  EXPECT_LT(p.group->alpha(), 1.0f);
  Frames(world, 1);  // 0.25 s
  EXPECT_EQ(p.group->alpha(), 1.0f);
  const float quarter = p.go->transform().localScale().x;
  EXPECT_GT(quarter, 0.0f);
  EXPECT_LT(quarter, 1.0f);
  Frames(world, 14);
  EXPECT_LT(p.go->transform().localScale().x, 1.0f);
  Frames(world, 1);  // 0.5 s
  // The sizes are two-dimensional, so z ends at 0 and not at 1.
  EXPECT_EQ(p.go->transform().localScale(), Vec3(1, 1, 0));
}

TEST(PanelTween, ZoomOutStyleStartsLargeAndShrinksIntoPlace) {
  World world;
  Panel p = MakePanel(world, true);
  // The style flag is read during creation, which sets the start size; that is why it must be
  // assigned inside the build scope.
  EXPECT_EQ(p.tween->_startSize, engine::Vec2(2, 2));
  EXPECT_EQ(p.go->transform().localScale(), Vec3(2, 2, 0));
  Frames(world, 30);
  EXPECT_EQ(p.go->transform().localScale(), Vec3(1, 1, 0));
}

TEST(PanelTween, OnCloseFadesOutAndHidesHalfwayThroughTheShrink) {
  World world;
  Panel p = MakePanel(world, false);
  Frames(world, 30);
  ASSERT_TRUE(p.tween->OnClose.HasListeners());
  // Closing is itself a listener of this event, so invoking the event is enough to start the fade
  // and the shrink.
  p.tween->OnClose.Invoke();
  // 8 frames are about 0.133 s, still inside the 0.15 s fade; the ninth ends it.
  Frames(world, 8);
  EXPECT_TRUE(p.go->activeSelf());
  EXPECT_GT(p.group->alpha(), 0.0f);
  Frames(world, 1);  // 0.15 s
  EXPECT_EQ(p.group->alpha(), 0.0f);
  EXPECT_FALSE(p.go->activeSelf());
  const float hiddenAt = p.go->transform().localScale().x;
  EXPECT_GT(hiddenAt, 0.0f);  // the rest of the shrink happens out of sight
  // The panel takes its listener off when it hides. Left in place, it would be joined by another
  // one at the next showing.
  EXPECT_FALSE(p.tween->OnClose.HasListeners());

  // Shown again: it opens from closed, holding exactly one close action.
  p.go->SetActive(true);
  EXPECT_EQ(p.go->transform().localScale(), Vec3(0));
  int closes = 0;
  p.tween->OnClose.Subscribe([&] { ++closes; });
  // Long enough for the opening to finish. A shrink still running from the first close would pull
  // the scale below 1 here.
  Frames(world, 30);
  EXPECT_EQ(p.go->transform().localScale(), Vec3(1, 1, 0));  // the old shrink no longer writes
  p.tween->OnClose.Invoke();
  EXPECT_EQ(closes, 1);
  Frames(world, 9);
  EXPECT_FALSE(p.go->activeSelf());
}

TEST(PanelTween, ASecondCloseDuringTheFadeDoesNotPutTheHidingOff) {
  World world;
  Panel p = MakePanel(world, false);
  Frames(world, 30);
  p.tween->Close();
  Frames(world, 6);  // 0.1 s: half transparent, and pressed again
  ASSERT_TRUE(p.go->activeSelf());
  p.tween->Close();
  // Counted from the first close this is frame 8 (6 + 2), so the panel must still be visible; the
  // next frame is the ninth.
  Frames(world, 2);
  EXPECT_TRUE(p.go->activeSelf());
  EXPECT_GT(p.group->alpha(), 0.0f);
  Frames(world, 1);  // 0.15 s after the first close: its fade ends and hides the panel
  EXPECT_FALSE(p.go->activeSelf());
  EXPECT_EQ(p.group->alpha(), 0.0f);

  // Shown again before the second close's fade would have ended: that fade hides nothing.
  p.go->SetActive(true);
  // The second close came on frame 6, so its own nine-frame fade would end on frame 15, six frames
  // after this showing. Thirty frames run past that point and also complete the half-second
  // opening.
  Frames(world, 30);
  EXPECT_TRUE(p.go->activeSelf());
  EXPECT_EQ(p.group->alpha(), 1.0f);
  EXPECT_EQ(p.go->transform().localScale(), Vec3(1, 1, 0));
}

TEST(PanelTween, WithoutACanvasGroupItStillHidesOnTime) {
  World world;
  GameObject* go = world.CreateObject("bare");
  // Added outside a build scope and with no group assigned, so the hiding has to be timed without
  // an alpha to fade.
  auto* tween = go->AddComponent<myPanelTween>();
  Frames(world, 30);
  tween->Close();
  Frames(world, 9);
  EXPECT_FALSE(go->activeSelf());
}

TEST(ButtonTween, PressAndQuickReleaseCompletesTheGrowThenShrinksBack) {
  World world;
  GameObject* go = world.CreateObject("button");
  auto* button = go->AddComponent<engine::ui::Button>();
  go->AddComponent<myTweens::myButtonTween>();
  button->onPointerDown.Invoke();
  Frames(world, 6);  // 0.1 s
  const float pressed = go->transform().localScale().x;
  EXPECT_GT(pressed, 1.0f);
  EXPECT_LT(pressed, 1.1f);
  button->onPointerUp.Invoke();
  // Checked with no frame in between: the release itself jumps the unfinished grow to its full 1.1
  // before the shrink starts.
  EXPECT_NEAR(go->transform().localScale().x, 1.1f, kTol);
  float previous = 1.1f;
  // The shrink takes 15 frames (0.25 s). Starting the comparison at 1.1 means that even the first
  // frame has to move, and a pause or a bounce on the way fails.
  for (int i = 0; i < 15; ++i) {
    world.Step(kFrame);
    const float now = go->transform().localScale().x;
    EXPECT_LT(now, previous);
    previous = now;
  }
  EXPECT_EQ(go->transform().localScale(), Vec3(1));
}

TEST(ButtonTween, FollowsTheRealPointerThroughTheEventSystem) {
  World world;
  headless::Runner runner(world);
  GameObject* canvas = engine::ui::CreateUIObject(world, "canvas");
  canvas->AddComponent<engine::ui::Canvas>();
  canvas->AddComponent<engine::ui::GraphicRaycaster>();
  GameObject* go = engine::ui::CreateUIObject(world, "button", &canvas->transform());
  engine::ui::RectTransformOf(*go).sizeDelta = {300, 120};
  go->AddComponent<engine::ui::Image>();
  go->AddComponent<engine::ui::Button>();
  go->AddComponent<myTweens::myButtonTween>();
  const engine::Vec2 centre(540, 960);
  // The press is scheduled for frame 2 and the release for frame 8. Running 7 frames stops while
  // the button is still held, and one more delivers the release.
  runner.pointer().At(2, [&](engine::ScriptedPointer& p) { p.Press(centre); });
  runner.pointer().At(8, [](engine::ScriptedPointer& p) { p.Release(); });
  runner.Run(7);
  EXPECT_GT(go->transform().localScale().x, 1.0f);
  runner.Run(1);
  EXPECT_NEAR(go->transform().localScale().x, 1.1f, kTol);
  runner.Run(15);
  EXPECT_EQ(go->transform().localScale(), Vec3(1));
}

TEST(PulsateComponent, BreathesBetweenItsTwoSizesOneSecondEach) {
  World world;
  GameObject* go = world.CreateObject("badge");
  go->AddComponent<Pulsate>();
  struct Mark {
    int frame;
    float scale;
  };
  int done = 0;
  // One leg takes 60 frames, so odd multiples of 60 land on the small size and even ones on the
  // large. Frame 600 is the tenth leg's end and shows that no drift builds up.
  for (const Mark m : {Mark{60, 0.975f}, Mark{120, 1.025f}, Mark{180, 0.975f}, Mark{240, 1.025f}, Mark{600, 1.025f}}) {
    // Marks are absolute frame numbers, so just the difference is stepped: from 240 to 600 that is
    // 360 frames.
    Frames(world, m.frame - done);
    done = m.frame;
    EXPECT_NEAR(go->transform().localScale().x, m.scale, kTol) << "frame " << m.frame;
  }
  // Frame 630 is halfway through the eleventh leg, away from both ends.
  Frames(world, 30);  // between the marks the scale is on its way
  const float mid = go->transform().localScale().x;
  EXPECT_GT(mid, 0.975f);
  EXPECT_LT(mid, 1.025f);
}
