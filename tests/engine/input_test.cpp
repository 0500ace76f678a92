// The primary pointer: mouse and first touch, per-frame edges, scripted input.
#include <gtest/gtest.h>

#include "engine/world.h"
#include "headless/runner.h"

using engine::PointerFrame;
using engine::PrimaryPointer;
using engine::Vec2;

// Touches and mouse feed one pointer, and the finger that goes down first claims it. Calls made
// between two polls are gathered and come out together in the next Poll.
TEST(PrimaryPointer, TheFirstFingerOwnsThePointerUntilItLifts) {
  PrimaryPointer p;
  p.TouchDown(1, {10, 10});
  p.TouchDown(2, {50, 50});  // a second finger is ignored
  p.MouseDown({70, 70});     // and so is the mouse while a finger holds it
  PointerFrame f = p.Poll();
  EXPECT_TRUE(f.wentDown);
  EXPECT_TRUE(f.held);
  EXPECT_EQ(f.position, Vec2(10, 10));

  p.TouchMove(2, {60, 60});
  p.TouchMove(1, {20, 30});
  // The press was already reported by the previous Poll, so its edge must be gone now while the
  // finger still holds.
  f = p.Poll();
  EXPECT_FALSE(f.wentDown);
  EXPECT_EQ(f.position, Vec2(20, 30));

  // Lifting the ignored finger must neither release the pointer nor move it.
  p.TouchUp(2, {60, 60});
  EXPECT_TRUE(p.Poll().held);
  p.TouchUp(1, {25, 35});
  f = p.Poll();
  EXPECT_TRUE(f.wentUp);
  EXPECT_FALSE(f.held);
  EXPECT_EQ(f.position, Vec2(25, 35));
}

// The button is already up when Poll looks, so a comparison of the held state between frames would
// miss this click. Both edges have to be remembered until a Poll hands them out, and then cleared.
TEST(PrimaryPointer, APressAndReleaseInsideOneFrameReportBothEdges) {
  PrimaryPointer p;
  p.MouseDown({1, 2});
  p.MouseUp({3, 4});
  const PointerFrame f = p.Poll();
  EXPECT_TRUE(f.wentDown);
  EXPECT_TRUE(f.wentUp);
  EXPECT_FALSE(f.held);
  EXPECT_FALSE(p.Poll().wentUp);
}

TEST(HeadlessRunner, ScriptedPointerFeedsTheWorldOnTheScriptedFrames) {
  engine::World world;
  headless::Runner runner(world);
  // The numbers given to At match frameCount, which is 1 in the first frame: the press at 2 shows
  // up as "2DH".
  runner.pointer().At(2, [](engine::ScriptedPointer& s) { s.Press({100, 200}); });
  runner.pointer().At(4, [](engine::ScriptedPointer& s) { s.Move({150, 250}); });
  runner.pointer().At(5, [](engine::ScriptedPointer& s) { s.Release(); });

  std::vector<std::string> seen;
  runner.onFrame = [&](engine::World& w) {
    const PointerFrame& f = w.input().pointer();
    seen.push_back(std::to_string(w.time().frameCount) + (f.wentDown ? "D" : "") + (f.held ? "H" : "") +
                   (f.wentUp ? "U" : ""));
  };
  runner.Run(6);
  EXPECT_EQ(seen, (std::vector<std::string>{"1", "2DH", "3H", "4H", "5U", "6"}));
  // Release takes no position, so the pointer stays where the move on frame 4 left it.
  EXPECT_EQ(world.input().PointerPosition(), Vec2(150, 250));
  // Six frames add up to 0.1 s, so the runner steps 1/60 s at a time by default.
  EXPECT_NEAR(world.time().time, 0.1, 1e-9);

  int frames = 0;
  // This condition is true for a single evaluation, the tenth, so RunUntil has to stop as soon as
  // it holds. The next call runs out of its 5 frames and gives false.
  EXPECT_TRUE(runner.RunUntil([&] { return ++frames == 10; }, 100));
  EXPECT_FALSE(runner.RunUntil([] { return false; }, 5));
}
