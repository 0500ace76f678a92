// The match scene in the real renderer, coarsely: the display's plates sit in the top corners and
// the aiming overlay at the bottom, the sight comes up into the middle of the screen when the
// player holds a touch, and what the lens shows is the world magnified (its picture differs from
// the unzoomed view around it); at the hip the rifle shows as a rifle, clear of the display; while
// the sight is up the status line keeps off the scope's round view.
//
// With TS_SHOTS_DIR set, a tour also leaves PNGs there of every moment of a match (waiting for the
// first touch, aiming, the shot in flight, the hit, the finish window) in every language at the
// portrait sizes the game runs at, every rifle with every sight, and the Range scene.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/save_manager.h"
#include "engine/input.h"
#include "engine/store.h"
#include "match/magistrate.h"
#include "scenes/game_scene.h"
#include "scenes/match_arms.h"
#include "sdl/image.h"
#include "sdl_fixture.h"
#include "shooting/shooting_gun.h"
#include "shooting/shooting_player_controller.h"
#include "shooting/shooting_red_dot.h"
#include "tournament_local/scripted_client.h"

namespace {

/// Frames (1/60 s) from the scene opening until the boost machine, left alone, has closed and
/// started the match: 0.525 s to the start, 3.25 s of spin, up to 1 s of slowing, up to 1.25 s of
/// creeping and the 1 s pause make about 7 s; 9 s are allowed.
constexpr int kMachineFrames = 9 * 60;

class GameRenderTest : public sdltest::SdlTest {
 protected:
  void SetUp() override { Open(270, 480); }
  /// A window of width x height showing scene, in language (stored code) with the stored rifle and sight.
  void Open(int width, int height, int language = 0, int weapon = 0, int sight = 0, const char* scene = "Game") {
    engine::Log::SetEcho(false);
    if (!platform || world.screen().width != width || world.screen().height != height) {
      sdl::WindowOptions o = Small();
      o.width = width;
      o.height = height;
      Start(o);
    }
    world.input().SetDevice(&pointer);
    tournament::MatchInfo info;
    info.gameParameters["level"] = "10";
    client.matchInfo = info;
    tournament::TournamentClient::SetCurrent(&client);
    if (!registered_) {
      content::ShellOptions shell;
      shell.warmSounds = false;
      content::RegisterAllScenes(world, shell);
      registered_ = true;
    }
    world.store().SetInt("Language", language);
    world.store().SetInt("Weapon", weapon);
    world.store().SetInt("RedDot", sight);
    world.LoadSceneNow(scene);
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
  sdl::Pixels Shot(const std::string& name) {
    sdl::Pixels pixels = Draw();
    if (const char* dir = std::getenv("TS_SHOTS_DIR")) sdl::WritePng(pixels, std::string(dir) + "/" + name + ".png");
    return pixels;
  }
  /// Every vertex of the visible meshes under root, in screen pixels as camera sees them (z: depth).
  static std::vector<engine::Vec3> ScreenVertices(const engine::Camera& camera, const engine::GameObject& root) {
    std::vector<engine::Vec3> out;
    for (const engine::MeshRenderer* r : root.GetComponentsInChildren<engine::MeshRenderer>()) {
      const auto* filter = r->gameObject().GetComponent<engine::MeshFilter>();
      if (!filter || !filter->sharedMesh || !r->enabled()) continue;
      for (const engine::Vec3& v : filter->sharedMesh->positions())
        out.push_back(camera.WorldToScreenPoint(r->transform().TransformPoint(v)));
    }
    return out;
  }
  /// Screen box of the points in front of the camera.
  static engine::Rect BoxOf(const std::vector<engine::Vec3>& points) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const engine::Vec3& p : points) {
      if (p.z <= 0) continue;
      x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
      y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    return x1 < x0 ? engine::Rect{} : engine::Rect{x0, y0, x1 - x0, y1 - y0};
  }
  static bool Overlap(const engine::Rect& a, const engine::Rect& b) {
    return std::min(a.x + a.width, b.x + b.width) > std::max(a.x, b.x) &&
           std::min(a.y + a.height, b.y + b.height) > std::max(a.y, b.y);
  }
  engine::Rect ScreenRectOf(const char* name) {
    engine::GameObject* go = world.Find(name);
    return go ? engine::ui::RectTransformOf(*go).ScreenRect() : engine::Rect{};
  }
  /// Holds a touch in the middle until the sight is up, waits, releases; then waits for the next round.
  bool ShootOnce(int aimFrames = 20) {
    pointer.Press({width() * 0.5f, height() * 0.5f});
    if (!FramesUntil([&] { return shooter()->gamingStatus() == PlayerGamingStatus::Aim; }, 240)) return false;
    Frames(aimFrames);
    pointer.Release({width() * 0.5f, height() * 0.5f});
    return FramesUntil(
        [&] {
          return shooter()->gamingStatus() == PlayerGamingStatus::Wait ||
                 (Magistrate::Instance && Magistrate::Instance->GameEnded());
        },
        3600);
  }
  float width() { return static_cast<float>(world.screen().width); }
  float height() { return static_cast<float>(world.screen().height); }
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
  bool registered_ = false;
};

TEST_F(GameRenderTest, TheDisplaySitsAtTheEdgesAndTheSightMagnifiesTheMiddle) {
  ASSERT_TRUE(FramesUntil([&] { return Magistrate::Instance && Magistrate::Instance->GameStarted(); }, kMachineFrames));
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

// The boost machine in front of the dimmed match while it runs: the light reels with their
// coloured symbols stand out from the dark backdrop; once it has closed, the booster row at the
// bottom shows the icon each button won, in that booster's colour.
TEST_F(GameRenderTest, TheMachineRunsOverTheDimmedMatchAndTheBoostersShowWhatTheyWon) {
  for (float v : {0.1f, 0.1f, 0.1f}) client.values.push_back(v);  // ScoreBonus, ClearWind, None
  Frames(150);
  const sdl::Pixels spinning = Shot("game_machine");
  const engine::Rect reel = ScreenRectOf("Reel1");
  ASSERT_GT(reel.width, 0);
  const engine::Color reelMean = spinning.Mean(reel);
  EXPECT_GT(reelMean.r + reelMean.g + reelMean.b, 1.2f) << "the reels are light";
  EXPECT_GT(Spread(spinning, reel), 0.05f) << "symbols are drawn on them";
  const engine::Color corner = spinning.Mean({0, 0, 30, 30});
  EXPECT_LT(corner.r + corner.g + corner.b, 0.8f) << "the backdrop dims the match";

  ASSERT_TRUE(FramesUntil([&] { return Magistrate::Instance && Magistrate::Instance->GameStarted(); }, kMachineFrames));
  ASSERT_TRUE(FramesUntil([&] { return shooter()->gamingStatus() == PlayerGamingStatus::Wait; }, 120));
  Frames(40);  // the window has popped out, the row has opened
  const sdl::Pixels loaded = Shot("game_boosters");
  auto iconRect = [&](const char* button, const char* icon) {
    engine::GameObject* go = world.Find(button);
    engine::Transform* t = go ? go->transform().Find(icon) : nullptr;
    return t ? engine::ui::RectTransformOf(t->gameObject()).ScreenRect() : engine::Rect{};
  };
  const engine::Rect bonus = iconRect("Booster0", "IconScoreBonus"), calm = iconRect("Booster1", "IconClearWind");
  ASSERT_GT(bonus.width, 0);
  ASSERT_GT(calm.width, 0);
  const engine::Color purple = loaded.Mean(bonus), blue = loaded.Mean(calm);
  EXPECT_GT(purple.b, purple.g + 0.1f) << "the score bonus shows its purple tile";
  EXPECT_GT(purple.r, purple.g) << "the score bonus shows its purple tile";
  EXPECT_GT(blue.b, blue.r + 0.2f) << "the calm wind shows its blue tile";
  // The empty prize shows no icon: the button's plain face.
  const engine::Rect empty = ScreenRectOf("Booster2");
  EXPECT_LT(Spread(loaded, {empty.x + empty.width * 0.3f, empty.y + empty.height * 0.45f, empty.width * 0.4f,
                            empty.height * 0.3f}),
            0.05f);
}

// Every rifle with every sight: at the hip the whole rifle is in front of the eye and most of it in
// the picture, low and to the right, a good part of the screen wide (not a barrel poking in at a
// corner); brought up, its sight's lens sits in the middle and the status line keeps off it.
TEST_F(GameRenderTest, EveryRifleShowsAtTheHipAndTheStatusKeepsOffTheScope) {
  const auto rifles = content::MatchRifles().size();
  for (size_t weapon = 0; weapon < rifles; ++weapon)
    for (int sight = 0; sight < 3; ++sight) {
      SCOPED_TRACE("rifle " + std::to_string(weapon) + " sight " + std::to_string(sight));
      Open(270, 480, 0, static_cast<int>(weapon), sight);
      ASSERT_TRUE(
          FramesUntil([&] { return Magistrate::Instance && Magistrate::Instance->GameStarted(); }, kMachineFrames));
      Frames(20);
      ASSERT_TRUE(shooter()->gunController() && shooter()->redDot());
      const engine::Camera& eye = *shooter()->gunCamera();
      const std::vector<engine::Vec3> hip = ScreenVertices(eye, shooter()->gunController()->gameObject());
      ASSERT_FALSE(hip.empty());
      size_t inFront = 0, inPicture = 0;
      for (const engine::Vec3& p : hip) {
        inFront += p.z > eye.nearClipPlane;
        inPicture += p.z > eye.nearClipPlane && p.x >= 0 && p.x <= width() && p.y >= 0 && p.y <= height();
      }
      EXPECT_EQ(inFront, hip.size()) << "no part of the rifle is behind the eye";
      EXPECT_GT(static_cast<float>(inPicture), 0.6f * static_cast<float>(hip.size()))
          << "most of the rifle is in the picture";
      const engine::Rect box = BoxOf(hip);
      const float seenWidth = std::min(box.x + box.width, width()) - std::max(box.x, 0.0f);
      EXPECT_GT(seenWidth, 0.3f * width()) << "the rifle reads as a rifle, not a barrel at the edge";
      EXPECT_LT(box.y + box.height * 0.5f, 0.5f * height()) << "held low";
      EXPECT_GT(box.x + box.width * 0.5f, 0.5f * width()) << "held to the right";
      EXPECT_LT(box.y + box.height, ScreenRectOf("StatusPlate").y) << "the rifle stays under the status line";

      // Up at the eye: the status line ("Let's Start!" is still showing) moves off the lens.
      pointer.Press({135, 240});
      ASSERT_TRUE(FramesUntil([&] { return shooter()->gamingStatus() == PlayerGamingStatus::Aim; }, 240));
      Frames(10);
      const engine::Rect lens = BoxOf(ScreenVertices(eye, shooter()->redDot()->lens->gameObject()));
      EXPECT_NEAR(lens.x + lens.width * 0.5f, width() * 0.5f, 0.05f * width()) << "the lens is in the middle";
      EXPECT_NEAR(lens.y + lens.height * 0.5f, height() * 0.5f, 0.05f * height());
      EXPECT_GT(lens.width, 0.4f * width()) << "the scope's view is large";
      engine::GameObject* status = world.Find("StatusPop");
      ASSERT_NE(status, nullptr);
      EXPECT_GT(engine::ui::EffectiveAlpha(*status), 0.5f) << "the status still shows";
      EXPECT_FALSE(Overlap(ScreenRectOf("StatusPlate"), lens)) << "the status line is over the scope";
      EXPECT_FALSE(Overlap(ScreenRectOf("StatusPlate"), ScreenRectOf("AimPlate")))
          << "the status line is over the aim bar";
      pointer.Release({135, 240});
      ASSERT_TRUE(FramesUntil([&] { return shooter()->gamingStatus() == PlayerGamingStatus::ShowHitPos; }, 2400));
      Frames(5);
      EXPECT_FALSE(Overlap(ScreenRectOf("StatusPlate"), lens)) << "the hit's status is over the scope";
      Frames(200);
      EXPECT_GT(ScreenRectOf("StatusPlate").y, 0.6f * height()) << "back under the top bar for the next touch";
    }
}

// ---------------------------------------------------------------- screenshots

struct ShotCase {
  const char* language;  // as stored: EN, RU, DE, ES = 0..3
  int code;
  int width, height;
};

std::string ShotName(const ::testing::TestParamInfo<ShotCase>& info) {
  return std::string(info.param.language) + "_" + std::to_string(info.param.width) + "x" +
         std::to_string(info.param.height);
}

class GameShots : public GameRenderTest, public ::testing::WithParamInterface<ShotCase> {
 protected:
  void SetUp() override {
    if (!std::getenv("TS_SHOTS_DIR")) GTEST_SKIP() << "set TS_SHOTS_DIR to a folder for the pictures";
    const ShotCase& c = GetParam();
    Open(c.width, c.height, c.code);
  }
  std::string Prefix() const { return ShotName({GetParam(), 0}) + "_"; }
};

// A whole match: waiting, aiming, the shot in flight, the hit, then the other four shots and the
// finish window while its total counts up and after it has.
TEST_P(GameShots, AWholeMatch) {
  ASSERT_TRUE(FramesUntil([&] { return Magistrate::Instance && Magistrate::Instance->GameStarted(); }, kMachineFrames));
  Frames(20);
  Shot(Prefix() + "1_waiting");
  const engine::Vec2 middle{width() * 0.5f, height() * 0.5f};
  pointer.Press(middle);
  ASSERT_TRUE(FramesUntil([&] { return shooter()->gamingStatus() == PlayerGamingStatus::Aim; }, 240));
  Frames(20);
  Shot(Prefix() + "2_aiming");
  pointer.Release(middle);
  ASSERT_TRUE(FramesUntil([&] { return shooter()->gamingStatus() == PlayerGamingStatus::BulletFly; }, 60));
  Frames(30);
  Shot(Prefix() + "3_bullet");
  ASSERT_TRUE(FramesUntil([&] { return shooter()->gamingStatus() == PlayerGamingStatus::ShowHitPos; }, 2400));
  Frames(6);
  Shot(Prefix() + "4_hit");
  ASSERT_TRUE(FramesUntil([&] { return shooter()->gamingStatus() == PlayerGamingStatus::Wait; }, 600));
  for (int shot = 1; shot < 5 && !Magistrate::Instance->GameEnded(); ++shot) ASSERT_TRUE(ShootOnce(20 + 15 * shot));
  ASSERT_TRUE(FramesUntil([&] { return Magistrate::Instance->GameEnded(); }, 600));
  Frames(20);
  Shot(Prefix() + "5_finish_counting");
  Frames(240);
  Shot(Prefix() + "6_finish");
}

std::vector<ShotCase> ShotCases() {
  std::vector<ShotCase> cases;
  const char* languages[] = {"EN", "RU", "DE", "ES"};
  for (int code = 0; code < 4; ++code)
    for (auto [w, h] : {std::pair{540, 960}, std::pair{1080, 2400}}) cases.push_back({languages[code], code, w, h});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Match, GameShots, ::testing::ValuesIn(ShotCases()), ShotName);

// Every rifle with every sight at the hip and at the eye, and the Range scene.
TEST_F(GameRenderTest, ArmsAndRangeShots) {
  if (!std::getenv("TS_SHOTS_DIR")) GTEST_SKIP() << "set TS_SHOTS_DIR to a folder for the pictures";
  for (size_t weapon = 0; weapon < content::MatchRifles().size(); ++weapon)
    for (int sight = 0; sight < 3; ++sight) {
      Open(540, 960, 0, static_cast<int>(weapon), sight);
      ASSERT_TRUE(
          FramesUntil([&] { return Magistrate::Instance && Magistrate::Instance->GameStarted(); }, kMachineFrames));
      Frames(20);
      const std::string name = "arms_rifle" + std::to_string(weapon) + "_sight" + std::to_string(sight);
      Shot(name + "_hip");
      pointer.Press({270, 480});
      ASSERT_TRUE(FramesUntil([&] { return shooter()->gamingStatus() == PlayerGamingStatus::Aim; }, 240));
      Frames(20);
      Shot(name + "_eye");
      pointer.Release({270, 480});
    }
  for (auto [w, h] : {std::pair{540, 960}, std::pair{1080, 2400}}) {
    Open(w, h, 0, 0, 0, "Range");
    Frames(240);  // the dropped targets have landed
    Shot("range_" + std::to_string(w) + "x" + std::to_string(h));
  }
}

}  // namespace
