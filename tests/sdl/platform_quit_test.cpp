// Ending the window loop: a quit the game asks for, from anywhere in a frame, stops the loop, and
// every way out leaves a line in the log saying why.
#include <SDL2/SDL.h>

#include "sdl_fixture.h"
#include "tournament_local/lobby_view.h"
#include "tournament_local/local_service.h"

namespace sdltest {
namespace {

using engine::LogLevel;

struct Receiver : tournament::MatchEventReceiver {
  void OnMatchWillBegin(const tournament::MatchInfo&) override {}
  void OnProgressionRoomEntered() override {}
  void OnServiceWillExit() override { ++exits; }
  int exits = 0;
};

/// Pushes a left click into SDL's queue at a window position: pressed on one frame, released two
/// frames later, as a player's tap arrives.
struct Clicker : engine::Component {
  int x = 0, y = 0;
  uint64_t pressAt = 2;
  void Update() override {
    const uint64_t frame = world().time().frameCount;
    if (frame == pressAt) Push(SDL_MOUSEBUTTONDOWN);
    if (frame == pressAt + 2) Push(SDL_MOUSEBUTTONUP);
  }
  void Push(Uint32 type) const {
    SDL_Event event{};
    event.type = type;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    SDL_PushEvent(&event);
  }
};

class PlatformQuitTest : public SdlTest {
 protected:
  void SetUp() override {
    engine::Log::SetEcho(false);
    engine::Log::ClearRecords();
    sdl::WindowOptions o = Small();
    o.width = 270;
    o.height = 480;
    Start(o);
  }
  static sdl::RunOptions Bounded(uint64_t frames) {
    sdl::RunOptions run;
    run.maxFrames = frames;
    run.fixedStep = 1.0 / 60.0;
    run.pace = false;
    return run;
  }
};

TEST_F(PlatformQuitTest, LeavingTheLobbyEndsTheWindowLoopWithItsExitLine) {
  tournament_local::LocalTournamentService service(world, {}, {{"Flat", 10, false, 42}, {"Hills", 11, false, 7}});
  auto receiver = std::make_shared<Receiver>();
  service.Launch(receiver);
  world.Step(1.0 / 60);  // the lobby is built and laid out
  ASSERT_NE(service.lobby(), nullptr);
  engine::ui::Button* leave = service.lobby()->leaveButton();
  ASSERT_NE(leave, nullptr);
  const engine::Rect r = engine::ui::RectTransformOf(leave->gameObject()).ScreenRect();
  // Screen pixels run up from the bottom; window positions run down from the top.
  auto* clicker = world.CreateObject("Player")->AddComponent<Clicker>();
  clicker->x = static_cast<int>(r.x + r.width / 2);
  clicker->y = platform->height() - static_cast<int>(r.y + r.height / 2);
  clicker->pressAt = world.time().frameCount + 2;

  const uint64_t frames = platform->Run(Bounded(600));
  EXPECT_TRUE(world.quitRequested());
  EXPECT_EQ(receiver->exits, 1);
  EXPECT_LT(frames, 30u) << "the quit the service posts arrives within a few frames of the release";
  EXPECT_TRUE(engine::Log::Contains(LogLevel::Info, "window: stopped after " + std::to_string(frames) +
                                                        " frames: the game asked to quit"));
}

// Each way out names itself: the world's quit, the window's close and the run's own limits.
TEST_F(PlatformQuitTest, TheExitLineSaysWhyTheLoopStopped) {
  {
    SCOPED_TRACE("frame limit");
    EXPECT_EQ(platform->Run(Bounded(3)), 3u);
    EXPECT_TRUE(engine::Log::Contains(LogLevel::Info, "window: stopped after 3 frames: its frame limit"));
  }
  {
    SCOPED_TRACE("time limit");
    sdl::RunOptions run = Bounded(0);
    run.maxSeconds = 0.05;
    platform->Run(run);
    EXPECT_TRUE(engine::Log::Contains(LogLevel::Info, "frames: its time limit"));
  }
  {
    SCOPED_TRACE("the window's close button");
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = SDL_GetWindowID(platform->window());
    SDL_PushEvent(&close);
    EXPECT_EQ(platform->Run(Bounded(100)), 0u) << "a close before the first step stops before it";
    EXPECT_TRUE(engine::Log::Contains(LogLevel::Info, "window: stopped after 0 frames: the window was closed"));
  }
}

TEST_F(PlatformQuitTest, AQuitAskedForInALateStepStopsBeforeThatFrameIsDrawn) {
  struct QuitLate : engine::Component {
    void LateUpdate() override {
      if (world().time().frameCount == 2) world().Quit();
    }
  };
  world.CreateObject("Quitter")->AddComponent<QuitLate>();
  EXPECT_EQ(platform->Run(Bounded(100)), 1u) << "the frame that asked to quit is not counted as drawn";
  EXPECT_TRUE(engine::Log::Contains(LogLevel::Info, "window: stopped after 1 frames: the game asked to quit"));
}

}  // namespace
}  // namespace sdltest
