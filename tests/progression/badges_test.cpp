// Badges: how an icon draws each state, the badge screen's rows, panel and back button, the panel's
// counter, the finish strip of badges collected during a match, and the tall-screen nudges.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/save_manager.h"
#include "engine/template.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphics.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "engine/world.h"
#include "progression/achieves_manager.h"
#include "progression/adaptive_for_iphone.h"
#include "progression/collected_badges_for_match.h"
#include "progression/count_collected.h"
#include "progression/progress_badge.h"
#include "progression/progress_state.h"
#include "progression/progression_fixture.h"
#include "progression/progression_room.h"
#include "toolkit/my_panel_tween.h"
#include "tournament/custom_data.h"

using engine::GameObject;
using engine::ui::CanvasGroup;
using namespace progression_test;

namespace {

// Builds the badge icons, the badge screen and the finish strip from templates and checks where
// each badge ends up. A progression element supplies a name, a value and a target, and counts as
// collected once the value reaches a target above 0. The badge type then decides whether an open
// badge is hidden, faded or drawn normally. Screen tests make the record first, since the manager
// reads it when created, and run a frame before looking at the rows. The finish strip instead
// compares the state at its start with the state when CheckBadges is called.
engine::TemplateRef BadgeTemplate() {
  return engine::MakeTemplate("Badge", [](GameObject& root) {
    engine::ui::RectTransformOf(root);
    root.AddComponent<engine::ui::Image>();
    root.AddComponent<ProgressBadge>();
  });
}

engine::TemplateRef RowTemplate() {
  return engine::MakeTemplate("ProgressRow", [](GameObject& root) {
    engine::ui::RectTransformOf(root);
    auto* state = root.AddComponent<ProgressState>();
    // The pad begins without a sprite, which lets the row test recognise a collected row by the
    // mere presence of one.
    state->_pad = root.AddComponent<engine::ui::Image>();
    state->_title = AddChild<engine::ui::Text>(root, "Title");
    state->_target = AddChild<engine::ui::Text>(root, "Target");
    state->_badge = AddChild<engine::ui::Image>(root, "Badge");
    state->_fill = AddChild<engine::ui::Image>(root, "Fill");
    state->_fill->type = engine::ui::Image::Type::Filled;
    state->_collectedSprite = MakeSprite("CollectedPad", 900, 160);
  });
}

/// A panel row; with groups > 0 it holds canvas groups of its own, which take up its room.
engine::TemplateRef PanelRowTemplate(int groups = 0) {
  // The count is captured by value, so the builder does not depend on this function's parameter
  // still existing when it runs.
  return engine::MakeTemplate("PanelRow", [groups](GameObject& root) {
    engine::ui::RectTransformOf(root);
    for (int i = 0; i < groups; ++i) root.AddComponent<CanvasGroup>();
  });
}

}  // namespace

// --- one badge ----------------------------------------------------------------------------------

TEST_F(ProgressionWorld, ABadgeDrawsItsStateByWhereItIsShown) {
  struct Case {
    BadgeType type;
    int32_t value;
    bool active;
    bool hasGroup;
    float alpha;  // of its canvas group, when it has one
  };
  // All cases use a target of 5. Finish shows 4 and 7 alike. Panel keeps an open badge visible at
  // half alpha. Main and None switch an open badge off.
  const Case cases[] = {
      {BadgeType::Finish, 4, true, false, 1},  {BadgeType::Finish, 7, true, false, 1},
      {BadgeType::Panel, 4, true, true, 0.5f}, {BadgeType::Panel, 5, true, true, 1},
      {BadgeType::Main, 4, false, false, 1},   {BadgeType::Main, 5, true, false, 1},
      {BadgeType::None, 4, false, false, 1},   {BadgeType::None, 9, true, false, 1},
  };
  const engine::TemplateRef mould = BadgeTemplate();
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type) * 100 + c.value);
    GameObject* icon = mould->Instantiate(world);
    auto* badge = icon->GetComponent<ProgressBadge>();
    // The type goes in before the element, because drawing the element depends on it.
    badge->SetType(c.type);
    badge->SetElement(Element("Shots", c.value, 5));
    EXPECT_EQ(icon->name(), "Shots");
    EXPECT_EQ(icon->activeSelf(), c.active);
    EXPECT_EQ(engine::ui::RectTransformOf(*icon).size(), engine::Vec2(80, 80));
    const std::vector<CanvasGroup*> groups = icon->GetComponents<CanvasGroup>();
    ASSERT_EQ(groups.size(), c.hasGroup ? 1u : 0u);
    if (c.hasGroup) {
      EXPECT_EQ(groups[0]->alpha(), c.alpha);
      // The group is there for its alpha alone and must not take input on the badge.
      EXPECT_FALSE(groups[0]->blocksRaycasts);
      EXPECT_FALSE(groups[0]->interactable);
      badge->Set();  // applied again: still one group, or the panel's row capacity goes wrong
      EXPECT_EQ(icon->GetComponents<CanvasGroup>().size(), 1u);
    }
  }
}

TEST_F(ProgressionWorld, AProgressRowShowsTitleTargetFillAndTheCollectedPad) {
  const engine::TemplateRef mould = RowTemplate();
  struct Case {
    int32_t value, target;
    const char* text;
    float fill;
    bool collectedPad;
  };
  // The shown value is capped at the target: 7 of 5 reads 5/5, and 3 of 0 reads 0/0. Below the
  // target the fill is the plain share, 4 / 5 = 0.8.
  const Case cases[] = {
      {7, 5, "5/5", 1.0f, true},
      {4, 5, "4/5", 0.8f, false},
      {3, 0, "0/0", 0.0f, false},  // a target of 0: never collected, and no division by zero
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    GameObject* row = mould->Instantiate(world);
    auto* state = row->GetComponent<ProgressState>();
    state->SetElement(Element("Hits", c.value, c.target));
    EXPECT_EQ(row->name(), "Hits");
    // The target number is filled into the element's title.
    EXPECT_EQ(state->_title->text, "Hit " + std::to_string(c.target) + " targets");
    EXPECT_EQ(state->_target->text, c.text);
    EXPECT_FLOAT_EQ(state->_fill->fillAmount(), c.fill);
    EXPECT_EQ(state->_pad->sprite != nullptr, c.collectedPad);
  }
}

// --- the badge screen -------------------------------------------------------------------------

namespace {

// Handles into the built screen. Lists, rows and badges are reached through these parents, and the
// world owns the objects.
struct Screen {
  GameObject* root = nullptr;
  Progression::AchievesManager* manager = nullptr;
  GameObject *notCompleted = nullptr, *completed = nullptr;
  GameObject *panel = nullptr, *panelRows = nullptr, *main = nullptr, *mainBadges = nullptr;
  engine::ui::Button* back = nullptr;
  engine::ui::Image* hide = nullptr;
  CountCollected* counter = nullptr;
};

/// The screen as its scene would build it: the completed list, the main strip and the panel start
/// hidden; the panel closes through its panel tween.
Screen MakeScreen(engine::World& world, int sizeX, engine::TemplateRef panelRow = PanelRowTemplate()) {
  // Holds for the whole function, so the manager's references below are set while the screen is
  // still being built.
  engine::BuildScope build(world);
  Screen s;
  s.root = engine::ui::CreateUIObject(world, "AchievesRoom");
  s.root->AddComponent<engine::ui::Canvas>();
  // Without a parent argument the new object goes directly under the screen's root.
  auto make = [&](const char* name, GameObject* parent = nullptr) {
    return engine::ui::CreateUIObject(world, name, &(parent ? parent : s.root)->transform());
  };
  s.notCompleted = make("NotCompleted");
  s.completed = make("Completed");
  s.completed->SetActive(false);
  s.main = make("BadgesMain");
  s.main->SetActive(false);
  s.mainBadges = make("MainBadges", s.main);
  s.panel = make("BadgesPanel");
  s.panel->SetActive(false);
  auto* tween = s.panel->AddComponent<myPanelTween>();
  tween->_canvasGroup = s.panel->AddComponent<CanvasGroup>();
  s.panelRows = make("PanelRows", s.panel);
  // The counter sits inside the hidden panel, so it is not started with the rest of the screen but
  // when the panel is first shown.
  s.counter = AddChild<engine::ui::Text>(*s.panel, "Counter")->gameObject().AddComponent<CountCollected>();
  s.counter->_content = s.panelRows;
  s.back = AddChild<engine::ui::Button>(*s.root, "Back");
  s.hide = AddChild<engine::ui::Image>(*s.root, "Hide");
  s.hide->SetEnabled(false);

  s.manager = s.root->AddComponent<Progression::AchievesManager>();
  s.manager->_notCompleted = s.notCompleted;
  s.manager->_completed = s.completed;
  s.manager->_mouldState = RowTemplate();
  s.manager->_mouldBadge = BadgeTemplate();
  s.manager->_group = std::move(panelRow);
  s.manager->_buttonBack = s.back;
  s.manager->Hide = s.hide;
  s.manager->_badgesPanel = s.panel;
  s.manager->_badgesMain = s.main;
  s.manager->_badgesPanelTransform = s.panelRows;
  s.manager->_badgesMainTransform = s.mainBadges;
  // The number of badges meant for one panel row; the manager derives the number of rows from it.
  s.manager->_sizeX = sizeX;
  return s;
}

// Lists inactive children as well, so it tells where a badge was put and not whether it can be
// seen.
std::vector<std::string> ChildNames(const GameObject* parent) {
  std::vector<std::string> out;
  for (engine::Transform* child : parent->transform().children()) out.push_back(child->gameObject().name());
  return out;
}

}  // namespace

// Base members are constructed first and destroyed last, so the client exists for as long as it is
// the current one.
struct BadgeScreenTest : ProgressionWorld {
  tournament::ScopedCurrentClient current{&client};
};

// No frame is run, so the request belongs to creation. "Shots" has two elements but is asked for
// once, at its first position.
TEST_F(BadgeScreenTest, TheScreenAsksTheServiceForEveryElementWhenCreated) {
  MakeRecord({Element("Shots", 0, 5), Element("Wins", 0, 3), Element("Shots", 0, 10)});
  MakeScreen(world, 3);
  EXPECT_EQ(client.calls, (std::vector<std::string>{"ReadProgression PlayerData [Shots, Wins]"}));
}

// 4 of 5 is open and 7 of 5 is done. 3 of 0 counts as open, since a target of 0 is never
// collected. The panel shows all three in record order, while the main strip receives the done one
// alone.
TEST_F(BadgeScreenTest, RowsAndBadgesGoWhereTheirElementsStateSays) {
  MakeRecord({Element("Open", 4, 5), Element("Done", 7, 5), Element("Zero", 3, 0)});
  Screen s = MakeScreen(world, 3);
  Frames(1);

  EXPECT_EQ(ChildNames(s.notCompleted), (std::vector<std::string>{"Open", "Zero"}));
  EXPECT_EQ(ChildNames(s.completed), (std::vector<std::string>{"Done"}));
  EXPECT_TRUE(s.completed->activeSelf());
  EXPECT_TRUE(s.main->activeSelf());
  EXPECT_EQ(ChildNames(s.mainBadges), (std::vector<std::string>{"Done"}));  // only collected ones
  // Moving an object under another parent can change its local scale, so the row must end up at 1.
  EXPECT_EQ(s.completed->transform().GetChild(0)->localScale(), engine::Vec3(1));

  ASSERT_EQ(s.manager->_groups.size(), 1u);
  GameObject* row = s.manager->_groups[0].get();
  EXPECT_EQ(ChildNames(row), (std::vector<std::string>{"Open", "Done", "Zero"}));
  // The first badge is the open one and is faded, while the done one beside it is at full alpha.
  EXPECT_EQ(row->transform().GetChild(0)->gameObject().GetComponent<CanvasGroup>()->alpha(), 0.5f);
  EXPECT_EQ(row->transform().GetChild(1)->gameObject().GetComponent<CanvasGroup>()->alpha(), 1.0f);
}

TEST_F(BadgeScreenTest, NothingCollectedLeavesTheCompletedListAndTheMainStripHidden) {
  MakeRecord({Element("A", 4, 5)});
  Screen s = MakeScreen(world, 3);
  Frames(1);
  EXPECT_FALSE(s.completed->activeSelf());
  EXPECT_FALSE(s.main->activeSelf());
  EXPECT_EQ(s.mainBadges->transform().childCount(), 0);
  EXPECT_EQ(ChildNames(s.notCompleted), (std::vector<std::string>{"A"}));
}

TEST_F(BadgeScreenTest, SevenBadgesInRowsOfThreeFillThreeRowsWhileThePanelIsHidden) {
  std::vector<ProgressionElement> elements;
  // Odd indexes are collected and even ones are open, so the rows must fill in record order
  // whatever the state.
  for (int i = 0; i < 7; ++i) elements.push_back(Element("B" + std::to_string(i), i % 2 ? 5 : 0, 5));
  MakeRecord(elements);
  Screen s = MakeScreen(world, 3);
  Frames(1);
  // 7 badges at 3 per row need a third row for the last one. The filling relies on counting badges
  // inside a panel that is still inactive.
  ASSERT_EQ(s.manager->_groups.size(), 3u);
  EXPECT_EQ(ChildNames(s.manager->_groups[0].get()), (std::vector<std::string>{"B0", "B1", "B2"}));
  EXPECT_EQ(ChildNames(s.manager->_groups[1].get()), (std::vector<std::string>{"B3", "B4", "B5"}));
  EXPECT_EQ(ChildNames(s.manager->_groups[2].get()), (std::vector<std::string>{"B6"}));
  EXPECT_EQ(s.panelRows->transform().childCount(), 3);
}

// A row's fill level is taken from the canvas groups found in it, its own included. Three badges
// at 2 per row make two rows, and each starts at 1 of 2. A and B therefore fill them, and C finds
// no room.
TEST_F(BadgeScreenTest, ABadgeWithNoRowWithRoomIsLeftAtTheRoot) {
  // Each row template holds one group of its own, so a row of 2 takes only one badge.
  MakeRecord({Element("A", 0, 5), Element("B", 0, 5), Element("C", 0, 5)});
  Screen s = MakeScreen(world, 2, PanelRowTemplate(1));
  Frames(1);
  ASSERT_EQ(s.manager->_groups.size(), 2u);
  EXPECT_EQ(ChildNames(s.manager->_groups[0].get()), (std::vector<std::string>{"A"}));
  EXPECT_EQ(ChildNames(s.manager->_groups[1].get()), (std::vector<std::string>{"B"}));
  // The world's root objects are searched because an unplaced badge has no parent at all.
  std::vector<std::string> roots;
  for (GameObject* root : world.RootObjects()) roots.push_back(root->name());
  EXPECT_EQ(std::count(roots.begin(), roots.end(), "C"), 1);
}

// The button has two meanings: with the panel open it closes it, otherwise it raises the Hide
// image and returns to the lobby. The count of ReturnToLobby calls tells them apart.
TEST_F(BadgeScreenTest, TheBackButtonLeavesOrClosesThePanelByWhatIsOpen) {
  MakeRecord({Element("A", 5, 5)});
  Screen s = MakeScreen(world, 3);
  Frames(1);
  auto leaves = [&] { return client.CallCount("ReturnToLobby"); };

  s.manager->ShowPanel();
  Frames(40);  // fully open
  ASSERT_TRUE(s.panel->activeSelf());
  s.back->Click();  // closes the panel, does not leave
  EXPECT_EQ(leaves(), 0u);
  EXPECT_FALSE(s.hide->enabled());
  // Closing runs through the tween, so the panel stays active until enough frames have passed.
  Frames(30);
  EXPECT_FALSE(s.panel->activeSelf());

  s.back->Click();  // the panel is closed: leave
  EXPECT_EQ(leaves(), 1u);
  EXPECT_TRUE(s.hide->enabled());
  EXPECT_TRUE(s.hide->gameObject().activeSelf());

  // Disabled, the button does nothing; enabled again, it leaves once per click (no doubled action).
  s.manager->SetEnabled(false);
  s.back->Click();
  EXPECT_EQ(leaves(), 1u);
  // Enabling the manager again must not attach the click action a second time, or the next click
  // would count twice.
  s.manager->SetEnabled(true);
  s.back->Click();
  EXPECT_EQ(leaves(), 2u);
  s.manager->ShowPanel();
  // Showing an open panel again has to leave one close action, so the click below closes the panel
  // and the count stays at 2.
  s.manager->ShowPanel();
  s.back->Click();
  EXPECT_EQ(leaves(), 2u);
}

// A with 5 of 5 and C with 9 of 3 count as collected. B is short, and D with 0 of 0 is not
// collected despite equal numbers, which gives 2 of 4.
TEST_F(BadgeScreenTest, ThePanelCounterCountsTheCollectedAmongTheBadgesShownWhenItWasMade) {
  MakeRecord({Element("A", 5, 5), Element("B", 1, 5), Element("C", 9, 3), Element("D", 0, 0)});
  Screen s = MakeScreen(world, 3);
  Frames(1);
  s.manager->ShowPanel();  // the counter is made now, with the badges in place
  EXPECT_EQ(s.counter->gameObject().GetComponent<engine::ui::Text>()->text, "COLLECTED 2/4");
}

TEST_F(BadgeScreenTest, TheRoomGoesToTheEmptySceneAndBackToTheService) {
  // The target scene has to be registered in the test world before the room asks for it.
  world.RegisterScene("EmptyRoom", [](engine::World& w) { w.CreateObject("Empty"); });
  GameObject* room = world.CreateObject("Room");
  room->AddComponent<ProgressionRoom>()->BackToZobrix();
  EXPECT_EQ(client.calls, (std::vector<std::string>{"ReturnToLobby"}));
  // The service call is made at once, while the scene change is checked after the next frame.
  Frames(1);
  EXPECT_EQ(world.activeScene(), "EmptyRoom");
}

// --- badges collected during a match ----------------------------------------------------------

TEST_F(BadgeScreenTest, TheFinishStripShowsOnlyTheBadgesCollectedDuringTheMatch) {
  // "Before" is complete from the start, "During" and "Also" will be completed by saves, and
  // "Never" stays short of its target.
  MakeRecord({Element("Before", 5, 5), Element("During", 3, 5), Element("Never", 1, 5), Element("Also", 0, 2)});
  GameObject* strip = nullptr;
  GameObject* group = nullptr;
  CollectedBadgesForMatch* collection = nullptr;
  {
    engine::BuildScope build(world);
    strip = engine::ui::CreateUIObject(world, "FinishBadges");
    group = engine::ui::CreateUIObject(world, "NewBadges");
    collection = strip->AddComponent<CollectedBadgesForMatch>();
    collection->_mouldBadge = BadgeTemplate();
    collection->_group = group;
  }
  Frames(1);
  // One badge is made per element, including the one already collected; that one is merely
  // switched off.
  ASSERT_EQ(collection->_badges.size(), 4u);
  EXPECT_TRUE(collection->_alreadyChecked);
  auto shown = [&] {
    std::vector<std::string> out;
    for (const auto& badge : collection->_badges)
      if (badge->gameObject().activeSelf()) out.push_back(badge->gameObject().name());
    return out;
  };
  // At this point the strip shows the candidates, all of them still open. Open finish badges are
  // drawn as active, so "Never" remains listed until CheckBadges removes it.
  EXPECT_EQ(shown(), (std::vector<std::string>{"During", "Never", "Also"}));

  // The match saves counters; each save reaches the element of its name.
  SaveManager::Save("During", 5);
  SaveManager::Save("Also", 2);
  // Its value changes during the match too, but it had reached its target before, so it must not
  // appear as new.
  SaveManager::Save("Before", 6);
  // Displaced on purpose: the checks below show that moving a badge into the group resets its
  // position to zero.
  engine::ui::RectTransformOf(collection->_badges[1]->gameObject()).anchoredPosition = {40, 12};
  collection->CheckBadges();
  EXPECT_EQ(shown(), (std::vector<std::string>{"During", "Also"}));
  EXPECT_EQ(ChildNames(group), (std::vector<std::string>{"During", "Also"}));
  EXPECT_EQ(engine::ui::RectTransformOf(collection->_badges[1]->gameObject()).anchoredPosition, engine::Vec2(0));
  EXPECT_EQ(collection->_badges[1]->gameObject().transform().localScale(), engine::Vec3(1));
}

// Neither a record nor a group is set here. The first check still counts as done, and CheckBadges
// must cope with an empty list.
TEST_F(ProgressionWorld, WithoutARecordTheFinishStripMakesNoBadges) {
  GameObject* strip = world.CreateObject("FinishBadges");
  auto* collection = strip->AddComponent<CollectedBadgesForMatch>();
  collection->_mouldBadge = BadgeTemplate();
  Frames(1);
  EXPECT_TRUE(collection->_badges.empty());
  EXPECT_TRUE(collection->_alreadyChecked);
  collection->CheckBadges();
  EXPECT_EQ(strip->transform().childCount(), 0);
}

// --- tall screens ------------------------------------------------------------------------------

TEST_F(ProgressionWorld, TallScreensMoveTheLayoutAndOthersLeaveIt) {
  struct Case {
    int width, height;
    bool tall;
  };
  // Height over width decides. 1920 / 1080 is about 1.78 and 2000 / 1000 is exactly 2, and neither
  // is tall. 2340 / 1080 and 1170 / 540 are both about 2.17, so the result does not depend on
  // resolution. A width of 0 has no usable ratio and counts as not tall.
  const Case cases[] = {{1080, 1920, false},
                        {1000, 2000, false},
                        {1080, 2340, true},
                        {540, 1170, true},
                        {0, 1920, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    engine::World fresh;
    // The screen size is set before the components exist, so they see it when they start.
    fresh.screen().width = c.width;
    fresh.screen().height = c.height;
    GameObject* moved = engine::ui::CreateUIObject(fresh, "Header");
    engine::ui::RectTransformOf(*moved).anchoredPosition = {10, -40};
    moved->AddComponent<AdaptiveForIphone>();
    // An ordinary object without a rect transform, which is moved through its local position
    // instead.
    GameObject* plain = fresh.CreateObject("Plain");
    plain->transform().SetLocalPosition({1, 2, 3});
    plain->AddComponent<AdaptiveForIphone>();
    GameObject* stretched = engine::ui::CreateUIObject(fresh, "Content");
    engine::ui::RectTransform& rect = engine::ui::RectTransformOf(*stretched);
    // The arguments are insets from left, bottom, right and top, so the upper corner's offset
    // reads back as (-40, -50).
    rect.Stretch(20, 30, 40, 50);
    stretched->AddComponent<AdaptiveForIphoneAchieves>();
    fresh.Step(kFrame);

    // The nudge is 75 units down: -40 becomes -115, and the plain object's 2 becomes -73.
    EXPECT_EQ(engine::ui::RectTransformOf(*moved).anchoredPosition,
              c.tall ? engine::Vec2(10, -115) : engine::Vec2(10, -40));
    EXPECT_EQ(plain->transform().localPosition(), c.tall ? engine::Vec3(1, -73, 3) : engine::Vec3(1, 2, 3));
    EXPECT_EQ(rect.offsetMin(), engine::Vec2(20, 30));
    // For stretched content the top edge alone comes down, from -50 to -125. The bottom keeps its
    // inset, so the area gets shorter instead of sliding off below.
    EXPECT_EQ(rect.offsetMax(), c.tall ? engine::Vec2(-40, -125) : engine::Vec2(-40, -50));
  }
}
