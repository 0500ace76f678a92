// The tween demo: the window pops open, closes by itself or by its button, and comes back.
#include <gtest/gtest.h>

#include "boost_hud/pulsate.h"
#include "demo/tween_demo.h"
#include "engine/world.h"
#include "headless/runner.h"
#include "toolkit/my_panel_tween.h"

using engine::Vec3;
using engine::World;

namespace {

struct Demo {
  World world;
  headless::Runner runner{world};
  myPanelTween* panel = nullptr;
  engine::GameObject* badge = nullptr;

  Demo() {
    world.RegisterScene("TweenDemo", [](World& w) { content::AddTweenDemo(w); });
    world.LoadSceneNow("TweenDemo");
    panel = world.FindObjectOfType<myPanelTween>(true);
    if (Pulsate* p = world.FindObjectOfType<Pulsate>(true)) badge = &p->gameObject();
  }
  bool windowShown() const { return panel->gameObject().activeSelf(); }
};

}  // namespace

TEST(TweenDemo, WindowPopsOpenClosesAndReturnsWhileTheBadgePulses) {
  Demo demo;
  ASSERT_NE(demo.panel, nullptr);
  ASSERT_NE(demo.badge, nullptr);
  demo.runner.RunSeconds(0.5);
  EXPECT_EQ(demo.panel->transform().localScale(), Vec3(1, 1, 0));
  EXPECT_NE(demo.badge->transform().localScale().x, 1.0f);

  EXPECT_TRUE(demo.runner.RunUntil([&] { return !demo.windowShown(); }, 5 * 60));
  EXPECT_TRUE(demo.runner.RunUntil([&] { return demo.windowShown(); }, 3 * 60));
  demo.runner.RunSeconds(0.5);
  EXPECT_EQ(demo.panel->transform().localScale(), Vec3(1, 1, 0));
}

TEST(TweenDemo, TheContinueButtonClosesTheWindow) {
  Demo demo;
  demo.runner.RunSeconds(1.0);
  // The button sits 150 units above the window's bottom edge: window centre y = 960 - 80,
  // half height 450, so the button centre is at 960 - 80 - 450 + 150 = 580 px on a 1080 x 1920 screen.
  const engine::Vec2 button(540, 580);
  const uint64_t now = demo.world.time().frameCount;
  demo.runner.pointer().At(now + 1, [&](engine::ScriptedPointer& p) { p.Press(button); });
  demo.runner.pointer().At(now + 4, [&](engine::ScriptedPointer& p) { p.Release(button); });
  EXPECT_TRUE(demo.runner.RunUntil([&] { return !demo.windowShown(); }, 30));
}
