// The customisation window: conditions, browsing, silhouettes and the reveal, red dots, the novelty
// marker, drag-to-turn, and the referee's novelty check at match start.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/save_manager.h"
#include "engine/animation.h"
#include "engine/log.h"
#include "engine/particles.h"
#include "engine/render.h"
#include "engine/store.h"
#include "engine/template.h"
#include "engine/ui/graphics.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "engine/world.h"
#include "headless/runner.h"
#include "match/magistrate.h"
#include "progression/auto_destroyer.h"
#include "progression/customize_controller.h"

using engine::Color;
using engine::GameObject;
using engine::World;

namespace {

// World::Step takes its time in seconds, so the frame counts below convert at 60 to the second:
// Step(180) is 3 s and Step(30) is half a second.
constexpr double kFrame = 1.0 / 60.0;

// Each weapon's body and scope have their own look, so a restore that pairs the wrong entries shows.
Color BodyColor(int weapon) { return {0.1f + 0.1f * static_cast<float>(weapon), 0.5f, 0.75f, 1}; }
// Weapon 2, which several tests inspect, gets body {0.3, 0.5, 0.75} and scope {0.9, 0.1, 0.25}, so
// swapping the two entries fails in all three channels.
Color ScopeColor(int weapon) { return {0.9f, 0.05f * static_cast<float>(weapon), 0.25f, 1}; }
// With eight weapons this runs from 0 to 0.35, well below the 1.0 of a silhouette, so a metallic
// value that was not restored cannot pass for the original.
float BodyMetallic(int weapon) { return 0.05f * static_cast<float>(weapon); }

// "_Metallic" must match the property name the assertions read back with GetFloat.
std::shared_ptr<engine::Material> MakeMaterial(Color color, float metallic) {
  auto material = std::make_shared<engine::Material>();
  material->color = color;
  material->SetFloat("_Metallic", metallic);
  return material;
}

// Only the name and the rectangle are filled in. The tests compare sprites by address and use the
// size taken from the rectangle; no picture is needed.
std::shared_ptr<const engine::ui::Sprite> MakeSprite(const std::string& name, float width, float height) {
  auto sprite = std::make_shared<engine::ui::Sprite>();
  sprite->name = name;
  sprite->rect = {0, 0, width, height};
  return sprite;
}

// Tests fill this by position, as in {6, 3} or {8, 4, false}, so reordering the fields would
// silently change what those tests build.
struct WindowOptions {
  int weapons = 8;
  int redDots = 4;
  bool withModels = true;  // the display template has its "Model" child
};

/// A hand-built window: the controller on an inactive window object, its controls, and a display
/// template (clip player, "Model" with body + scope per weapon and a "RedDot" child per red dot,
/// "OpenEffect"). The materials of each weapon are shared, as between copies of one model.
class CustomizeWindow {
 public:
  // Declared first, so it is destroyed last, after the materials and sprites below. The raw
  // pointers that follow refer to objects created in this world and do not own them.
  World world;
  GameObject* window = nullptr;
  CustomizeController* customize = nullptr;
  GameObject* parent = nullptr;
  engine::ui::Image* marker = nullptr;
  engine::ui::Button* select = nullptr;
  engine::ui::Image* locker = nullptr;
  engine::ui::Button* social = nullptr;
  GameObject* openWindow = nullptr;
  GameObject* lockWindow = nullptr;
  GameObject* lockedTexts = nullptr;
  // Kept here so a test can look at the shared materials themselves and see that darkening one
  // display leaves them unchanged.
  std::vector<std::shared_ptr<engine::Material>> bodies, scopes;
  // The three sprites differ in size, so the size of a red dot's button tells which one it was
  // fitted to.
  std::shared_ptr<const engine::ui::Sprite> lockedSprite = MakeSprite("Locked", 40, 40);
  std::shared_ptr<const engine::ui::Sprite> activeSprite = MakeSprite("Active", 60, 50);
  std::shared_ptr<const engine::ui::Sprite> chosenSprite = MakeSprite("Chosen", 80, 70);

  // Everything is wired up but the window stays closed. A test adjusts the saved values after this
  // and then calls Open(), so the first display reflects them.
  explicit CustomizeWindow(const WindowOptions& options = {}) {
    engine::Log::SetEcho(false);
    engine::BuildScope build(world);
    world.CreateObject("Save")->AddComponent<SaveManager>();  // writes the first-run values
    // The materials must exist before DisplayTemplate runs below, because it copies these two
    // vectors; filled later, the template would index empty copies.
    for (int w = 0; w < options.weapons; ++w) {
      bodies.push_back(MakeMaterial(BodyColor(w), BodyMetallic(w)));
      scopes.push_back(MakeMaterial(ScopeColor(w), 0.9f));
    }

    window = world.CreateObject("Customize");
    // Switched off before the controller is attached, so the window first becomes active in
    // Open(), once all the references below are assigned.
    window->SetActive(false);
    customize = window->AddComponent<CustomizeController>();
    parent = world.CreateObject("Turntable");
    customize->WeaponChoiceParent = parent;
    customize->WeaponChoicePref = DisplayTemplate(options);

    // The marker has no parent, unlike the other controls, so it does not depend on the window
    // being open. The novelty check runs while the window is closed.
    marker = Widget<engine::ui::Image>("Marker", nullptr);
    customize->CustomizeSignal = marker;
    select = Widget<engine::ui::Button>("Select", window);
    customize->SelectButton = select;
    locker = Widget<engine::ui::Image>("Padlock", window);
    customize->Locker = locker;
    social = Widget<engine::ui::Button>("Subscribe", window);
    customize->FacebookButton = social;
    openWindow = engine::ui::CreateUIObject(world, "OpenWindow", &window->transform());
    customize->OpenWindow = openWindow;
    lockWindow = engine::ui::CreateUIObject(world, "LockWindow", &window->transform());
    customize->LockWindow = lockWindow;
    lockedTexts = engine::ui::CreateUIObject(world, "LockedTexts", &window->transform());
    customize->LockedTextsParent = lockedTexts;
    // One entry per weapon. The length of this list is the number of weapons the controller knows:
    // with eight entries, browsing back from 0 lands on 7.
    for (int w = 0; w < options.weapons; ++w)
      customize->WeaponsInfo.push_back({Widget<engine::ui::Text>("Locked" + std::to_string(w), lockedTexts)});

    for (int d = 0; d < options.redDots; ++d) {
      const std::string n = std::to_string(d);
      RedDotInfo dot;
      auto* main = Widget<engine::ui::Button>("Dot" + n, window);
      // The image sits on the button's own object, where dotSprite() looks for it. It is separate
      // from MainImage, the picture whose tint shows whether the dot is open.
      main->gameObject().AddComponent<engine::ui::Image>();
      GameObject* effect = world.CreateObject("OpenEffect", &main->transform());
      // Left off at creation, so a later isPlaying() proves that opening the red dot started the
      // effect.
      effect->AddComponent<engine::ParticleSystem>()->playOnAwake = false;
      dot.MainButton = main;
      dot.OpenButton = Widget<engine::ui::Button>("Open" + n, window);
      dot.MainImage = Widget<engine::ui::Image>("Picture" + n, window);
      dot.Locker = Widget<engine::ui::Image>("DotPadlock" + n, window);
      dot.Tick = Widget<engine::ui::Image>("Tick" + n, window);
      dot.LockedText = Widget<engine::ui::Text>("DotLocked" + n, window);
      dot.LockedSprite = lockedSprite;
      dot.ActiveSprite = activeSprite;
      dot.ChoosedSprite = chosenSprite;
      // The entry is copied into the list here, so every field has to be set before this line.
      customize->RedDotsInfo.push_back(dot);
    }
  }

  void Open() { window->SetActive(true); }
  // Time moves only through this call or a runner. Assertions made without it see the state right
  // after a controller call, before any clip or countdown has advanced.
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world.Step(kFrame);
  }
  // Reads the object's own switch and ignores its parents, so a control can count as shown inside
  // a closed window. Null counts as not shown.
  static bool Shown(const GameObject* object) { return object && object->activeSelf(); }
  // Takes widgets and looks at the object they sit on. For a GameObject pointer the plain overload
  // above wins, since a non-template is preferred when both match equally well.
  template <class T>
  static bool Shown(const T* widget) {
    return widget && widget->gameObject().activeSelf();
  }

  // The controller replaces its display on browsing and on opening a weapon, so fetch this again
  // after such a call. It is null once the display is destroyed.
  GameObject* display() const { return customize->WeaponChoice.get(); }
  // Null when there is no display or when the template was built without models. shownModels()
  // copes with that; shownRedDots(), bodyOf() and scopeOf() need a display with models.
  engine::Transform* models() const { return display() ? display()->transform().Find("Model") : nullptr; }
  /// Numbers of the display's shown weapon models.
  std::vector<int> shownModels() const {
    // Stays empty both when no model is shown and when there are no models at all.
    std::vector<int> out;
    if (engine::Transform* m = models())
      for (int i = 0; i < m->childCount(); ++i)
        if (m->GetChild(i)->gameObject().activeSelf()) out.push_back(i);
    return out;
  }
  /// Numbers of the red dots shown on weapon model w.
  std::vector<int> shownRedDots(int w) const {
    // The index in the list of children is the red dot's number, because the template creates them
    // in order.
    std::vector<int> out;
    engine::Transform* dots = models()->GetChild(w)->Find("RedDot");
    for (int i = 0; i < dots->childCount(); ++i)
      if (dots->GetChild(i)->gameObject().activeSelf()) out.push_back(i);
    return out;
  }
  // Goes through material(), which gives this renderer's own material, not the shared one held in
  // bodies. A silhouette is visible here while bodies[w] keeps its colour.
  engine::Material& bodyOf(int w) const {
    return models()->GetChild(w)->gameObject().GetComponent<engine::MeshRenderer>()->material();
  }
  // The scope is a child object with its own renderer, so it has to be found by name and can be
  // wrong even when the body is right.
  engine::Material& scopeOf(int w) const {
    return models()->GetChild(w)->Find("Scope")->gameObject().GetComponent<engine::MeshRenderer>()->material();
  }
  engine::ParticleSystem* displayEffect() const {
    engine::Transform* effect = display()->transform().Find("OpenEffect");
    return effect ? effect->gameObject().GetComponent<engine::ParticleSystem>() : nullptr;
  }
  const RedDotInfo& dot(int d) const { return customize->RedDotsInfo[static_cast<size_t>(d)]; }
  // Returns a bare address for comparison with lockedSprite, activeSprite or chosenSprite; the
  // sprite stays owned by the image and the fixture.
  const engine::ui::Sprite* dotSprite(int d) const {
    return dot(d).MainButton->gameObject().GetComponent<engine::ui::Image>()->sprite.get();
  }

 private:
  // Creates a new UI object for each widget; a null parent leaves it outside the window.
  template <class T>
  T* Widget(const std::string& name, GameObject* under) {
    GameObject* object = engine::ui::CreateUIObject(world, name, under ? &under->transform() : nullptr);
    return object->AddComponent<T>();
  }

  // The returned recipe runs each time the controller makes a display. It captures copies of the
  // pointer vectors, so every display starts from the same material objects and the recipe does
  // not refer back to this fixture.
  engine::TemplateRef DisplayTemplate(const WindowOptions& options) {
    auto bodyMaterials = bodies;
    auto scopeMaterials = scopes;
    return engine::MakeTemplate("WeaponChoice", [options, bodyMaterials, scopeMaterials](GameObject& root) {
      World& w = root.world();
      auto* player = root.AddComponent<engine::ClipPlayer>();
      // No clip starts by itself, so IsPlaying() in the tests reports what the controller asked
      // for.
      player->playAutomatically = false;
      // The clips last a second and move nothing. The tests check only which of the four names is
      // playing on the arriving and the leaving display.
      for (const char* clip :
           {"WeaponChoiceOpenLeft", "WeaponChoiceOpenRight", "WeaponChoiceCloseLeft", "WeaponChoiceCloseRight"})
        player->AddClip({clip, 1.0f, engine::ClipWrap::Once, [](GameObject&, float) {}});
      GameObject* effect = w.CreateObject("OpenEffect", &root.transform());
      auto* particles = effect->AddComponent<engine::ParticleSystem>();
      particles->playOnAwake = false;
      particles->bursts = {{0, 10}};
      // Without models the display still has its clips and its effect, so browsing and opening
      // have something to play.
      if (!options.withModels) return;
      GameObject* model = w.CreateObject("Model", &root.transform());
      for (int i = 0; i < options.weapons; ++i) {
        // Creation order matters: the child index is the weapon number, which shownModels() and
        // bodyOf() rely on.
        GameObject* gun = w.CreateObject("Weapon" + std::to_string(i), &model->transform());
        // The body's renderer is on the weapon object itself, with the scope and the red dots
        // below it. Captured looks come in that order: entry 0 is the body, entry 1 the scope,
        // then the dots.
        gun->AddComponent<engine::MeshRenderer>()->sharedMaterial = bodyMaterials[static_cast<size_t>(i)];
        GameObject* scope = w.CreateObject("Scope", &gun->transform());
        scope->AddComponent<engine::MeshRenderer>()->sharedMaterial = scopeMaterials[static_cast<size_t>(i)];
        GameObject* dots = w.CreateObject("RedDot", &gun->transform());
        // All red dots start out active, so a display that shows one dot proves the others were
        // switched off. Their material is made anew for each dot of each display, unlike those of
        // body and scope.
        for (int d = 0; d < options.redDots; ++d)
          w.CreateObject("Dot" + std::to_string(d), &dots->transform())
              ->AddComponent<engine::MeshRenderer>()
              ->sharedMaterial = MakeMaterial(Color(1, 0, 0, 1), 0);
      }
    });
  }
};

// Compares exactly, without tolerance, so a restored colour has to be the captured value itself
// and not the near result of a fade.
void ExpectColor(const Color& actual, const Color& expected) {
  EXPECT_EQ(actual.r, expected.r);
  EXPECT_EQ(actual.g, expected.g);
  EXPECT_EQ(actual.b, expected.b);
  EXPECT_EQ(actual.a, expected.a);
}

}  // namespace

// ---------------------------------------------------------------- conditions and the marker

TEST(CustomizeConditions, EachItemWaitsForItsOwnFlag) {
  // The world has no controller and no save object, so each flag starts out unset, which must read
  // as not reached.
  World world;
  struct Case {
    bool weapon;
    int n;
    const char* flag;  // nullptr: always openable
  };
  // The numbers with no flag include 11 and 9, which shows that an item past the last one with a
  // condition counts as openable.
  const Case cases[] = {{true, 0, nullptr},
                        {true, 1, "Facebook_Subscribed"},
                        {true, 2, "Shoot_5_Achievement"},
                        {true, 3, "Score_4_Achievement"},
                        {true, 4, "Wind_5_Achievement"},
                        {true, 5, "Cash_5_Achievement"},
                        {true, 6, nullptr},
                        {true, 11, nullptr},
                        {false, 0, nullptr},
                        {false, 1, "Miss_1_Achievement"},
                        {false, 2, "Max_5_Achievement"},
                        {false, 3, nullptr},
                        {false, 9, nullptr}};
  auto can = [](const Case& c) {
    return c.weapon ? CustomizeController::WeaponCanBeOpened(c.n) : CustomizeController::RedDotCanBeOpened(c.n);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.weapon ? "weapon " : "red dot ") + std::to_string(c.n));
    // Checked before any flag of this case is written: items without a flag must be openable
    // already, the others not yet.
    EXPECT_EQ(can(c), c.flag == nullptr);
    if (!c.flag) continue;
    world.store().SetInt(c.flag, 2);  // only 1 means yes
    EXPECT_FALSE(can(c));
    world.store().SetInt(c.flag, 1);
    EXPECT_TRUE(can(c));
    // Cleared again, so a later case cannot pass on a flag left behind by this one.
    world.store().SetInt(c.flag, 0);
  }
  // High numbers are openable but negative ones are refused.
  EXPECT_FALSE(CustomizeController::WeaponCanBeOpened(-1));
  EXPECT_FALSE(CustomizeController::RedDotCanBeOpened(-1));
}

TEST(CustomizeNovelty, MarkerShowsExactlyWhenSomethingCanBeOpenedAndIsNot) {
  struct Case {
    const char* name;
    int weapons;
    int redDots;
    std::vector<std::pair<const char*, int>> saved;
    bool shown;
  };
  // Six weapons and three red dots are the largest lists without an always-openable item, since
  // weapon 6 and red dot 3 need no flag. In that size one flag alone decides whether the marker
  // shows.
  const Case cases[] = {
      {"first run, six weapons, three red dots", 6, 3, {}, false},
      {"first run, a seventh weapon is always openable", 7, 3, {}, true},
      {"first run, a fourth red dot is always openable", 6, 4, {}, true},
      {"the seventh weapon already open", 7, 3, {{"Weapon_6_Opened", 1}}, false},
      {"subscribed", 6, 3, {{"Facebook_Subscribed", 1}}, true},
      {"subscribed and weapon 1 open", 6, 3, {{"Facebook_Subscribed", 1}, {"Weapon_1_Opened", 1}}, false},
      {"cash flag", 6, 3, {{"Cash_5_Achievement", 1}}, true},
      {"max flag", 6, 3, {{"Max_5_Achievement", 1}}, true},
      {"max flag, red dot 2 open", 6, 3, {{"Max_5_Achievement", 1}, {"RedDot_2_Opened", 1}}, false},
      {"a flag for a weapon the list does not have", 3, 3, {{"Wind_5_Achievement", 1}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new world for each case, so no saved value carries over. The values are written after
    // construction, on top of the first-run ones.
    CustomizeWindow scene({c.weapons, c.redDots});
    for (const auto& [key, value] : c.saved) SaveManager::Save(key, value);
    // Starts in the opposite state, so the case passes only if CheckNovelty really switches the
    // marker, on or off.
    scene.marker->gameObject().SetActive(!c.shown);
    scene.customize->CheckNovelty();  // the window is still closed, as at match start
    EXPECT_EQ(CustomizeWindow::Shown(scene.marker), c.shown);
  }
}

TEST(CustomizeNovelty, TheRefereeChecksAClosedWindowAtMatchStart) {
  // With seven weapons, number 6 is openable from the first run, so the check must turn the marker
  // on.
  CustomizeWindow scene({7, 3});
  scene.marker->gameObject().SetActive(false);
  Magistrate* referee = nullptr;
  {
    engine::BuildScope build(scene.world);
    referee = scene.world.CreateObject("Referee")->AddComponent<Magistrate>();
    // The referee is given the window object, not the controller, and the object is inactive, so
    // the check has to work on a window that was never opened.
    referee->CustomizeWindow = scene.window;
  }
  referee->StartGame();
  EXPECT_TRUE(CustomizeWindow::Shown(scene.marker));
}

// ---------------------------------------------------------------- showing

TEST(CustomizeWindowTest, FirstRunShowsWeaponZeroChosenWithRedDotZero) {
  CustomizeWindow scene;
  scene.Open();
  ASSERT_NE(scene.display(), nullptr);
  EXPECT_EQ(&scene.display()->transform().parent()->gameObject(), scene.parent);
  EXPECT_EQ(scene.customize->SelectedWeaponN, 0);
  EXPECT_EQ(scene.shownModels(), std::vector<int>{0});
  EXPECT_EQ(scene.shownRedDots(0), std::vector<int>{0});
  EXPECT_TRUE(CustomizeWindow::Shown(scene.select));
  EXPECT_FALSE(CustomizeWindow::Shown(scene.openWindow));
  EXPECT_FALSE(CustomizeWindow::Shown(scene.lockWindow));
  EXPECT_FALSE(CustomizeWindow::Shown(scene.lockedTexts));
  // Looks are captured only for a weapon drawn as a silhouette; weapon 0 is open, so there is
  // nothing to restore.
  EXPECT_TRUE(scene.customize->WeaponColors.empty());
  ExpectColor(scene.bodyOf(0).color, BodyColor(0));
  EXPECT_EQ(SaveManager::Load("Weapon"), 0);

  // red dot 0 open and chosen; 1 and 2 wait for achievements; 3 is openable at once
  EXPECT_EQ(scene.dotSprite(0), scene.chosenSprite.get());
  ExpectColor(scene.dot(0).MainImage->color, Color::White());
  EXPECT_FALSE(CustomizeWindow::Shown(scene.dot(0).LockedText.get()));
  // Choosing a dot also resizes its button to the sprite, here 80 by 70.
  EXPECT_EQ(engine::ui::RectTransformOf(scene.dot(0).MainButton->gameObject()).size(), scene.chosenSprite->size());
  for (int d : {1, 2}) {
    EXPECT_EQ(scene.dotSprite(d), scene.lockedSprite.get());
    ExpectColor(scene.dot(d).MainImage->color, CustomizeController::kClosedRedDotTint);
    EXPECT_TRUE(CustomizeWindow::Shown(scene.dot(d).Locker.get()));
    EXPECT_TRUE(CustomizeWindow::Shown(scene.dot(d).LockedText.get()));
    EXPECT_FALSE(CustomizeWindow::Shown(scene.dot(d).OpenButton.get()));
    EXPECT_FALSE(CustomizeWindow::Shown(scene.dot(d).Tick.get()));
  }
  // Openable but not yet opened is a third state: the open button and the tick replace the
  // padlock.
  EXPECT_TRUE(CustomizeWindow::Shown(scene.dot(3).OpenButton.get()));
  EXPECT_TRUE(CustomizeWindow::Shown(scene.dot(3).Tick.get()));
  EXPECT_FALSE(CustomizeWindow::Shown(scene.dot(3).Locker.get()));
}

TEST(CustomizeWindowTest, ASavedWeaponBeyondTheListShowsWeaponZero) {
  CustomizeWindow scene;
  scene.world.store().SetInt("Weapon", 12);  // the weapon list shrank since it was saved
  scene.Open();
  EXPECT_EQ(scene.customize->SelectedWeaponN, 0);
  EXPECT_EQ(scene.shownModels(), std::vector<int>{0});
}

TEST(CustomizeWindowTest, HidingTheWindowDestroysEveryDisplay) {
  CustomizeWindow scene;
  scene.Open();
  // A Ref turns false when its object is destroyed, so it can still be tested afterwards, where a
  // raw pointer would dangle.
  engine::Ref<GameObject> first = scene.display();
  // Leaves two displays alive, one on its way out and one current, and hiding the window must
  // remove both.
  scene.customize->NextWeapon();  // the first one now plays its close clip
  engine::Ref<GameObject> second = scene.display();
  scene.window->SetActive(false);
  scene.Step();
  EXPECT_FALSE(first);
  EXPECT_FALSE(second);
  EXPECT_FALSE(scene.customize->WeaponChoice);
  EXPECT_EQ(scene.parent->transform().childCount(), 0);
}

TEST(CustomizeWindowTest, ADisplayWithoutModelsStillBrowsesAndOpens) {
  CustomizeWindow scene({8, 4, /*withModels=*/false});
  // Makes weapon 2 openable, so the two steps below end on a weapon with the open window showing.
  scene.world.store().SetInt("Shoot_5_Achievement", 1);
  scene.Open();
  scene.customize->NextWeapon();
  scene.customize->NextWeapon();
  EXPECT_TRUE(CustomizeWindow::Shown(scene.openWindow));
  scene.customize->OpenWeapon();
  EXPECT_EQ(SaveManager::Load("Weapon"), 2);
  // 200 frames are about 3.33 s, just past the 3.25 s reveal, so Opening must clear even with no
  // materials to fade.
  scene.Step(200);
  EXPECT_FALSE(scene.customize->Opening);
  scene.customize->ApplyWeaponInfo(20);  // no such model child either
  EXPECT_TRUE(scene.customize->WeaponColors.empty());
}

// ---------------------------------------------------------------- browsing

TEST(CustomizeWindowTest, BrowsingWrapsAroundAndReplacesTheDisplay) {
  CustomizeWindow scene;
  scene.Open();
  engine::Ref<GameObject> first = scene.display();
  // Going back from 0 wraps to 7, the last of eight. The new display enters with the left clip
  // while the old one leaves with the right clip; NextWeapon mirrors this.
  scene.customize->PreviousWeapon();
  EXPECT_EQ(scene.customize->SelectedWeaponN, 7);
  EXPECT_EQ(scene.shownModels(), std::vector<int>{7});
  EXPECT_NE(scene.display(), first.get());
  EXPECT_TRUE(scene.display()->GetComponent<engine::ClipPlayer>()->IsPlaying("WeaponChoiceOpenLeft"));
  EXPECT_TRUE(first->GetComponent<engine::ClipPlayer>()->IsPlaying("WeaponChoiceCloseRight"));
  ASSERT_NE(first->GetComponent<AutoDestroyer>(), nullptr);
  EXPECT_EQ(first->GetComponent<AutoDestroyer>()->DestroyingTime, CustomizeController::kLeavingSeconds);

  engine::Ref<GameObject> second = scene.display();
  scene.customize->NextWeapon();
  EXPECT_EQ(scene.customize->SelectedWeaponN, 0);
  EXPECT_EQ(scene.shownModels(), std::vector<int>{0});
  EXPECT_TRUE(scene.display()->GetComponent<engine::ClipPlayer>()->IsPlaying("WeaponChoiceOpenRight"));
  EXPECT_TRUE(second->GetComponent<engine::ClipPlayer>()->IsPlaying("WeaponChoiceCloseLeft"));

  // No time passes between the two browsing calls, so both old displays have the same time left.
  // About 1.9 s in they must still exist, and after another 0.2 s both are gone while the current
  // one stays.
  scene.Step(static_cast<int>(1.9 / kFrame));
  EXPECT_TRUE(first);
  scene.Step(static_cast<int>(0.2 / kFrame));
  EXPECT_FALSE(first);
  EXPECT_FALSE(second);
  EXPECT_TRUE(scene.customize->WeaponChoice);
}

TEST(CustomizeWindowTest, AClosedWeaponIsABlackMetallicSilhouetteAndIsNotChosen) {
  CustomizeWindow scene;
  // Opens weapon 3 in advance, so the walk passes a closed weapon and then reaches an open one.
  scene.world.store().SetInt("Weapon_3_Opened", 1);
  scene.Open();
  scene.customize->NextWeapon();
  scene.customize->NextWeapon();  // weapon 2: closed, its achievement not reached
  // Passing over closed weapons leaves the saved choice at 0.
  EXPECT_EQ(SaveManager::Load("Weapon"), 0);
  for (engine::Material* material : {&scene.bodyOf(2), &scene.scopeOf(2)}) {
    ExpectColor(material->color, Color::Black());
    EXPECT_EQ(material->GetFloat("_Metallic"), 1.0f);
  }
  // The red dots are captured too, although none is shown on a closed weapon, so the count depends
  // on the number of dots as well.
  ASSERT_EQ(scene.customize->WeaponColors.size(), 2u + 4u);  // body, scope, and the four red dots
  ExpectColor(scene.customize->WeaponColors[0].MaterialColor, BodyColor(2));
  EXPECT_EQ(scene.customize->WeaponColors[0].MaterialMetallic, BodyMetallic(2));
  ExpectColor(scene.customize->WeaponColors[1].MaterialColor, ScopeColor(2));
  // the shared materials dress other copies of the model: they keep their colours
  ExpectColor(scene.bodies[2]->color, BodyColor(2));
  ExpectColor(scene.scopes[2]->color, ScopeColor(2));

  // locked controls: padlock, lock window, this weapon's text alone
  EXPECT_FALSE(CustomizeWindow::Shown(scene.select));
  EXPECT_TRUE(CustomizeWindow::Shown(scene.locker));
  EXPECT_FALSE(CustomizeWindow::Shown(scene.social));
  EXPECT_TRUE(CustomizeWindow::Shown(scene.lockWindow));
  EXPECT_TRUE(CustomizeWindow::Shown(scene.lockedTexts));
  // Each text's own switch is tested, so the parent being shown is not enough: exactly the text of
  // weapon 2 must be on.
  for (int w = 0; w < 8; ++w)
    EXPECT_EQ(CustomizeWindow::Shown(scene.customize->WeaponsInfo[w].LockedText.get()), w == 2) << w;

  scene.customize->NextWeapon();  // weapon 3 is open: browsing onto it chooses it
  EXPECT_EQ(SaveManager::Load("Weapon"), 3);
  ExpectColor(scene.bodyOf(3).color, BodyColor(3));
  EXPECT_TRUE(CustomizeWindow::Shown(scene.select));
  EXPECT_FALSE(CustomizeWindow::Shown(scene.lockWindow));
  EXPECT_FALSE(CustomizeWindow::Shown(scene.lockedTexts));
}

TEST(CustomizeWindowTest, TheSocialButtonTurnsWeaponOneOpenableAtOnce) {
  CustomizeWindow scene;
  scene.Open();
  scene.customize->NextWeapon();
  EXPECT_TRUE(CustomizeWindow::Shown(scene.social));
  EXPECT_FALSE(CustomizeWindow::Shown(scene.locker));
  EXPECT_TRUE(CustomizeWindow::Shown(scene.lockWindow));
  EXPECT_FALSE(CustomizeWindow::Shown(scene.openWindow));

  // Saves the flag and refreshes the controls in place, without browsing away and back.
  scene.customize->SubscribeFacebook();
  EXPECT_EQ(SaveManager::Load("Facebook_Subscribed"), 1);
  EXPECT_TRUE(CustomizeWindow::Shown(scene.openWindow));
  EXPECT_FALSE(CustomizeWindow::Shown(scene.social));
  EXPECT_FALSE(CustomizeWindow::Shown(scene.lockWindow));
  EXPECT_TRUE(CustomizeWindow::Shown(scene.lockedTexts));  // still closed until opened
  // Becoming openable does not choose the weapon; that takes OpenWeapon().
  EXPECT_EQ(SaveManager::Load("Weapon"), 0);
}

// ---------------------------------------------------------------- opening a weapon

TEST(CustomizeWindowTest, OpeningAWeaponChoosesItAndRevealsItsColoursIn325Seconds) {
  // In this size nothing is openable without a flag, so weapon 2 is the one novelty and opening it
  // must clear the marker.
  CustomizeWindow scene({6, 3});
  scene.world.store().SetInt("Shoot_5_Achievement", 1);
  scene.Open();
  scene.customize->CheckNovelty();
  EXPECT_TRUE(CustomizeWindow::Shown(scene.marker));
  scene.customize->NextWeapon();
  scene.customize->NextWeapon();
  EXPECT_TRUE(CustomizeWindow::Shown(scene.openWindow));
  engine::Ref<GameObject> before = scene.display();

  scene.customize->OpenWeapon();
  EXPECT_EQ(SaveManager::Load("Weapon_2_Opened"), 1);
  EXPECT_EQ(SaveManager::Load("Weapon"), 2);
  EXPECT_NE(scene.display(), before.get());
  EXPECT_TRUE(CustomizeWindow::Shown(scene.select));
  EXPECT_FALSE(CustomizeWindow::Shown(scene.openWindow));
  EXPECT_FALSE(CustomizeWindow::Shown(scene.marker));  // nothing else can be opened
  EXPECT_TRUE(scene.displayEffect()->isPlaying());
  EXPECT_TRUE(scene.customize->Opening);
  // The new display starts as the silhouette, although the weapon is already saved as open; the
  // colours arrive over the following frames.
  ExpectColor(scene.bodyOf(2).color, Color::Black());
  EXPECT_EQ(scene.shownRedDots(2), std::vector<int>{0});  // an open weapon carries the chosen dot

  // 3 s in: close to the colours, not there
  scene.Step(180);
  EXPECT_TRUE(scene.customize->Opening);
  const Color midway = scene.bodyOf(2).color;
  EXPECT_NEAR(midway.r, BodyColor(2).r, 1e-3);
  // The fade comes within a thousandth of the target but does not reach it, so the exact match
  // further down must come from the end of the reveal.
  EXPECT_NE(midway.r, BodyColor(2).r);
  EXPECT_GT(scene.scopeOf(2).GetFloat("_Metallic"), 0.85f);

  int frames = 180;
  // The limit of 400 frames ends the loop if Opening never clears; the frame check below then
  // fails instead of the test hanging.
  while (scene.customize->Opening && frames < 400) {
    scene.Step();
    ++frames;
  }
  EXPECT_GE(frames, 195);  // 3.25 s at 60 frames a second, give or take the float countdown
  EXPECT_LE(frames, 197);
  // The end of the reveal puts back the captured values themselves, for the body, the scope and
  // the red dots alike.
  ExpectColor(scene.bodyOf(2).color, BodyColor(2));
  EXPECT_EQ(scene.bodyOf(2).GetFloat("_Metallic"), BodyMetallic(2));
  ExpectColor(scene.scopeOf(2).color, ScopeColor(2));
  EXPECT_EQ(scene.scopeOf(2).GetFloat("_Metallic"), 0.9f);
  engine::Transform* dot0 = scene.models()->GetChild(2)->Find("RedDot/Dot0");
  ExpectColor(dot0->gameObject().GetComponent<engine::MeshRenderer>()->material().color, Color(1, 0, 0, 1));
}

TEST(CustomizeWindowTest, BrowsingDuringARevealCancelsIt) {
  CustomizeWindow scene;
  scene.world.store().SetInt("Facebook_Subscribed", 1);
  scene.Open();
  scene.customize->NextWeapon();
  scene.customize->OpenWeapon();
  // Half a second in, well before the reveal would end by itself.
  scene.Step(30);
  ASSERT_TRUE(scene.customize->Opening);
  scene.customize->NextWeapon();  // weapon 2, closed
  EXPECT_FALSE(scene.customize->Opening);
  // Six is the body, the scope and four dots of weapon 2 alone; entries kept from weapon 1 would
  // make it longer.
  ASSERT_EQ(scene.customize->WeaponColors.size(), 6u);
  ExpectColor(scene.customize->WeaponColors[0].MaterialColor, BodyColor(2));  // a fresh capture
  // Four seconds outlast a whole reveal, so one still running from weapon 1 would have coloured
  // this weapon by now.
  scene.Step(240);
  ExpectColor(scene.bodyOf(2).color, Color::Black());  // the silhouette stays
}

// ---------------------------------------------------------------- red dots

TEST(CustomizeWindowTest, ARedDotChosenOnAClosedWeaponIsStoredButNotDrawnThere) {
  CustomizeWindow scene;
  // Red dot 2 is already open, so the click below can choose it.
  scene.world.store().SetInt("RedDot_2_Opened", 1);
  scene.Open();
  scene.customize->NextWeapon();
  scene.customize->NextWeapon();  // weapon 2, closed
  scene.customize->ClickRedDot(2);
  EXPECT_EQ(SaveManager::Load("RedDot"), 2);
  EXPECT_TRUE(scene.shownRedDots(2).empty());
  // The buttons follow the new choice even though the model shows no dot: 2 gets the chosen sprite
  // and 0 falls back to the active one.
  EXPECT_EQ(scene.dotSprite(2), scene.chosenSprite.get());
  EXPECT_EQ(scene.dotSprite(0), scene.activeSprite.get());

  scene.customize->ClickRedDot(1);  // closed: nothing happens
  scene.customize->ClickRedDot(9);  // no such red dot
  EXPECT_EQ(SaveManager::Load("RedDot"), 2);

  // The stored choice is drawn as soon as an open weapon is displayed again.
  scene.customize->PreviousWeapon();
  scene.customize->PreviousWeapon();  // back on the open weapon 0
  EXPECT_EQ(scene.shownRedDots(0), std::vector<int>{2});
}

TEST(CustomizeWindowTest, OpeningARedDotDoesNotChooseIt) {
  CustomizeWindow scene({6, 3});
  // Red dot 1 is the one openable item here, so the marker depends on it alone.
  scene.world.store().SetInt("Miss_1_Achievement", 1);
  scene.Open();
  scene.customize->CheckNovelty();
  EXPECT_TRUE(CustomizeWindow::Shown(scene.marker));
  EXPECT_TRUE(CustomizeWindow::Shown(scene.dot(1).OpenButton.get()));
  EXPECT_TRUE(CustomizeWindow::Shown(scene.dot(1).Tick.get()));
  EXPECT_FALSE(CustomizeWindow::Shown(scene.dot(1).Locker.get()));

  scene.customize->OpenRedDot(1);
  EXPECT_EQ(SaveManager::Load("RedDot_1_Opened"), 1);
  // Opening unlocks the dot and plays its effect; the choice and the dot on the model stay at 0
  // until it is clicked.
  EXPECT_EQ(SaveManager::Load("RedDot"), 0);
  EXPECT_EQ(scene.dotSprite(1), scene.activeSprite.get());
  ExpectColor(scene.dot(1).MainImage->color, Color::White());
  EXPECT_FALSE(CustomizeWindow::Shown(scene.dot(1).OpenButton.get()));
  EXPECT_FALSE(CustomizeWindow::Shown(scene.dot(1).LockedText.get()));
  engine::Transform* effect = scene.dot(1).MainButton->transform().Find("OpenEffect");
  EXPECT_TRUE(effect->gameObject().GetComponent<engine::ParticleSystem>()->isPlaying());
  EXPECT_FALSE(CustomizeWindow::Shown(scene.marker));
  EXPECT_EQ(scene.shownRedDots(0), std::vector<int>{0});

  scene.customize->ClickRedDot(1);
  EXPECT_EQ(SaveManager::Load("RedDot"), 1);
  EXPECT_EQ(scene.shownRedDots(0), std::vector<int>{1});
}

// ---------------------------------------------------------------- motion

TEST(CustomizeWindowTest, DraggingTurnsTheDisplayAboutTheVerticalAxisOnly) {
  CustomizeWindow scene;
  scene.Open();
  // Pitch and roll start away from zero, so a turn that disturbs or resets them is noticed.
  scene.display()->transform().SetLocalEulerAngles({10, 30, 5});
  headless::Runner runner(scene.world);
  // The press only sets the point from which movement is measured; it must not turn anything
  // itself.
  runner.pointer().At(1, [](engine::ScriptedPointer& p) { p.Press({600, 900}); });
  // Also moves 50 px vertically, which must have no effect on any axis.
  runner.pointer().At(2, [](engine::ScriptedPointer& p) { p.Move({540, 950}); });  // 60 px left
  runner.pointer().At(3, [](engine::ScriptedPointer& p) { p.Move({570, 950}); });  // 30 px back
  runner.pointer().At(5, [](engine::ScriptedPointer& p) { p.Release(); });
  // Runs past the release at frame 5. Frames without movement add nothing, so the holding time
  // does not matter.
  runner.Run(8);
  // yaw += frame time x pixels moved left / 1080 x 1080 x speed 1
  const engine::Vec3 euler = scene.display()->transform().localEulerAngles();
  // The two moves add up to 30 px left, and 30 / 60 is half a degree, so the yaw ends at 30.5.
  EXPECT_NEAR(euler.y, 30 + (60 - 30) / 60.0, 1e-3);
  EXPECT_NEAR(euler.x, 10, 1e-3);
  EXPECT_NEAR(euler.z, 5, 1e-3);
}

TEST(AutoDestroyerTest, DestroysItsObjectOnceItsTimeIsUp) {
  World world;
  GameObject* object = world.CreateObject("Leaving");
  auto* destroyer = object->AddComponent<AutoDestroyer>();
  destroyer->DestroyingTime = 0.5f;
  engine::Ref<GameObject> handle = object;
  // 29 frames are about 0.483 s, just short of the 0.5 s limit.
  for (int i = 0; i < 29; ++i) world.Step(kFrame);
  EXPECT_TRUE(handle);
  // Three more frames reach about 0.533 s, which leaves room for rounding in the countdown around
  // frame 30.
  world.Step(kFrame);
  world.Step(kFrame);
  world.Step(kFrame);
  EXPECT_FALSE(handle);
}
