// Every shipped screen (boot, main menu, settings, the six tutorial pages, the lobby, the match's
// boost machine before, during and after its spin, the display with the booster row while waiting,
// aiming and showing a hit, the customisation window, its settings, quit and finish windows, and the
// room behind the lobby's progression button), laid out in every language at the portrait sizes the game runs at,
// and measured with the renderer's own font and text layout: each text fits its box, stays out of
// the screen's outer 48 units, and runs into no other text and no picture; each button is a
// thumb-sized target.
//
// With TS_SCREENS_DIR set the tour also renders every stop and writes it there as a PNG, for
// looking at the screens as a player would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "boost_hud/boost_machine.h"
#include "engine/log.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "headless/runner.h"
#include "match/magistrate.h"
#include "progression/progression_tables.h"
#include "scenes/game_scene.h"
#include "scenes/shell_scenes.h"
#include "sdl/font.h"
#include "sdl/image.h"
#include "sdl/platform.h"
#include "sdl_fixture.h"
#include "shooting/shooting_player_controller.h"
#include "tournament/custom_data.h"
#include "tournament_local/lobby_view.h"
#include "tournament_local/local_service.h"

namespace {

using engine::GameObject;
using engine::Rect;
using engine::Vec2;
using engine::ui::Graphic;
using engine::ui::Image;
using engine::ui::Text;

constexpr float kSafeMargin = 48;  // canvas units kept clear at every screen edge
constexpr float kMinTarget = 132;  // canvas units, the smallest touch target
constexpr float kSlack = 0.5f;     // pixels of rounding forgiven at every comparison

struct Portrait {
  int width, height;
};
struct Case {
  const char* language;  // as stored: EN, RU, DE, ES = 0..3
  int code;
  Portrait size;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.language << " " << c.size.width << "x" << c.size.height; }

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  return std::string(info.param.language) + "_" + std::to_string(info.param.size.width) + "x" +
         std::to_string(info.param.size.height);
}

// Screen-pixel boxes.
struct Box {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Overlaps(const Box& o) const {
    return std::min(x1, o.x1) - std::max(x0, o.x0) > kSlack && std::min(y1, o.y1) - std::max(y0, o.y0) > kSlack;
  }
  bool Contains(const Box& o) const {
    return o.x0 >= x0 - kSlack && o.y0 >= y0 - kSlack && o.x1 <= x1 + kSlack && o.y1 <= y1 + kSlack;
  }
};
Box BoxOf(const Rect& r) { return {r.x, r.y, r.x + r.width, r.y + r.height}; }
std::ostream& operator<<(std::ostream& out, const Box& b) {
  return out << "(" << b.x0 << ", " << b.y0 << ")-(" << b.x1 << ", " << b.y1 << ")";
}

std::string PathOf(const GameObject& go) {
  std::string path = go.name();
  for (const engine::Transform* t = go.transform().parent(); t; t = t->parent())
    path = t->gameObject().name() + "/" + path;
  return path;
}

bool IsAncestor(const GameObject& ancestor, const GameObject& go) {
  for (const engine::Transform* t = go.transform().parent(); t; t = t->parent())
    if (&t->gameObject() == &ancestor) return true;
  return false;
}

// Pictures that text must keep clear of: the tutorial pages' art and the emblems of the menu and
// the boot screen. The nearest such ancestor, or null.
const GameObject* ArtRootOf(const GameObject& go) {
  static const std::vector<std::string> kArt = {"Art", "Emblem", "EmblemSight", "Target", "Sight"};
  const GameObject* found = nullptr;
  for (const engine::Transform* t = &go.transform(); t; t = t->parent())
    if (std::find(kArt.begin(), kArt.end(), t->gameObject().name()) != kArt.end()) found = &t->gameObject();
  return found;
}

/// The text as the renderer lays it out: the same runs, the same best-fit search, the same layout.
struct Measured {
  sdl::TextBlock block;
  int size = 0;
};
Measured Measure(const sdl::FontAtlas& font, const Text& text) {
  const Rect rect = text.rectTransform()->rect();
  const bool bold = text.fontStyle == Text::FontStyle::Bold || text.fontStyle == Text::FontStyle::BoldAndItalic;
  auto runsAt = [&](int size) {
    std::vector<engine::ui::TextRun> runs;
    if (text.richText)
      runs = engine::ui::ParseRichText(text.text, text.color, size);
    else
      runs.push_back({text.text, text.color, size, false, false});
    for (auto& run : runs) run.bold = run.bold || bold;
    return runs;
  };
  int size = text.fontSize;
  if (text.bestFit) {
    int lo = std::min(text.bestFitMinSize, text.bestFitMaxSize),
        hi = std::max(text.bestFitMinSize, text.bestFitMaxSize);
    size = lo;
    while (lo <= hi) {
      const int mid = lo + (hi - lo) / 2;
      const sdl::TextBlock probe = sdl::LayoutText(font, runsAt(mid), rect, text.alignment, text.lineSpacing);
      if (!probe.overflowsWidth && probe.size.y <= rect.height + 1e-3f) {
        size = mid;
        lo = mid + 1;
      } else {
        hi = mid - 1;
      }
    }
  }
  return {sdl::LayoutText(font, runsAt(size), rect, text.alignment, text.lineSpacing), size};
}

/// Screen box of the glyphs' ink (empty text: the pivot).
Box InkOf(const Text& text, const sdl::TextBlock& block) {
  const engine::ui::RectTransform& rt = *text.rectTransform();
  if (block.glyphs.empty()) {
    const Vec2 p = rt.ScreenPosition();
    return {p.x, p.y, p.x, p.y};
  }
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (const sdl::PlacedGlyph& g : block.glyphs) {
    x0 = std::min(x0, g.quad.x);
    y0 = std::min(y0, g.quad.y);
    x1 = std::max(x1, g.quad.x + g.quad.width + g.slant);
    y1 = std::max(y1, g.quad.y + g.quad.height);
  }
  const Vec2 a = rt.LocalToScreenPoint({x0, y0}), b = rt.LocalToScreenPoint({x1, y1});
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

float AlphaOf(const Graphic& g) { return g.color.a * g.tint.a * engine::ui::EffectiveAlpha(g.gameObject()); }

class ScreenTour : public ::testing::TestWithParam<Case> {
 protected:
  static void SetUpTestSuite() { sdltest::UseHeadlessDrivers(); }

  void SetUp() override {
    engine::Log::SetEcho(false);
    std::string error;
    font_ = &sdl::FontAtlas::Shared(&error);
    ASSERT_TRUE(font_->loaded()) << error;
    const Portrait size = GetParam().size;
    world.screen().width = size.width;
    world.screen().height = size.height;
    if (const char* dir = std::getenv("TS_SCREENS_DIR")) {
      shotDir_ = dir;
      sdl::WindowOptions window;
      window.width = size.width;
      window.height = size.height;
      window.audio = false;
      platform_.emplace(world, window);
    }
    runner_ = std::make_unique<headless::Runner>(world);  // after the window: its pointer wins
    service_ = std::make_unique<tournament_local::LocalTournamentService>(world);
    tournament::TournamentClient::SetCurrent(service_.get());
    content::ShellOptions shell;
    shell.addToBoot = [](engine::World& w) { content::AddProgressionRecord(w); };
    shell.warmSounds = false;
    content::RegisterAllScenes(world, shell);
    world.LoadSceneNow(content::kBootScene);
    world.store().SetInt("Language", GetParam().code);
  }
  void TearDown() override {
    tournament::TournamentClient::SetCurrent(nullptr);
    engine::Log::SetMinimumLevel(engine::LogLevel::Info);  // the boot quiets the process-wide log
    runner_.reset();
    service_.reset();
    platform_.reset();
  }

  void Run(uint64_t frames) { runner_->Run(frames); }
  bool Tap(const std::string& name) {
    GameObject* go = world.Find(name);
    if (!go || !go->activeInHierarchy()) return false;
    TapOn(*go);
    return true;
  }
  /// Taps the active object named name under root.
  bool TapOn(GameObject& root, const std::string& name) {
    for (engine::ui::Button* button : root.GetComponentsInChildren<engine::ui::Button>())
      if (button->gameObject().name() == name && button->gameObject().activeInHierarchy()) {
        TapOn(button->gameObject());
        return true;
      }
    return false;
  }
  void TapOn(GameObject& go) {
    const Rect r = engine::ui::RectTransformOf(go).ScreenRect();
    const Vec2 at{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    runner_->pointer().Press(at);
    runner_->Run(2);
    runner_->pointer().Release(at);
    runner_->Run(2);
  }

  /// Checks the screen as it is now (and writes its picture when asked to).
  void Look(const std::string& screen) {
    SCOPED_TRACE(screen);
    ++stops_;
    if (platform_) {
      platform_->Render();
      const sdl::Pixels pixels = platform_->ReadPixels();
      platform_->Present();
      const std::string file = shotDir_ + "/" + CaseName({GetParam(), 0}) + "_" + screen + ".png";
      EXPECT_TRUE(sdl::WritePng(pixels, file)) << file;
    }
    const std::vector<Graphic*> drawn = engine::ui::GraphicsInDrawOrder(world);
    struct Shown {
      const Text* text;
      Box ink;
      size_t order;
    };
    std::vector<Shown> texts;
    const float width = static_cast<float>(world.screen().width), height = static_cast<float>(world.screen().height);
    for (size_t i = 0; i < drawn.size(); ++i) {
      const auto* text = dynamic_cast<const Text*>(drawn[i]);
      if (!text || text->PlainText().empty() || AlphaOf(*text) < 0.05f) continue;
      const Measured m = Measure(*font_, *text);
      const Rect box = text->rectTransform()->rect();
      const std::string who = PathOf(text->gameObject()) + " \"" + text->text + "\"";
      EXPECT_FALSE(m.block.overflowsWidth || m.block.size.y > box.height + 1e-3f)
          << who << " at size " << m.size << " measures " << m.block.size.x << " x " << m.block.size.y
          << " units in its " << box.width << " x " << box.height << " box";
      EXPECT_GE(m.size, 32) << who << " is drawn smaller than the smallest readable size";
      Box ink = InkOf(*text, m.block);
      // Inside a scroll view only the part in its viewport is drawn; a line scrolled out of it is not.
      if (const std::optional<Rect> clip = engine::ui::ClipRect(text->gameObject())) {
        const Box c = BoxOf(*clip);
        ink = {std::max(ink.x0, c.x0), std::max(ink.y0, c.y0), std::min(ink.x1, c.x1), std::min(ink.y1, c.y1)};
        if (ink.x1 - ink.x0 <= kSlack || ink.y1 - ink.y0 <= kSlack) continue;
      }
      const float margin = kSafeMargin * engine::ui::CanvasOf(text->gameObject())->scaleFactor();
      EXPECT_TRUE((Box{margin, margin, width - margin, height - margin}.Contains(ink)))
          << who << " reaches into the screen's outer " << kSafeMargin << " units: " << ink;
      // Under a window's backdrop: hidden, so it may sit anywhere.
      bool covered = false;
      for (size_t j = i + 1; j < drawn.size() && !covered; ++j)
        covered = dynamic_cast<const Image*>(drawn[j]) && AlphaOf(*drawn[j]) >= 0.5f &&
                  BoxOf(drawn[j]->rectTransform()->ScreenRect()).Contains(ink);
      if (!covered) texts.push_back({text, ink, i});
    }
    for (size_t a = 0; a < texts.size(); ++a)
      for (size_t b = a + 1; b < texts.size(); ++b)
        EXPECT_FALSE(texts[a].ink.Overlaps(texts[b].ink))
            << PathOf(texts[a].text->gameObject()) << " \"" << texts[a].text->text << "\" " << texts[a].ink
            << " runs into " << PathOf(texts[b].text->gameObject()) << " \"" << texts[b].text->text << "\" "
            << texts[b].ink;
    for (const Shown& t : texts) {
      const GameObject* ownArt = ArtRootOf(t.text->gameObject());
      // A text on a plate of its own (a window's panel, a card) hides what lies under the plate.
      size_t firstAbove = 0;
      for (size_t i = 0; i < t.order; ++i)
        if (dynamic_cast<const Image*>(drawn[i]) && AlphaOf(*drawn[i]) >= 0.9f &&
            IsAncestor(drawn[i]->gameObject(), t.text->gameObject()))
          firstAbove = i + 1;
      for (size_t i = firstAbove; i < t.order; ++i) {
        const auto* image = dynamic_cast<const Image*>(drawn[i]);
        if (!image || AlphaOf(*image) < 0.05f) continue;
        const GameObject* art = ArtRootOf(image->gameObject());
        if (!art || art == ownArt || IsAncestor(image->gameObject(), t.text->gameObject())) continue;
        // Pictures on a canvas below are hidden by this one's backdrop.
        if (&engine::ui::CanvasOf(image->gameObject())->rootCanvas() !=
            &engine::ui::CanvasOf(t.text->gameObject())->rootCanvas())
          continue;
        const Box picture = BoxOf(image->rectTransform()->ScreenRect());
        EXPECT_FALSE(picture.Overlaps(t.ink))
            << PathOf(t.text->gameObject()) << " \"" << t.text->text << "\" " << t.ink << " is drawn over the picture "
            << PathOf(image->gameObject()) << " " << picture;
      }
    }
    for (Graphic* g : drawn) {
      // A tutorial page's art stays inside its frame, clear of the page's texts and buttons.
      const GameObject* art = ArtRootOf(g->gameObject());
      if (art && art->name() == "Art" && dynamic_cast<Image*>(g) && AlphaOf(*g) >= 0.05f) {
        EXPECT_TRUE(BoxOf(engine::ui::RectTransformOf(const_cast<GameObject&>(*art)).ScreenRect())
                        .Contains(BoxOf(g->rectTransform()->ScreenRect())))
            << PathOf(g->gameObject()) << " is drawn outside its page's picture frame";
      }
    }
    for (engine::ui::Button* button : world.FindObjectsOfType<engine::ui::Button>(false)) {
      if (!button->gameObject().activeInHierarchy() || !button->isActiveAndEnabled()) continue;
      const float scale = engine::ui::CanvasOf(button->gameObject())->scaleFactor();
      const Rect r = engine::ui::RectTransformOf(button->gameObject()).ScreenRect();
      EXPECT_GE(std::min(r.width, r.height) / scale, kMinTarget - kSlack)
          << PathOf(button->gameObject()) << " is a " << r.width / scale << " x " << r.height / scale
          << " units touch target";
    }
  }

  engine::World world;
  std::unique_ptr<headless::Runner> runner_;
  std::unique_ptr<tournament_local::LocalTournamentService> service_;
  int stops_ = 0;

 private:
  const sdl::FontAtlas* font_ = nullptr;
  std::optional<sdl::Platform> platform_;
  std::string shotDir_;
};

TEST_P(ScreenTour, EveryScreenFitsItsTextsInEveryLanguage) {
  Run(20);
  Look("boot");
  ASSERT_TRUE(runner_->RunUntil([&] { return world.activeScene() == "MainMenu"; }, 900));
  Run(60);
  Look("menu");

  ASSERT_TRUE(Tap("Settings"));
  Run(45);
  Look("settings");
  ASSERT_TRUE(Tap("Close"));
  Run(45);

  ASSERT_TRUE(Tap("AchievementsButton"));
  Run(45);
  Look("menu_achievements");
  ASSERT_TRUE(TapOn(*world.Find("AchievementsWindow"), "Close"));
  Run(45);

  ASSERT_TRUE(Tap("Tutorial"));
  Run(45);
  for (int page = 0; page < 6; ++page) {
    Look("tutorial" + std::to_string(page + 1));
    ASSERT_TRUE(Tap("Step" + std::to_string(page) + "Next")) << "page " << page + 1;
    Run(45);
  }

  // A few results with the longest names, so the lobby's list is full; one from an earlier seed.
  for (const tournament_local::TournamentDef& t : service_->tournaments())
    service_->store().AddResult({t.name, t.seed, t.level, 12345});
  service_->store().AddResult({"Summit Masters", 98765432101234ull, 12, 12345});
  ASSERT_TRUE(Tap("Play"));
  Run(30);
  ASSERT_TRUE(service_->screenTaken());
  Look("lobby");

  TapOn(service_->lobby()->tournamentButtons().at(0)->gameObject());
  // The boost machine: popped open before its reels start, spinning at full speed, and settled
  // with its results named under the reels.
  ASSERT_TRUE(runner_->RunUntil([&] { return world.activeScene() == "Game" && BoostMachine::Instance; }, 600));
  GameObject* panel = &world.Find("BoostWindow")->transform().Find("Panel")->gameObject();
  ASSERT_TRUE(runner_->RunUntil([&] { return panel->transform().localScale().x >= 0.99f; }, 60));
  EXPECT_TRUE(BoostMachine::Instance->FirstClick) << "the reels started before the window had opened";
  Look("machine");
  auto reels = [](auto condition) {
    for (const SpinInfo& reel : BoostMachine::Instance->Spinners)
      if (!condition(reel)) return false;
    return true;
  };
  ASSERT_TRUE(runner_->RunUntil(
      [&] { return reels([](const SpinInfo& r) { return r.MaxSpeed > 0 && r.Speed >= r.MaxSpeed; }); }, 300));
  Look("machine_spin");
  ASSERT_TRUE(runner_->RunUntil([&] { return reels([](const SpinInfo& r) { return r.SpinEnd; }); }, 300));
  Run(2);
  Look("machine_won");
  ASSERT_TRUE(runner_->RunUntil([] { return Magistrate::Instance && Magistrate::Instance->GameStarted(); }, 300));
  Run(30);
  Look("match");
  // The customisation window: the first rifle with the red dots (red dot 1 openable for the stop,
  // so its open button shows too), then rifle 1 with its follow button.
  world.store().SetInt("Miss_1_Achievement", 1);
  ASSERT_TRUE(Tap("CustomizeButton"));
  Run(45);
  Look("customize");
  ASSERT_TRUE(Tap("NextWeapon"));
  Run(40);
  Look("customize_locked");
  ASSERT_TRUE(Tap("CustomizeClose"));
  Run(45);
  world.store().SetInt("Miss_1_Achievement", 0);
  ASSERT_TRUE(Magistrate::Instance->GameStarted()) << "closing the window resumes the match";
  ASSERT_TRUE(Tap("PauseButton"));
  Run(45);
  Look("match_settings");
  ASSERT_TRUE(Tap("AchievementsButton"));
  Run(45);
  Look("match_achievements");
  ASSERT_TRUE(TapOn(*world.Find("AchievementsWindow"), "Close"));
  Run(45);
  ASSERT_TRUE(Tap("QuitGame"));
  Run(45);
  Look("match_quit");
  ASSERT_TRUE(Tap("Cancel"));
  Run(45);
  ASSERT_TRUE(TapOn(*world.Find("SettingsWindow"), "Close"));
  Run(45);
  for (int shot = 0; shot < 5 && !Magistrate::Instance->GameEnded(); ++shot) {
    auto status = [] { return ShootingPlayerController::instance()->gamingStatus(); };
    const Vec2 middle{world.screen().width * 0.5f, world.screen().height * 0.5f};
    runner_->pointer().Press(middle);
    ASSERT_TRUE(runner_->RunUntil([&] { return status() == PlayerGamingStatus::Aim; }, 240)) << "shot " << shot + 1;
    Run(20);
    if (shot == 0) Look("aiming");
    runner_->pointer().Release(middle);
    ASSERT_TRUE(runner_->RunUntil([&] { return status() == PlayerGamingStatus::ShowHitPos; }, 2400));
    Run(10);
    if (shot == 0) Look("hit");
    ASSERT_TRUE(
        runner_->RunUntil([&] { return status() == PlayerGamingStatus::Wait || Magistrate::Instance->GameEnded(); },
                          600));
  }
  ASSERT_TRUE(runner_->RunUntil([] { return Magistrate::Instance->GameEnded(); }, 600));
  Run(240);
  Look("finish");
  ASSERT_TRUE(Tap("Submit"));
  ASSERT_TRUE(runner_->RunUntil([&] { return service_->screenTaken(); }, 600)) << "Submit leads back to the lobby";
  Run(30);
  // The results panel, its newest row with the replay just recorded.
  TapOn(service_->lobby()->resultsButton()->gameObject());
  Run(2);
  ASSERT_TRUE(service_->lobby()->resultsPanel()->activeInHierarchy());
  Look("lobby_results");
  TapOn(service_->lobby()->panelBackButton()->gameObject());
  Run(2);

  TapOn(service_->lobby()->progressionButton()->gameObject());
  Run(120);
  Look("room");
  ASSERT_TRUE(Tap("AllBadges"));
  Run(45);
  Look("room_panel");
  EXPECT_EQ(stops_, 26);
}

std::vector<Case> Cases() {
  std::vector<Case> cases;
  const Portrait sizes[] = {{540, 960}, {1080, 2400}, {1080, 2520}};
  const char* languages[] = {"EN", "RU", "DE", "ES"};
  for (int code = 0; code < 4; ++code)
    for (Portrait size : sizes) cases.push_back({languages[code], code, size});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Shell, ScreenTour, ::testing::ValuesIn(Cases()), CaseName);

}  // namespace
