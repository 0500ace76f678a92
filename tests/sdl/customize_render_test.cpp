// The customisation window in the real renderer, coarsely: the room's camera draws the weapon
// display into its render texture, and the window's image shows it, so the image's area holds a
// rifle (pixels unlike the display's plain background) and not the background alone; a closed
// rifle shows much darker (its silhouette) than the same rifle once opened.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/input.h"
#include "engine/store.h"
#include "match/magistrate.h"
#include "scenes/game_scene.h"
#include "scenes/match_customize.h"
#include "scenes/ui_kit.h"
#include "sdl/image.h"
#include "sdl_fixture.h"
#include "shooting/shooting_player_controller.h"
#include "tournament_local/scripted_client.h"

namespace {

class CustomizeRenderTest : public sdltest::SdlTest {
 protected:
  void SetUp() override {
    engine::Log::SetEcho(false);
    sdl::WindowOptions o = Small();
    o.width = 540;
    o.height = 960;
    Start(o);
    world.input().SetDevice(&pointer);
    tournament::MatchInfo info;
    info.gameParameters["level"] = "10";
    client.matchInfo = info;
    tournament::TournamentClient::SetCurrent(&client);
    content::ShellOptions shell;
    shell.warmSounds = false;
    content::RegisterAllScenes(world, shell);
    // Red dot 1 may be opened, so its open button and tick show too.
    for (const char* key : {"Weapon_0_Opened", "RedDot_0_Opened", "Miss_1_Achievement"}) world.store().SetInt(key, 1);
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
  bool Tap(const char* name) {
    engine::GameObject* go = world.Find(name);
    if (!go) return false;
    const engine::Rect r = engine::ui::RectTransformOf(*go).ScreenRect();
    const engine::Vec2 at{r.x + r.width / 2, r.y + r.height / 2};
    pointer.Press(at);
    Frames(2);
    pointer.Release(at);
    Frames(2);
    return true;
  }

  /// Draws the frame; with TS_SHOTS_DIR set, also leaves it there as a PNG.
  sdl::Pixels Shot(const std::string& name) {
    sdl::Pixels pixels = Draw();
    if (const char* dir = std::getenv("TS_SHOTS_DIR")) sdl::WritePng(pixels, std::string(dir) + "/" + name + ".png");
    return pixels;
  }
  /// The display image's screen rectangle, inset a little so its frame is left out.
  engine::Rect DisplayArea() {
    const engine::Rect r = engine::ui::RectTransformOf(*world.Find("WeaponDisplay")).ScreenRect();
    return {r.x + 4, r.y + 4, r.width - 8, r.height - 8};
  }
  /// Pixels of the area that differ from the display's background, and how many of those are
  /// near black.
  static void CountShape(const sdl::Pixels& pixels, const engine::Rect& area, const engine::Color& background,
                         int* shape, int* black) {
    *shape = *black = 0;
    for (int y = static_cast<int>(area.y); y < static_cast<int>(area.y + area.height); ++y)
      for (int x = static_cast<int>(area.x); x < static_cast<int>(area.x + area.width); ++x) {
        const engine::Color c = pixels.At(x, y);
        if (sdltest::Near(c, background, 0.03f)) continue;
        ++*shape;
        *black += std::max({c.r, c.g, c.b}) < 0.05f;
      }
  }

  engine::ScriptedPointer pointer;
  tournament_local::ScriptedTournamentClient client;
};

TEST_F(CustomizeRenderTest, TheDisplayImageShowsTheRifleTheRoomCameraDraws) {
  ASSERT_TRUE(FramesUntil([&] { return Magistrate::Instance && Magistrate::Instance->GameStarted(); }, 9 * 60));
  ASSERT_TRUE(
      FramesUntil([] { return ShootingPlayerController::instance()->gamingStatus() == PlayerGamingStatus::Wait; },
                  600));
  ASSERT_TRUE(Tap("CustomizeButton"));
  Frames(45);
  ASSERT_TRUE(world.Find("CustomizeWindow"));
  const sdl::Pixels first = Shot("customize_open");
  const engine::Rect area = DisplayArea();
  ASSERT_GT(area.width, 100);
  // The display's background is the panel's colour; the rifle and its turntable stand on it.
  const engine::Color background = content::ui_kit::kPanel;
  const float plain = first.Fraction(area, background, 0.03f);
  EXPECT_GT(plain, 0.3f) << "the display's own background fills the rest of the picture";
  EXPECT_LT(plain, 0.9f) << "a rifle stands in the picture";
  // The band across the middle of the picture, where the rifle lies, is mostly not background.
  const engine::Rect band{area.x + area.width * 0.25f, area.y + area.height * 0.5f, area.width * 0.5f,
                          area.height * 0.08f};
  EXPECT_LT(first.Fraction(band, background, 0.03f), 0.8f);

  // Rifle 1 while closed is a black silhouette; once followed and opened, its colours come back.
  ASSERT_TRUE(Tap("NextWeapon"));
  Frames(40);  // the slide has settled
  const sdl::Pixels closed = Shot("customize_closed");
  ASSERT_TRUE(Tap("FollowButton"));
  ASSERT_TRUE(Tap("OpenWeapon"));
  Frames(16);
  Shot("customize_reveal");
  Frames(static_cast<int>(60 * 3.4));
  const sdl::Pixels opened = Shot("customize_opened");
  int closedShape = 0, closedBlack = 0, openedShape = 0, openedBlack = 0;
  CountShape(closed, area, background, &closedShape, &closedBlack);
  CountShape(opened, area, background, &openedShape, &openedBlack);
  EXPECT_GT(closedShape, static_cast<int>(area.width * area.height * 0.05f)) << "the silhouette shows";
  EXPECT_GT(closedBlack, 3 * openedBlack + 200)
      << "closed: " << closedBlack << " of " << closedShape << " pixels near black; opened: " << openedBlack << " of "
      << openedShape;
}

}  // namespace
