// Achievements: completion and ladders on shared counters, the achievements window's lists, and the
// finish window's strip of achievements earned in the match.
#include <gtest/gtest.h>

#include "engine/wall_clock.h"

#include <memory>
#include <string>
#include <vector>

#include "app/save_manager.h"
#include "boost_hud/finish_controller.h"
#include "engine/template.h"
#include "engine/ui/graphics.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "engine/world.h"
#include "progression/achievements_controller.h"
#include "progression/achievements_manager.h"
#include "progression/progression_fixture.h"
#include "tournament/custom_data.h"

using engine::GameObject;
using namespace progression_test;

namespace {

// Checks how achievements spend saved counters and how two windows present the outcome. Tests save
// a counter under an achievement's target key, and a pass over the manager's list then compares it
// with each goal, subtracts the goal, sets a flag under the achievement's ID and stores the time.
// A pass runs on the manager's first frame, on AchievementsManager::UpdateInfo, and when either
// window is shown. List order decides who is served first when achievements share a counter. The
// windows are built inactive, so showing one is what starts its work.
AchievementInfo Achievement(std::string id, std::string target, int32_t goal) {
  AchievementInfo a;
  a.ID = std::move(id);
  a.TargetID = std::move(target);
  a.TargetValue = goal;
  a.Image = MakeSprite(a.ID + "Icon", 90, 70);
  a.Description = "Reach " + std::to_string(goal);
  return a;
}

// Adds a way to place a manager in the fixture's world; tests that need none simply do not call
// it.
struct AchievementsTest : ProgressionWorld {
  // The list is filled in after the component is added but before a frame runs, so the manager's
  // first pass already sees it. The world holds the object, and the returned pointer is just a
  // view of it.
  AchievementsManager* MakeManager(std::vector<AchievementInfo> list) {
    engine::BuildScope build(world);
    auto* manager = world.CreateObject("Achievements")->AddComponent<AchievementsManager>();
    manager->Achievements = std::move(list);
    return manager;
  }
};

}  // namespace

// --- completion -------------------------------------------------------------------------------

TEST_F(AchievementsTest, AGoalConsumesItsPartOfTheCounterAndLaddersFollowListOrder) {
  struct Case {
    const char* name;
    std::vector<int32_t> goals;  // in list order, all on "Shoot_Target"
    int32_t counter;
    // Matched to the goals by index; 1 means completed.
    std::vector<int32_t> flags;  // after one pass
    int32_t left;
  };
  // At 12 the goal of 5 takes its part and leaves 7, too few for 10. At 15 it leaves exactly 10,
  // which the second goal then takes. With 10 listed first and a counter of 8, the first is passed
  // over and the second leaves 3.
  const Case cases[] = {
      {"5 then 10 at 12", {5, 10}, 12, {1, 0}, 7},
      {"5 then 10 at 15", {5, 10}, 15, {1, 1}, 0},  // a later one sees the reduced counter in the same pass
      {"10 then 5 at 8", {10, 5}, 8, {0, 1}, 3},
      {"exactly the goal", {5}, 5, {1}, 0},
      {"one short", {5}, 4, {0}, 4},
      {"never written", {5}, 0, {0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Flags and counters live in the world's store, so a shared world would carry completions from
    // one case into the next.
    engine::World fresh;
    std::vector<AchievementInfo> list;
    for (size_t i = 0; i < c.goals.size(); ++i)
      list.push_back(Achievement("Shoot_" + std::to_string(i) + "_Achievement", "Shoot_Target", c.goals[i]));
    {
      engine::BuildScope build(fresh);
      fresh.CreateObject("Achievements")->AddComponent<AchievementsManager>()->Achievements = list;
    }
    // A counter of 0 is left unwritten, which makes the last case check that a missing key reads
    // as 0.
    if (c.counter != 0) fresh.store().SetInt("Shoot_Target", c.counter);
    fresh.Step(kFrame);  // the manager's start runs one pass
    for (size_t i = 0; i < c.flags.size(); ++i) EXPECT_EQ(fresh.store().GetInt(list[i].ID), c.flags[i]) << i;
    EXPECT_EQ(fresh.store().GetInt("Shoot_Target"), c.left);
  }
}

// The first pass takes 5 from 12 and leaves 7. Three more shots bring it to 10, and the first
// rung, already flagged, no longer claims its 5, so the second one can take all 10.
TEST_F(AchievementsTest, TheSecondRungCompletesOnceThreeMoreShotsReachItsGoal) {
  MakeManager(
      {Achievement("Shoot_5_Achievement", "Shoot_Target", 5), Achievement("Shoot_10_Achievement", "Shoot_Target", 10)});
  SaveManager::Save("Shoot_Target", 12);
  Frames(1);
  ASSERT_EQ(Stored("Shoot_Target"), 7);
  ASSERT_EQ(Stored("Shoot_10_Achievement"), 0);
  for (int shot = 0; shot < 3; ++shot) SaveManager::Save("Shoot_Target", SaveManager::Load("Shoot_Target") + 1);
  // The pass on the manager's start has already run, so the new total needs an explicit one.
  AchievementsManager::UpdateInfo();
  EXPECT_EQ(Stored("Shoot_10_Achievement"), 1);
  EXPECT_EQ(Stored("Shoot_Target"), 0);
}

// The flag is looked at before the counter: with it at 1, the 40 stays whole and no time is
// stored. Once the flag is 2 the goal of 1 is taken again, leaving 39.
TEST_F(AchievementsTest, ACompletedAchievementNeverCompletesAgainNorTouchesItsCounter) {
  MakeManager({Achievement("Miss_1_Achievement", "Miss_Target", 1)});
  SaveManager::Save("Miss_1_Achievement", 1);
  SaveManager::Save("Miss_Target", 40);
  Frames(1);
  AchievementsManager::UpdateInfo();
  EXPECT_EQ(Stored("Miss_Target"), 40);
  EXPECT_FALSE(HasStored("Miss_1_Achievement_Time"));

  // Any value but 1 is "not completed".
  SaveManager::Save("Miss_1_Achievement", 2);
  AchievementsManager::UpdateInfo();
  EXPECT_EQ(Stored("Miss_1_Achievement"), 1);
  EXPECT_EQ(Stored("Miss_Target"), 39);
}

// Two entries share one ID and therefore one flag. The first takes 2 of its 3 and sets the flag,
// which closes the second before its own counter is touched.
TEST_F(AchievementsTest, AFlagListedTwiceCompletesOnlyItsFirstEntry) {
  MakeManager({Achievement("Twice", "First_Target", 2), Achievement("Twice", "Second_Target", 2)});
  SaveManager::Save("First_Target", 3);
  SaveManager::Save("Second_Target", 3);
  Frames(1);
  EXPECT_EQ(Stored("Twice"), 1);
  EXPECT_EQ(Stored("First_Target"), 1);
  EXPECT_EQ(Stored("Second_Target"), 3);  // its flag was already 1 when the pass reached it
}

TEST_F(AchievementsTest, CompletionRecordsTheMomentInWholeSecondsSince1970) {
  MakeManager(
      {Achievement("Cash_5_Achievement", "Cash_Target", 5), Achievement("Miss_1_Achievement", "Miss_Target", 1)});
  int64_t now = 1798150000;  // 2026-12-24
  // The lambda refers to the local variable, so assigning a new value later moves the clock
  // without replacing the source.
  world.service<engine::WallClock>().source = [&now] { return now; };
  SaveManager::Save("Cash_Target", 5);
  Frames(1);
  EXPECT_EQ(Stored("Cash_5_Achievement_Time"), 1798150000);
  // Past 2038 the 32-bit value saturates rather than wrapping to a date before 1970.
  now = int64_t{1} << 32;
  SaveManager::Save("Miss_Target", 1);
  AchievementsManager::UpdateInfo();
  // 2 to the power of 32 is 4294967296, beyond the largest 32-bit value. Cutting it to its low 32
  // bits would store 0.
  EXPECT_EQ(Stored("Miss_1_Achievement_Time"), 2147483647);
}

TEST_F(AchievementsTest, EveryCompletionWriteReachesTheProgressionElementOfTheSameName) {
  // Saves reach the progression record through the current client, so it has to be in place before
  // the record is made and the pass runs.
  tournament::ScopedCurrentClient current(&client);
  CustomData* record = MakeRecord({Element("Shoot_Target", 0, 100), Element("Shoot_5_Achievement", 0, 1)});
  MakeManager({Achievement("Shoot_5_Achievement", "Shoot_Target", 5)});
  SaveManager::Save("Shoot_Target", 8);
  Frames(1);
  // The element follows the reduced counter, 8 - 5 = 3, not the value saved before the pass. The
  // write that lowers the counter is therefore forwarded like any other save.
  EXPECT_EQ(record->ProgressionElements()[0].CurrentValue, 3);
  EXPECT_EQ(record->ProgressionElements()[1].CurrentValue, 1);
}

TEST_F(AchievementsTest, WithoutAManagerNothingCompletesAndTheListIsEmpty) {
  SaveManager::Save("Shoot_Target", 100);
  AchievementsManager::UpdateInfo();
  EXPECT_TRUE(AchievementsManager::GetAllAchievementsInfo().empty());
  EXPECT_EQ(Stored("Shoot_Target"), 100);
  // The one key is the counter saved above: without a manager no flag or time may appear.
  EXPECT_EQ(world.store().Keys().size(), 1u);
}

// No frame runs here, so the instance is already replaced on creation, not on the manager's start.
TEST_F(AchievementsTest, TheLastManagerCreatedIsTheOneUsed) {
  MakeManager({Achievement("A", "Shoot_Target", 1)});
  AchievementsManager* second = MakeManager({Achievement("B", "Shoot_Target", 1)});
  EXPECT_EQ(AchievementsManager::Instance.get(), second);
  ASSERT_EQ(AchievementsManager::GetAllAchievementsInfo().size(), 1u);
  EXPECT_EQ(AchievementsManager::GetAllAchievementsInfo()[0].ID, "B");
}

// GetKeys returns one key per achievement, duplicates included, while the parameters offered to
// the service name each counter once with the goal of its first achievement. Updates follow the
// same rule: the 2 changes S5 and leaves S10 at 10. An unknown counter is ignored.
TEST_F(AchievementsTest, GoalsFromTheServiceGoToTheFirstAchievementOnEachCounter) {
  AchievementsManager* manager =
      MakeManager({Achievement("S5", "Shoot_Target", 5), Achievement("S10", "Shoot_Target", 10),
                   Achievement("W5", "Wind_Target", 5)});
  EXPECT_EQ(manager->GetKeys(), (std::vector<std::string>{"Shoot_Target", "Shoot_Target", "Wind_Target"}));
  EXPECT_EQ(manager->GetZobrixParameters(),
            (std::vector<std::pair<std::string, int32_t>>{{"Shoot_Target", 5}, {"Wind_Target", 5}}));

  manager->UpdateFromZobrix(
      {{"Wind_Target", {"7"}}, {"Nobody_Target", {"3"}}, {"Shoot_Target", {"2"}}, {"Wind_Target", {"seven"}}});
  EXPECT_EQ(manager->Achievements[0].TargetValue, 2);
  EXPECT_EQ(manager->Achievements[1].TargetValue, 10);
  EXPECT_EQ(manager->Achievements[2].TargetValue, 7);  // the bad second value is skipped
}

// --- the achievements window ------------------------------------------------------------------

namespace {

// Entry templates as the window expects them: an image on the root; progress entries with an
// icon, a description, a bar and its text.
engine::TemplateRef IconTemplate(const std::string& name) {
  return engine::MakeTemplate(name, [](GameObject& root) {
    engine::ui::RectTransformOf(root);
    root.AddComponent<engine::ui::Image>();
  });
}

// The child names are part of the contract: the window fills these parts, and the tests look them
// up by the same paths, such as "ProgressBar/Fill".
engine::TemplateRef ProgressTemplate(const std::string& name) {
  return engine::MakeTemplate(name, [](GameObject& root) {
    engine::ui::RectTransformOf(root);
    root.AddComponent<engine::ui::Image>();
    AddChild<engine::ui::Image>(root, "Image");
    AddChild<engine::ui::Text>(root, "Description");
    auto* bar = AddChild<engine::ui::Image>(root, "ProgressBar");
    // The fill amount has a visible effect only on an image of the Filled type.
    AddChild<engine::ui::Image>(bar->gameObject(), "Fill")->type = engine::ui::Image::Type::Filled;
    AddChild<engine::ui::Text>(root, "ProgressText");
  });
}

// Handles into a window that the world owns. The pointers are good for as long as that world keeps
// the objects.
struct Window {
  GameObject* window = nullptr;
  AchievementsController* controller = nullptr;
  GameObject *all = nullptr, *collected = nullptr, *inProgress = nullptr, *completed = nullptr;
  // The scroll objects are what gets hidden and revealed; the entries themselves go into the
  // content objects inside them.
  GameObject *collectedScroll = nullptr, *inProgressScroll = nullptr, *completedScroll = nullptr;
  engine::ui::Text* count = nullptr;
};

/// The window, inactive until the test shows it.
Window MakeWindow(engine::World& world) {
  engine::BuildScope build(world);
  Window w;
  w.window = engine::ui::CreateUIObject(world, "AchievementsWindow");
  // Switched off before the controller is added, so the controller cannot begin its work while its
  // parents and templates are still unset.
  w.window->SetActive(false);
  w.controller = w.window->AddComponent<AchievementsController>();
  // Both pointers are taken by reference, so one call creates a scroll with its content and stores
  // the two in the window's fields.
  auto scroll = [&](const char* name, GameObject*& object, GameObject*& content) {
    auto* view = AddChild<engine::ui::ScrollRect>(*w.window, name);
    object = &view->gameObject();
    content = engine::ui::CreateUIObject(world, std::string(name) + "Content", &object->transform());
    return view;
  };
  w.controller->CollectedScroll = scroll("CollectedScroll", w.collectedScroll, w.collected);
  w.controller->InProgressScroll = scroll("InProgressScroll", w.inProgressScroll, w.inProgress);
  w.controller->CompletedScroll = scroll("CompletedScroll", w.completedScroll, w.completed);
  w.all = engine::ui::CreateUIObject(world, "AllAchieves", &w.window->transform());
  w.count = AddChild<engine::ui::Text>(*w.window, "CollectedText");
  w.controller->CollectedText = w.count;
  w.controller->AllAchievesParent = w.all;
  w.controller->CollectedParent = w.collected;
  w.controller->InProgressParent = w.inProgress;
  w.controller->CompletedParent = w.completed;
  w.controller->CollectedPref = IconTemplate("CollectedPref");
  w.controller->InProgressPref = ProgressTemplate("InProgressPref");
  w.controller->CompletedPref = ProgressTemplate("CompletedPref");
  return w;
}

// Direct children in sibling order, which for a list built by the window is the order in which
// entries were added.
std::vector<GameObject*> Entries(const GameObject* parent) {
  std::vector<GameObject*> out;
  for (engine::Transform* child : parent->transform().children()) out.push_back(&child->gameObject());
  return out;
}

template <class T>
T* Part(GameObject* entry, const std::string& path) {
  engine::Transform* t = entry->transform().Find(path);
  // A wrong path gives nullptr instead of failing inside the search. Callers here use the result
  // directly, so the names must match the template.
  return t ? t->gameObject().GetComponent<T>() : nullptr;
}

}  // namespace

// The open achievements are expected in list order too, so the goal of 10 comes before the goal of
// 4.
TEST_F(AchievementsTest, TheWindowListsEveryAchievementByStateWithItsProgress) {
  // Ladder on one counter, listed goal 10 first: at 8 only the goal-5 one completes, leaving 3.
  MakeManager({Achievement("Shoot_10_Achievement", "Shoot_Target", 10),
               Achievement("Shoot_5_Achievement", "Shoot_Target", 5),
               Achievement("Wind_5_Achievement", "Wind_Target", 5), Achievement("Max_5_Achievement", "Max_Target", 4)});
  Window w = MakeWindow(world);
  SaveManager::Save("Shoot_Target", 8);
  SaveManager::Save("Wind_Target", 9);  // more than the goal of an already completed one
  SaveManager::Save("Wind_5_Achievement", 1);
  SaveManager::Save("Max_Target", 1);
  w.window->SetActive(true);
  Frames(1);

  // The strip of all, in list order: completed ones white, open ones faded.
  const std::vector<GameObject*> all = Entries(w.all);
  ASSERT_EQ(all.size(), 4u);
  // With 8 shots the goal of 10 stays open and the goal of 5 completes. The wind one was flagged
  // beforehand, and 1 of 4 keeps the last one open, hence 2/4 collected.
  const std::vector<bool> done = {false, true, true, false};
  for (size_t i = 0; i < all.size(); ++i) {
    const auto* icon = all[i]->GetComponent<engine::ui::Image>();
    EXPECT_EQ(icon->color, done[i] ? engine::Color::White() : engine::Color(1, 1, 1, 0.25f)) << i;
  }
  EXPECT_EQ(all[0]->GetComponent<engine::ui::Image>()->sprite->name, "Shoot_10_AchievementIcon");
  EXPECT_EQ(w.count->text, "COLLECTED 2/4");

  // Collected icons at their native size.
  const std::vector<GameObject*> collected = Entries(w.collected);
  ASSERT_EQ(collected.size(), 2u);
  EXPECT_EQ(collected[0]->GetComponent<engine::ui::Image>()->sprite->name, "Shoot_5_AchievementIcon");
  // 90 x 70 is the size of the sprite made by the Achievement helper, so the icon must take its
  // size from the sprite and not from the template.
  EXPECT_EQ(engine::ui::RectTransformOf(*collected[0]).size(), engine::Vec2(90, 70));

  // In progress: the goal-10 one shows what the goal-5 one left.
  const std::vector<GameObject*> open = Entries(w.inProgress);
  ASSERT_EQ(open.size(), 2u);
  // The bar and text use the counter after the pass: 8 - 5 = 3, shown against 10 as a fill of 0.3.
  EXPECT_EQ(Part<engine::ui::Text>(open[0], "ProgressText")->text, "3/10");
  EXPECT_FLOAT_EQ(Part<engine::ui::Image>(open[0], "ProgressBar/Fill")->fillAmount(), 0.3f);
  EXPECT_EQ(Part<engine::ui::Text>(open[0], "Description")->text, "Reach 10");
  EXPECT_EQ(Part<engine::ui::Image>(open[0], "Image")->sprite->name, "Shoot_10_AchievementIcon");
  EXPECT_EQ(Part<engine::ui::Text>(open[1], "ProgressText")->text, "1/4");
  EXPECT_FLOAT_EQ(Part<engine::ui::Image>(open[1], "ProgressBar/Fill")->fillAmount(), 0.25f);

  // Completed: full bars, goal over goal, whatever the counter holds now.
  const std::vector<GameObject*> finished = Entries(w.completed);
  ASSERT_EQ(finished.size(), 2u);
  // The counters now hold 3 and 9, yet both entries read 5/5, since a completed one shows its goal
  // on both sides.
  EXPECT_EQ(Part<engine::ui::Text>(finished[0], "ProgressText")->text, "5/5");
  EXPECT_EQ(Part<engine::ui::Text>(finished[1], "ProgressText")->text, "5/5");
  EXPECT_FLOAT_EQ(Part<engine::ui::Image>(finished[1], "ProgressBar/Fill")->fillAmount(), 1.0f);
}

TEST_F(AchievementsTest, TheListsAreBuiltOnceAndEveryShowingRevealsTheScrollsAfterAMoment) {
  MakeManager({Achievement("A", "Shoot_Target", 5)});
  Window w = MakeWindow(world);
  w.window->SetActive(true);
  // Hidden at once on showing, before any frame has run.
  EXPECT_FALSE(w.inProgressScroll->activeSelf());
  Frames(1);  // 1/60 s of real time is past the reveal delay
  EXPECT_TRUE(w.collectedScroll->activeSelf());
  EXPECT_TRUE(w.inProgressScroll->activeSelf());
  EXPECT_TRUE(w.completedScroll->activeSelf());
  ASSERT_EQ(Entries(w.inProgress).size(), 1u);

  // The reveal runs on real time: a frozen game clock does not hold it.
  w.window->SetActive(false);
  world.SetTimeScale(0);
  // This is enough to complete the achievement, so rebuilt lists would move the entry from in
  // progress to completed. The checks below expect it to stay where it was first placed.
  SaveManager::Save("Shoot_Target", 5);
  w.window->SetActive(true);
  EXPECT_FALSE(w.completedScroll->activeSelf());
  Frames(1);
  EXPECT_TRUE(w.completedScroll->activeSelf());
  EXPECT_EQ(Entries(w.inProgress).size(), 1u);  // as built the first time
  EXPECT_TRUE(Entries(w.completed).empty());
  EXPECT_EQ(Entries(w.all).size(), 1u);
}

// Saving alone completes nothing, and the manager's start pass is already spent. It is the showing
// that must run another pass before the lists are built: 6 - 5 leaves 1, and the entry lands under
// completed.
TEST_F(AchievementsTest, ShowingTheWindowFirstCompletesWhatTheCountersAllow) {
  MakeManager({Achievement("Point_5_Achievement", "Point_Target", 5)});
  Window w = MakeWindow(world);
  Frames(1);  // the manager's own pass: nothing yet
  SaveManager::Save("Point_Target", 6);
  w.window->SetActive(true);
  Frames(1);
  EXPECT_EQ(Stored("Point_Target"), 1);
  EXPECT_EQ(w.count->text, "COLLECTED 1/1");
  EXPECT_EQ(Entries(w.completed).size(), 1u);
  EXPECT_TRUE(Entries(w.inProgress).empty());
}

// The count text is still written, so the window does not keep a leftover text from its layout.
TEST_F(AchievementsTest, WithoutAManagerTheWindowShowsNothingCollectedOfNothing) {
  Window w = MakeWindow(world);
  w.window->SetActive(true);
  Frames(1);
  EXPECT_EQ(w.count->text, "COLLECTED 0/0");
  EXPECT_TRUE(Entries(w.all).empty());
  EXPECT_TRUE(Entries(w.inProgress).empty());
  EXPECT_TRUE(Entries(w.collected).empty());
  EXPECT_TRUE(Entries(w.completed).empty());
}

// A counter of 0 would already meet a goal of 0. At -3 the entry stays open, and its share would
// divide by zero, so the bar is set to 0 while the text shows the plain numbers.
TEST_F(AchievementsTest, AnOpenAchievementWithAGoalOfZeroDrawsAnEmptyBar) {
  // Only a negative counter keeps a goal of 0 open.
  MakeManager({Achievement("Zero", "Odd_Target", 0)});
  Window w = MakeWindow(world);
  SaveManager::Save("Odd_Target", -3);
  w.window->SetActive(true);
  Frames(1);
  const std::vector<GameObject*> open = Entries(w.inProgress);
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(Part<engine::ui::Image>(open[0], "ProgressBar/Fill")->fillAmount(), 0.0f);
  EXPECT_EQ(Part<engine::ui::Text>(open[0], "ProgressText")->text, "-3/0");
}

// --- the finish window's new achievements -----------------------------------------------------

namespace {

// Handles into a finish window owned by the world; place is the parent that receives the icons.
struct Finish {
  GameObject* window = nullptr;
  GameObject* place = nullptr;
  FinishController* controller = nullptr;
};

Finish MakeFinish(engine::World& world) {
  engine::BuildScope build(world);
  Finish f;
  f.window = engine::ui::CreateUIObject(world, "FinishWindow");
  // Inactive until the template and the place are set, because showing the window is what looks
  // for new achievements.
  f.window->SetActive(false);
  f.place = engine::ui::CreateUIObject(world, "AchievementPlace", &f.window->transform());
  f.controller = f.window->AddComponent<FinishController>();
  f.controller->NewAchievementPref = IconTemplate("NewAchievementPref");
  f.controller->AchievementPlace = f.place;
  return f;
}

// Reads the strip in display order through the sprite names, which the Achievement helper builds
// as the ID plus "Icon". It needs an image with a sprite on each child.
std::vector<std::string> IconNames(const GameObject* place) {
  std::vector<std::string> out;
  for (engine::Transform* child : place->transform().children())
    out.push_back(child->gameObject().GetComponent<engine::ui::Image>()->sprite->name);
  return out;
}

}  // namespace

TEST_F(AchievementsTest, TheFinishWindowShowsTheFirstThreeAchievementsEarnedInTheMatch) {
  std::vector<AchievementInfo> list;
  for (const char* id : {"Old", "N1", "N2", "Open", "N3", "N4", "N5"})
    list.push_back(Achievement(id, std::string(id) + "_Target", 2));
  MakeManager(list);
  SaveManager::Save("Old", 1);  // earned in an earlier match
  SaveManager::Save("Old_Target", 9);
  // Uses up the manager's start pass before the match counters are saved, so the completions below
  // can come only from showing the window.
  Frames(1);
  Finish f = MakeFinish(world);
  for (const char* id : {"N1", "N2", "N3", "N4", "N5"}) SaveManager::Save(std::string(id) + "_Target", 2);

  f.window->SetActive(true);
  // No frame passes between showing and checking, so the pass and the icons happen within the
  // activation. "Old" was flagged before and "Open" has no counter yet, so the first three are N1,
  // N2 and N3. N4 and N5 complete without an icon.
  EXPECT_EQ(IconNames(f.place), (std::vector<std::string>{"N1Icon", "N2Icon", "N3Icon"}));
  for (const char* id : {"N1", "N2", "N3", "N4", "N5"}) EXPECT_EQ(Stored(id), 1) << id;  // all completed all the same

  // Once per window: showing it again adds nothing, even with more earned since.
  f.window->SetActive(false);
  SaveManager::Save("Open_Target", 2);
  f.window->SetActive(true);
  EXPECT_EQ(f.place->transform().childCount(), 3);
}

// Two separate situations: first no manager exists at all, then one exists whose achievement was
// flagged before the window opened. A counter of 5 against a goal of 1 must not bring the second
// one back as new.
TEST_F(AchievementsTest, TheFinishWindowWithoutNewAchievementsOrWithoutAManagerShowsNone) {
  Finish f = MakeFinish(world);
  f.window->SetActive(true);
  EXPECT_EQ(f.place->transform().childCount(), 0);

  MakeManager({Achievement("A", "A_Target", 1)});
  SaveManager::Save("A", 1);
  SaveManager::Save("A_Target", 5);
  Finish g = MakeFinish(world);
  g.window->SetActive(true);
  EXPECT_EQ(g.place->transform().childCount(), 0);
}
