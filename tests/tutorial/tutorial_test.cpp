// The first-run tutorial: paging forward and back with the button-hiding page change, the page
// dots, completion (also with no tutorial alive, and with two started), and the shipped template.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/save_manager.h"
#include "engine/animation.h"
#include "engine/log.h"
#include "engine/template.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "headless/runner.h"
#include "scenes/tutorial_template.h"
#include "scenes/ui_kit.h"
#include "tutorial/tutorial_controller.h"

using engine::GameObject;
using engine::World;

namespace {

constexpr double kFrame = 1.0 / 60.0;

/// Builds a small tutorial template: `pages` pages with a back and a next button each, one dot per
/// page (the last without a "Tick" when `lastDotUnticked`), a "Close" button that belongs to no page,
/// and a transition far longer than any test so "played" stays visible.
engine::Template::Recipe SmallTutorial(int pages, bool lastDotUnticked = false) {
  return [pages, lastDotUnticked](GameObject& root) {
    World& w = root.world();
    auto* tutorial = root.AddComponent<TutorialController>();
    GameObject* steps = engine::ui::CreateUIObject(w, "Steps", &root.transform());
    auto* turn = steps->AddComponent<engine::ClipPlayer>();
    turn->playAutomatically = false;
    turn->AddClip(engine::clips::Pulse("Turn", 0.05f, 60));
    tutorial->StepsParent = turn;

    GameObject* close = engine::ui::CreateUIObject(w, "Close", &root.transform());
    tutorial->AllButtons.push_back(close->AddComponent<engine::ui::Button>());
    for (int i = 0; i < pages; ++i) {
      const std::string n = std::to_string(i);
      GameObject* page = engine::ui::CreateUIObject(w, "Page" + n, &steps->transform());
      page->SetActive(false);
      StepInfo info{page, {}};
      for (const char* kind : {"Back", "Next"}) {
        GameObject* b = engine::ui::CreateUIObject(w, kind + n, &root.transform());
        auto* button = b->AddComponent<engine::ui::Button>();
        b->SetActive(false);
        info.StepButtons.push_back(button);
        tutorial->AllButtons.push_back(button);
      }
      tutorial->Steps.push_back(info);
      GameObject* dot = engine::ui::CreateUIObject(w, "Dot" + n, &root.transform());
      tutorial->Points.push_back(dot->AddComponent<engine::ui::Image>());
      if (!(lastDotUnticked && i == pages - 1)) {
        GameObject* tick = engine::ui::CreateUIObject(w, "Tick", &dot->transform());
        tick->AddComponent<engine::ui::Image>();
      }
    }
  };
}

struct TutorialTest : ::testing::Test {
  World world;

  void SetUp() override { world.CreateObject("SaveManager")->AddComponent<SaveManager>(); }

  void UseTemplate(engine::Template::Recipe recipe) {
    world.resources().Add<engine::Template>(TutorialController::kTemplatePath,
                                            std::make_shared<engine::Template>("Tutorial", std::move(recipe)));
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Step(kFrame);
  }
  /// Past the 0.1 s page change.
  void Settle() { Frames(8); }

  static bool Shown(const GameObject* go) { return go && go->activeSelf(); }
  static bool Shown(const engine::Ref<GameObject>& go) { return Shown(go.get()); }
  static bool Shown(const engine::Ref<engine::ui::Button>& b) { return b && b->gameObject().activeSelf(); }

  /// Index of the only page shown, -1 for none, -2 for several.
  static int ShownPage(const TutorialController& t) {
    int shown = -1;
    for (size_t i = 0; i < t.Steps.size(); ++i)
      if (Shown(t.Steps[i].Step)) shown = shown == -1 ? static_cast<int>(i) : -2;
    return shown;
  }
  /// Buttons shown, by object name.
  static std::vector<std::string> ShownButtons(const TutorialController& t) {
    std::vector<std::string> out;
    for (const auto& b : t.AllButtons)
      if (Shown(b)) out.push_back(b->gameObject().name());
    return out;
  }
  /// Dots whose "Tick" is shown.
  static std::vector<size_t> TickedDots(const TutorialController& t) {
    std::vector<size_t> out;
    for (size_t i = 0; i < t.Points.size(); ++i)
      if (engine::Transform* tick = t.Points[i]->transform().Find("Tick"); tick && tick->gameObject().activeSelf())
        out.push_back(i);
    return out;
  }
  static bool TransitionPlayed(const TutorialController& t) { return t.StepsParent->IsPlaying(); }
};

using Names = std::vector<std::string>;
using Dots = std::vector<size_t>;

}  // namespace

TEST_F(TutorialTest, ThreePagesWalkForwardAndTheThirdNextCompletesWithoutShowingAPage) {
  UseTemplate(SmallTutorial(3));
  TutorialController* t = TutorialController::StartTutorial();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(TutorialController::Instance.get(), t);
  EXPECT_EQ(t->Step, 0);
  EXPECT_EQ(TickedDots(*t), Dots{0});
  Settle();
  EXPECT_EQ(ShownPage(*t), 0);
  EXPECT_EQ(ShownButtons(*t), (Names{"Back0", "Next0"}));
  EXPECT_FALSE(TransitionPlayed(*t));  // the first page comes without the transition

  for (int page = 1; page < 3; ++page) {
    t->NextStep();
    EXPECT_EQ(t->Step, page);
    EXPECT_EQ(TickedDots(*t), Dots{static_cast<size_t>(page)});
    EXPECT_TRUE(ShownButtons(*t).empty());
    EXPECT_TRUE(TransitionPlayed(*t));
    Settle();
    EXPECT_EQ(ShownPage(*t), page);
    const std::string n = std::to_string(page);
    EXPECT_EQ(ShownButtons(*t), (Names{"Back" + n, "Next" + n}));
  }
  EXPECT_EQ(SaveManager::Load("TutorialCompleted"), 0);

  GameObject* root = &t->gameObject();
  const engine::Ref<GameObject> alive = root;
  t->NextStep();  // past the last page
  EXPECT_EQ(SaveManager::Load("TutorialCompleted"), 1);
  // No page change was started: the last page and its buttons stay as they were until removed.
  EXPECT_EQ(ShownButtons(*t), (Names{"Back2", "Next2"}));
  EXPECT_EQ(TickedDots(*t), Dots{2});
  world.Step(kFrame);
  EXPECT_FALSE(alive);
  EXPECT_FALSE(TutorialController::Instance);
  EXPECT_EQ(world.Find("Tutorial"), nullptr);
}

TEST_F(TutorialTest, BackOnTheFirstPageHidesTheButtonsBrieflyAndShowsItAgainWithoutTheTransition) {
  UseTemplate(SmallTutorial(3));
  TutorialController* t = TutorialController::StartTutorial();
  Settle();
  ASSERT_EQ(ShownPage(*t), 0);

  t->PreviousStep();
  EXPECT_EQ(t->Step, 0);
  EXPECT_TRUE(ShownButtons(*t).empty());
  EXPECT_EQ(ShownPage(*t), 0);  // the page itself stays up
  Frames(5);                    // 0.083 s: still changing
  EXPECT_TRUE(ShownButtons(*t).empty());
  Frames(2);  // 0.117 s
  EXPECT_EQ(ShownButtons(*t), (Names{"Back0", "Next0"}));
  EXPECT_EQ(ShownPage(*t), 0);
  EXPECT_EQ(TickedDots(*t), Dots{0});
  EXPECT_FALSE(TransitionPlayed(*t));

  // Back from page 1 lands on page 0, again without the transition replaying.
  t->NextStep();
  Settle();
  t->StepsParent->Stop();
  t->PreviousStep();
  EXPECT_EQ(t->Step, 0);
  EXPECT_FALSE(TransitionPlayed(*t));
  Settle();
  EXPECT_EQ(ShownPage(*t), 0);
  EXPECT_EQ(SaveManager::Load("TutorialCompleted"), 0);
}

TEST_F(TutorialTest, OnlyTheCurrentDotShowsItsTickAndADotWithoutOneIsSkipped) {
  UseTemplate(SmallTutorial(3, /*lastDotUnticked=*/true));
  TutorialController* t = TutorialController::StartTutorial();
  EXPECT_EQ(TickedDots(*t), Dots{0});
  t->NextStep();
  EXPECT_EQ(TickedDots(*t), Dots{1});
  t->NextStep();  // the last dot has no tick: none shows, and the page still changes
  EXPECT_EQ(TickedDots(*t), Dots{});
  Settle();
  EXPECT_EQ(ShownPage(*t), 2);
  t->PreviousStep();
  EXPECT_EQ(TickedDots(*t), Dots{1});
}

TEST_F(TutorialTest, ATemplateWithoutPagesShowsNothingAndTheFirstNextCompletes) {
  UseTemplate(SmallTutorial(0));
  TutorialController* t = TutorialController::StartTutorial();
  ASSERT_NE(t, nullptr);
  Settle();
  EXPECT_TRUE(ShownButtons(*t).empty());  // even the page-less "Close" hides
  EXPECT_EQ(SaveManager::Load("TutorialCompleted"), 0);
  t->NextStep();
  EXPECT_EQ(SaveManager::Load("TutorialCompleted"), 1);
  world.Step(kFrame);
  EXPECT_FALSE(TutorialController::Instance);
}

TEST_F(TutorialTest, StartingTwiceNamesTheNewerAndCompletingRemovesOnlyThatOne) {
  UseTemplate(SmallTutorial(2));
  const engine::Ref<TutorialController> first = TutorialController::StartTutorial();
  const engine::Ref<TutorialController> second = TutorialController::StartTutorial();
  ASSERT_TRUE(first && second);
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(TutorialController::Instance.get(), second.get());

  TutorialController::CompleteTutorial();
  Settle();
  EXPECT_TRUE(first);
  EXPECT_FALSE(second);
  EXPECT_EQ(SaveManager::Load("TutorialCompleted"), 1);
  // The survivor keeps working: its page is up and it pages on.
  EXPECT_EQ(ShownPage(*first), 0);
  first->NextStep();
  Settle();
  EXPECT_EQ(ShownPage(*first), 1);
}

TEST_F(TutorialTest, CompletingWithNoneAliveStillRecordsItAndItCanBeShownAgain) {
  UseTemplate(SmallTutorial(2));
  ASSERT_FALSE(TutorialController::Instance);
  TutorialController::CompleteTutorial();
  EXPECT_EQ(SaveManager::Load("TutorialCompleted"), 1);

  // Completed tutorials can still be opened on demand; completing again keeps 1.
  TutorialController* t = TutorialController::StartTutorial();
  ASSERT_NE(t, nullptr);
  Settle();
  EXPECT_EQ(ShownPage(*t), 0);
  TutorialController::CompleteTutorial();
  TutorialController::CompleteTutorial();  // twice in one frame: one removal, still recorded
  world.Step(kFrame);
  EXPECT_FALSE(TutorialController::Instance);
  EXPECT_EQ(SaveManager::Load("TutorialCompleted"), 1);
}

TEST_F(TutorialTest, WithoutATemplateNothingStartsAndTheErrorIsLogged) {
  engine::Log::ClearRecords();
  engine::Log::SetEcho(false);
  EXPECT_EQ(TutorialController::StartTutorial(), nullptr);
  UseTemplate([](GameObject&) {});  // a template that is no tutorial
  EXPECT_EQ(TutorialController::StartTutorial(), nullptr);
  engine::Log::SetEcho(true);
  EXPECT_FALSE(TutorialController::Instance);
  EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Error, "no template"));
  EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Error, "holds no TutorialController"));
  world.Step(kFrame);
  EXPECT_EQ(world.Find("Tutorial"), nullptr);  // the stray copy is removed
}

// ---------------------------------------------------------------- the shipped template

namespace {

struct ShippedTutorialTest : TutorialTest {
  void SetUp() override {
    TutorialTest::SetUp();
    content::RegisterTutorialTemplate(world);
  }
  /// The one shown button whose label reads `label`, clicked; false when there is none.
  bool Press(const TutorialController& t, const std::string& label) {
    for (const auto& b : t.AllButtons) {
      if (!Shown(b)) continue;
      const auto* text = b->gameObject().GetComponentInChildren<engine::ui::Text>();
      if (text && text->text == label) {
        b->Click();
        return true;
      }
    }
    return false;
  }
};

}  // namespace

TEST_F(ShippedTutorialTest, HasRealPagesWithDotsAndEveryButtonBelongsToItsPage) {
  TutorialController* t = TutorialController::StartTutorial();
  ASSERT_NE(t, nullptr);
  ASSERT_GE(t->Steps.size(), 3u);
  EXPECT_EQ(t->Points.size(), t->Steps.size());
  ASSERT_TRUE(t->StepsParent);
  size_t pageButtons = 0;
  for (const StepInfo& page : t->Steps) {
    ASSERT_TRUE(page.Step);
    EXPECT_FALSE(page.StepButtons.empty());
    pageButtons += page.StepButtons.size();
    // A page is a picture and words, not an empty frame.
    std::string words;
    for (const auto* text : page.Step->GetComponentsInChildren<engine::ui::Text>(true)) words += text->text;
    EXPECT_GT(words.size(), 20u) << page.Step->name();
    EXPECT_GE(page.Step->GetComponentsInChildren<engine::ui::Image>(true).size(), 2u) << page.Step->name();
  }
  EXPECT_EQ(t->AllButtons.size(), pageButtons);
  for (const auto& dot : t->Points) EXPECT_NE(dot->transform().Find("Tick"), nullptr);
  EXPECT_TRUE(ShownButtons(*t).empty());  // nothing usable until the first page is up
  Settle();
  EXPECT_EQ(ShownPage(*t), 0);
}

TEST_F(ShippedTutorialTest, NextAndBackPageThroughAndTheLastNextCompletes) {
  TutorialController* t = TutorialController::StartTutorial();
  const engine::Ref<TutorialController> live = t;
  const int pages = static_cast<int>(t->Steps.size());
  Settle();
  ASSERT_TRUE(Press(*t, "Next"));
  EXPECT_FALSE(Press(*t, "Back"));  // hidden during the change
  Settle();
  EXPECT_EQ(ShownPage(*t), 1);
  ASSERT_TRUE(Press(*t, "Back"));
  Settle();
  EXPECT_EQ(ShownPage(*t), 0);
  EXPECT_EQ(TickedDots(*t), Dots{0});

  for (int page = 0; page < pages - 1; ++page) {
    ASSERT_TRUE(Press(*t, "Next")) << page;
    Settle();
    ASSERT_EQ(ShownPage(*t), page + 1);
  }
  EXPECT_FALSE(Press(*t, "Next"));  // the last page says something else
  EXPECT_EQ(SaveManager::Load("TutorialCompleted"), 0);
  ASSERT_TRUE(Press(*t, "Got it!"));
  EXPECT_EQ(SaveManager::Load("TutorialCompleted"), 1);
  world.Step(kFrame);
  EXPECT_FALSE(live);
}

TEST_F(ShippedTutorialTest, SkipOnTheFirstPageCompletes) {
  TutorialController* t = TutorialController::StartTutorial();
  const engine::Ref<TutorialController> live = t;
  Settle();
  ASSERT_TRUE(Press(*t, "Skip"));
  EXPECT_EQ(SaveManager::Load("TutorialCompleted"), 1);
  world.Step(kFrame);
  EXPECT_FALSE(live);
  EXPECT_FALSE(TutorialController::Instance);
}

TEST_F(ShippedTutorialTest, ItCoversTheScreenSoTheMenuUnderneathTakesNoTouch) {
  headless::Runner runner(world);
  GameObject* menu = content::ui_kit::Canvas(world, "Menu");
  int presses = 0;
  // Above the tutorial's window, where only its backdrop lies over the menu.
  engine::ui::Button* below = content::ui_kit::Button(*menu, "Below", "Below", {0, 860}, {400, 100},
                                                      content::ui_kit::kBlue, [&] { ++presses; });
  runner.Run(2);
  const engine::Rect r = engine::ui::RectTransformOf(below->gameObject()).ScreenRect();
  const engine::Vec2 at{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
  auto tap = [&] {
    runner.pointer().Press(at);
    runner.Run(2);
    runner.pointer().Release(at);
    runner.Run(2);
  };
  tap();
  ASSERT_EQ(presses, 1);  // the menu button is really there

  TutorialController::StartTutorial();
  runner.Run(10);
  tap();
  EXPECT_EQ(presses, 1);
  TutorialController::CompleteTutorial();
  runner.Run(1);
  tap();
  EXPECT_EQ(presses, 2);
}
