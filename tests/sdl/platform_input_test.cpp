// SDL events through the platform: pointer, focus, resize and quit reach the world.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <functional>

#include "sdl_fixture.h"

namespace sdltest {
namespace {

// Scripted SDL events are queued, one platform frame is run, and what reached the world is
// compared with values worked out by hand. Pointer cases are lists of steps: each step queues its
// events, runs a frame and checks the edges, the held flag and the position, so state left by
// earlier steps carries into later ones. Focus, resize and quit are pushed the same way and
// checked through the world's counters, the screen size or the loop's return value. Events have to
// be queued before the frame or pump that is to see them.
struct PointerStep {
  std::function<void(SDL_Window*)> push;  // events queued before the frame
  engine::PointerFrame expected;
};

// The steps run in order against one platform, so a press in one step is still held in the next
// unless that step releases it.
struct PointerCase {
  const char* name;
  std::vector<PointerStep> frames;
};

// SDL_Event is a union, so the coordinates go into the member that matches the type: motion for
// moves, button for presses and releases. The which field tells a real mouse (0 here) from
// SDL_TOUCH_MOUSEID, which marks mouse events that SDL makes from touches.
SDL_Event Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x, e.motion.y = y, e.motion.which = which;
  } else {
    e.button.x = x, e.button.y = y, e.button.button = button, e.button.which = which;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  }
  return e;
}

// SDL gives finger positions as fractions of the window, 0 to 1, with v running down. All fingers
// share touchId 1, so only the finger id tells them apart.
SDL_Event Finger(Uint32 type, SDL_FingerID finger, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = 1;
  e.tfinger.fingerId = finger;
  e.tfinger.x = x, e.tfinger.y = y;
  return e;
}

// The case tables are built before a window exists, so the events are kept by value and get their
// window id only when the returned function runs. Finger events are pushed without one.
std::function<void(SDL_Window*)> Push(std::vector<SDL_Event> events) {
  return [events](SDL_Window* window) {
    // Each event is copied because the captured list is const, while the id is written into the
    // event and SDL_PushEvent takes a non-const pointer.
    for (SDL_Event e : events) {
      if (e.type == SDL_MOUSEMOTION) e.motion.windowID = SDL_GetWindowID(window);
      if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) e.button.windowID = SDL_GetWindowID(window);
      ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
  };
}

engine::PointerFrame Frame(bool down, bool up, bool held, Vec2 position) { return {down, up, held, position}; }

class PointerEventTest : public SdlTest, public ::testing::WithParamInterface<PointerCase> {};

// The window is 100 x 200: mouse point (x, y) is pixel (x + 0.5, 199.5 - y); a finger at
// (u, v) is (100 u, 200 (1 - v)).
TEST_P(PointerEventTest, SdlEventsBecomePrimaryPointerFrames) {
  // Only numbers the trace, so a failure names the step within the sequence.
  int index = 0;
  for (const PointerStep& step : GetParam().frames) {
    SCOPED_TRACE("frame " + std::to_string(index++));
    step.push(platform->window());
    platform->Frame(1.0 / 60.0);
    const engine::PointerFrame got = world.input().pointer();
    EXPECT_EQ(got.wentDown, step.expected.wentDown);
    EXPECT_EQ(got.wentUp, step.expected.wentUp);
    EXPECT_EQ(got.held, step.expected.held);
    // Positions are compared with a small tolerance because they come from float arithmetic, such
    // as 200 * (1 - 0.75) = 50 for a finger.
    EXPECT_NEAR(got.position.x, step.expected.position.x, 1e-4f);
    EXPECT_NEAR(got.position.y, step.expected.position.y, 1e-4f);
  }
}

// Ignored events leave the position at its starting (0, 0). In the finger sequence, finger 7 goes
// down at (0.25, 0.75), pixel (25, 50), and neither the moves nor the lift of finger 8 disturb it.
// Once 7 has lifted, a new press of 8 at (1, 0) takes the pointer to (100, 200). A press and
// release within one frame report both edges, but not held.
INSTANTIATE_TEST_SUITE_P(
    Sequences, PointerEventTest,
    ::testing::Values(
        PointerCase{"MousePressDragRelease",
                    {{Push({Mouse(SDL_MOUSEBUTTONDOWN, 10, 20)}), Frame(true, false, true, {10.5f, 179.5f})},
                     {Push({Mouse(SDL_MOUSEMOTION, 30, 50)}), Frame(false, false, true, {30.5f, 149.5f})},
                     {Push({Mouse(SDL_MOUSEBUTTONUP, 40, 60)}), Frame(false, true, false, {40.5f, 139.5f})},
                     {Push({}), Frame(false, false, false, {40.5f, 139.5f})}}},
        PointerCase{"ClickInsideOneFrame",
                    {{Push({Mouse(SDL_MOUSEBUTTONDOWN, 0, 0), Mouse(SDL_MOUSEBUTTONUP, 0, 0)}),
                      Frame(true, true, false, {0.5f, 199.5f})}}},
        PointerCase{"HoverMovesWithoutPressing",
                    {{Push({Mouse(SDL_MOUSEMOTION, 99, 199)}), Frame(false, false, false, {99.5f, 0.5f})}}},
        PointerCase{"OnlyTheLeftButtonPresses",
                    {{Push({Mouse(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_RIGHT)}), Frame(false, false, false, {0, 0})}}},
        PointerCase{"MouseEventsMadeFromTouchesAreIgnored",
                    {{Push({Mouse(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)}),
                      Frame(false, false, false, {0, 0})}}},
        PointerCase{"FirstFingerOwnsThePointerUntilItLifts",
                    {{Push({Finger(SDL_FINGERDOWN, 7, 0.25f, 0.75f)}), Frame(true, false, true, {25, 50})},
                     {Push({Finger(SDL_FINGERDOWN, 8, 0.9f, 0.1f), Finger(SDL_FINGERMOTION, 8, 0.8f, 0.1f)}),
                      Frame(false, false, true, {25, 50})},
                     {Push({Finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f), Finger(SDL_FINGERUP, 8, 0.8f, 0.1f)}),
                      Frame(false, false, true, {50, 100})},
                     {Push({Finger(SDL_FINGERUP, 7, 0.5f, 0.25f)}), Frame(false, true, false, {50, 150})},
                     {Push({Finger(SDL_FINGERDOWN, 8, 1.0f, 0.0f)}), Frame(true, false, true, {100, 200})}}},
        PointerCase{"MouseWaitsWhileAFingerHoldsThePointer",
                    {{Push({Finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f), Mouse(SDL_MOUSEBUTTONDOWN, 10, 10),
                            Mouse(SDL_MOUSEMOTION, 20, 20)}),
                      Frame(true, false, true, {50, 100})}}}),
    [](const auto& test) { return std::string(test.param.name); });

/// Writes every focus change it gets.
class FocusProbe : public engine::Component {
 public:
  // In order of arrival, false for a loss and true for a gain, so a repeated or missing notice
  // changes the list.
  std::vector<bool> changes;

 protected:
  void OnApplicationFocus(bool focused) override { changes.push_back(focused); }
};

// Returns void because ASSERT_EQ leaves the function with a plain return, and that ends only this
// helper, not the calling test.
void PushWindowEvent(SDL_Window* window, Uint8 event) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = event;
  e.window.windowID = SDL_GetWindowID(window);
  ASSERT_EQ(SDL_PushEvent(&e), 1);
}

class BackgroundTest : public SdlTest, public ::testing::WithParamInterface<bool> {};

// Frame counts over the four frames run 1, 2, 3, 4 when the world may run in the background, and
// 1, 1, 1, 2 when it is held. The focus change has to reach components in both cases.
TEST_P(BackgroundTest, FocusLossIsDeliveredAndHoldsTheWorldUnlessItMayRunInBackground) {
  const bool runInBackground = GetParam();
  world.device().runInBackground = runInBackground;
  auto* probe = world.CreateObject("Probe")->AddComponent<FocusProbe>();
  // A first focused frame fixes the count at 1, the baseline for the later checks.
  platform->Frame(1.0 / 60.0);
  ASSERT_EQ(world.time().frameCount, 1u);

  PushWindowEvent(platform->window(), SDL_WINDOWEVENT_FOCUS_LOST);
  const bool stepped = platform->Frame(1.0 / 60.0);
  EXPECT_EQ(probe->changes, std::vector<bool>{false}) << "the change arrives even when the world is held";
  EXPECT_FALSE(world.applicationFocused());
  // Frame returns whether the world stepped, so a held world gives false.
  EXPECT_EQ(stepped, runInBackground);
  platform->Frame(1.0 / 60.0);
  EXPECT_EQ(world.time().frameCount, runInBackground ? 3u : 1u);

  PushWindowEvent(platform->window(), SDL_WINDOWEVENT_FOCUS_GAINED);
  EXPECT_TRUE(platform->Frame(1.0 / 60.0));
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(probe->changes, (std::vector<bool>{false, true}));
  EXPECT_EQ(world.time().frameCount, runInBackground ? 4u : 2u);
}

INSTANTIATE_TEST_SUITE_P(RunInBackground, BackgroundTest, ::testing::Bool(),
                         [](const auto& test) { return std::string(test.param ? "Runs" : "Held"); });

TEST_F(SdlTest, ResizingTheWindowResizesTheScreenAndTheFrame) {
  SDL_SetWindowSize(platform->window(), 60, 120);
  // With this push a size event is in the queue whatever the video driver sends by itself.
  PushWindowEvent(platform->window(), SDL_WINDOWEVENT_SIZE_CHANGED);
  platform->PumpEvents();
  EXPECT_EQ(world.screen().width, 60);
  EXPECT_EQ(world.screen().height, 120);
  // Half of 60 pixels is columns 0 to 29, so 29 is the last green column and 30 the first black
  // one. With the old width of 100 the edge would lie at 50.
  OrthoCamera("Main", {0, 1, 0, 1})->viewport = {0, 0, 0.5f, 1};
  const sdl::Pixels shot = Draw();
  EXPECT_EQ(shot.width, 60);
  EXPECT_EQ(shot.height, 120);
  EXPECT_TRUE(Near(shot.At(29, 60), {0, 1, 0, 1}, 0.01f)) << "the viewport is half the new width";
  EXPECT_TRUE(Near(shot.At(30, 60), {0, 0, 0, 1}, 0.01f));
}

TEST_F(SdlTest, QuitEventAsksTheWorldToQuitAndEndsTheLoop) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&quit), 1);
  sdl::RunOptions run;
  run.maxFrames = 100;
  run.pace = false;
  // The quit is already queued when the loop begins, so it ends with no frame counted; maxFrames
  // only bounds the run should the quit be missed.
  EXPECT_EQ(platform->Run(run), 0u);
  EXPECT_TRUE(world.quitRequested());
}

TEST_F(SdlTest, GameQuitEndsTheLoop) {
  struct QuitAtThirdFrame : engine::Component {
    void Update() override {
      // The counter already includes the current frame during Update, so the third step sees 3,
      // and the count stays there once the loop stops.
      if (world().time().frameCount == 3) world().Quit();
    }
  };
  world.CreateObject("Quitter")->AddComponent<QuitAtThirdFrame>();
  sdl::RunOptions run;
  run.maxFrames = 100;
  run.fixedStep = 1.0 / 60.0;
  run.pace = false;
  platform->Run(run);
  EXPECT_EQ(world.time().frameCount, 3u);
}

}  // namespace
}  // namespace sdltest
