// The match scene in the real renderer, coarsely: the display's plates sit in the top corners and
// the aiming overlay at the bottom, the sight comes up into the middle of the screen when the
// player holds a touch, and what the lens shows is the world magnified (its picture differs from
// the unzoomed view around it). With TS_SHOTS_DIR set it also leaves PNGs of each moment there.
#include <cstdlib>
#include <string>

#include "engine/input.h"
#include "match/magistrate.h"
#include "scenes/game_scene.h"
#include "sdl/image.h"
#include "sdl_fixture.h"
#include "shooting/shooting_player_controller.h"
#include "tournament_local/scripted_client.h"

namespace {

class GameRenderTest : public sdltest::SdlTest {
 protected:
  void SetUp() override {
    engine::Log::SetEcho(false);
    sdl::WindowOptions o = Small();
    o.width = 270;
    o.height = 480;
    Start(o);
    world.input().SetDevice(&pointer);
    tournament::MatchInfo info;
    info.gameParameters["level"] = "10";
    client.matchInfo = info;
    tournament::TournamentClient::SetCurrent(&client);
    content::ShellOptions shell;
    shell.warmSounds = false;
    content::RegisterAllScenes(world, shell);
    world.LoadSceneNow("Game");
  }
  void TearDown() override {
    world.input().SetDevice(nullptr);
    tournament::TournamentClient::SetCurrent(nullptr);
    SdlTest::TearDown();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) platform->Step(1.0 / 60.0);
  }
  template <class Condition>
  bool FramesUntil(Condition condition, int limit) {
    for (int i = 0; i < limit; ++i) {
      if (condition()) return true;
      platform->Step(1.0 / 60.0);
    }
    return condition();
  }
  sdl::Pixels Shot(const char* name) {
    sdl::Pixels pixels = Draw();
    if (const char* dir = std::getenv("TS_SHOTS_DIR")) sdl::WritePng(pixels, std::string(dir) + "/" + name + ".png");
    return pixels;
  }
  ShootingPlayerController* shooter() { return ShootingPlayerController::instance().get(); }
  /// Spread of the pixel colours in a rectangle: a flat fill is near 0, a detailed picture is not.
  static float Spread(const sdl::Pixels& p, engine::Rect r) {
    const engine::Color mean = p.Mean(r);
    double sum = 0;
    int n = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
      for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x, ++n) {
        const engine::Color c = p.At(x, y);
        sum += std::abs(c.r - mean.r) + std::abs(c.g - mean.g) + std::abs(c.b - mean.b);
      }
    return n ? static_cast<float>(sum / n) : 0;
  }

  engine::ScriptedPointer pointer;
  tournament_local::ScriptedTournamentClient client;
};

TEST_F(GameRenderTest, TheDisplaySitsAtTheEdgesAndTheSightMagnifiesTheMiddle) {
  ASSERT_TRUE(FramesUntil([&] { return Magistrate::Instance && Magistrate::Instance->GameStarted(); }, 120));
  Frames(20);
  const sdl::Pixels waiting = Shot("game_waiting");
  // the clock and score plates: dark backing in the top corners, bright digits on them
  const engine::Rect clock{20, 430, 70, 30}, score{180, 430, 70, 30};
  for (const engine::Rect& r : {clock, score}) {
    const engine::Color mean = waiting.Mean(r);
    EXPECT_LT(mean.r + mean.g + mean.b, 1.8f) << "a backing plate darkens the sky behind the text";
    EXPECT_GT(Spread(waiting, r), 0.05f) << "text is drawn on the plate";
  }

  // hold a touch in the middle: the sight comes up to the eye
  pointer.Press({135, 240});
  ASSERT_TRUE(FramesUntil([&] { return shooter()->gamingStatus() == PlayerGamingStatus::Aim; }, 240));
  Frames(10);
  const sdl::Pixels aiming = Shot("game_aiming");
  const engine::Rect middle{105, 210, 60, 60};
  EXPECT_GT(Spread(aiming, middle) + std::abs(aiming.Mean(middle).r - waiting.Mean(middle).r), 0.05f)
      << "the middle of the screen changed: the sight is in front of the eye";
  // The reticle's red centre is in the middle of the view.
  EXPECT_GT(aiming.Fraction({125, 230, 20, 20}, {1, 0.15f, 0.1f, 1}, 0.35f), 0.0f);
  // The aiming overlay (bar and multiplier) shows at the bottom.
  EXPECT_GT(Spread(aiming, {60, 30, 150, 50}), 0.05f);

  pointer.Release({135, 240});
  ASSERT_TRUE(FramesUntil([&] { return shooter()->gamingStatus() == PlayerGamingStatus::BulletFly; }, 60));
  Frames(30);
  Shot("game_bullet");
  ASSERT_TRUE(FramesUntil([&] { return shooter()->gamingStatus() == PlayerGamingStatus::ShowHitPos; }, 2400));
  Frames(40);
  const sdl::Pixels hit = Shot("game_hit");
  EXPECT_GT(Spread(hit, {0, 100, 270, 280}), 0.05f) << "the hit view shows the scene";
}

}  // namespace
