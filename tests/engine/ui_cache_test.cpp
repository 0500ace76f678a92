// The event system's cached draw order: same order as the renderer's, never a destroyed widget,
// same-frame showing and hiding, moved widgets hit where they are now.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/template.h"
#include "engine/ui.h"
#include "engine/world.h"

namespace engine::ui {
namespace {

constexpr double kFrame = 1.0 / 60.0;
const Vec2 kCentre(540, 960);

// Runs code in the middle of a frame (from a component's step), as game code does.
class During : public Component {
 public:
  std::function<void()> action;

 protected:
  void Update() override {
    if (action) action();
  }
};

class UiCacheTest : public testing::Test {
 protected:
  UiCacheTest() { world.input().SetDevice(&pointer); }

  GameObject* AddCanvas(int sortingOrder = 0) {
    GameObject* go = CreateUIObject(world, "Canvas");
    go->AddComponent<Canvas>()->sortingOrder = sortingOrder;
    go->AddComponent<GraphicRaycaster>();
    return go;
  }
  Image* AddPanel(GameObject* parent, std::string name, Vec2 position = {0, 0}, Vec2 size = {200, 200}) {
    GameObject* go = CreateUIObject(world, std::move(name), &parent->transform());
    RectTransformOf(*go).Place({0.5f, 0.5f}, position, size);
    return go->AddComponent<Image>();
  }
  EventSystem& events() { return EventSystem::Of(world); }
  /// Runs one frame with action called in its per-frame step.
  void FrameWith(std::function<void()> action) {
    hook->action = std::move(action);
    world.Step(kFrame);
    hook->action = nullptr;
  }

  World world;
  ScriptedPointer pointer;
  During* hook = world.CreateObject("hook")->AddComponent<During>();
};

TEST_F(UiCacheTest, CachedOrderMatchesTheRenderersThroughShowHideAndSorting) {
  GameObject* back = AddCanvas(0);
  GameObject* front = AddCanvas(3);
  std::vector<Image*> images;
  for (int i = 0; i < 4; ++i) images.push_back(AddPanel(back, "b" + std::to_string(i)));
  for (int i = 0; i < 3; ++i) images.push_back(AddPanel(front, "f" + std::to_string(i)));
  GameObject* nested = CreateUIObject(world, "nested", &images[1]->transform());
  Canvas* nestedCanvas = nested->AddComponent<Canvas>();
  images.push_back(AddPanel(nested, "n0"));
  images.push_back(AddPanel(&images.back()->gameObject(), "n1"));
  world.Step(kFrame);

  // Each change happens mid-frame, after the cache was built by an earlier query in that frame.
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"hide a panel", [&] { images[2]->gameObject().SetActive(false); }},
      {"disable an image", [&] { images[4]->SetEnabled(false); }},
      {"disable the nested canvas", [&] { nestedCanvas->SetEnabled(false); }},
      {"nested canvas overrides sorting",
       [&] {
         nestedCanvas->SetEnabled(true);
         nestedCanvas->overrideSorting = true;
         nestedCanvas->sortingOrder = 9;
       }},
      {"front canvas drops behind", [&] { front->GetComponent<Canvas>()->sortingOrder = -1; }},
      {"disable a root canvas", [&] { back->GetComponent<Canvas>()->SetEnabled(false); }},
      {"show everything again",
       [&] {
         back->GetComponent<Canvas>()->SetEnabled(true);
         images[2]->gameObject().SetActive(true);
         images[4]->SetEnabled(true);
       }},
  };
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    FrameWith([&, change = change] {
      (void)events().IsPointerOverUI();  // builds this frame's cache
      const uint64_t builds = events().drawOrderBuilds();
      change();
      EXPECT_EQ(events().DrawOrder(), GraphicsInDrawOrder(world));
      EXPECT_LE(events().drawOrderBuilds(), builds + 1) << "at most a rebuild for a sorting change";
    });
    EXPECT_EQ(events().DrawOrder(), GraphicsInDrawOrder(world)) << "after the frame";
  }
}

TEST_F(UiCacheTest, PointerQueriesSeeSameFrameChangesAndBuildOncePerPhase) {
  GameObject* canvas = AddCanvas();
  Image* panel = AddPanel(canvas, "panel");
  pointer.Move(kCentre);
  world.Step(kFrame);
  ASSERT_TRUE(events().IsPointerOverUI());

  FrameWith([&] {
    const uint64_t builds = events().drawOrderBuilds();
    EXPECT_TRUE(events().IsPointerOverUI());
    panel->gameObject().SetActive(false);
    EXPECT_FALSE(events().IsPointerOverUI()) << "hidden earlier in the frame";
    panel->gameObject().SetActive(true);
    panel->raycastTarget = false;
    EXPECT_FALSE(events().IsPointerOverUI());
    panel->raycastTarget = true;
    // Moved away during the frame: the hit follows the rectangle, not a stale copy.
    RectTransformOf(panel->gameObject()).anchoredPosition = {400, 0};
    EXPECT_FALSE(events().IsPointerOverUI());
    panel->transform().SetLocalScale(Vec3(5, 5, 1));
    EXPECT_TRUE(events().IsPointerOverUI()) << "scaled up over the pointer again";
    EXPECT_EQ(events().drawOrderBuilds(), builds) << "nothing changed the tree's shape: the last order serves";
  });

  // A widget created in the middle of the frame is seen at once (the object count changed).
  FrameWith([&] {
    panel->gameObject().SetActive(false);
    EXPECT_FALSE(events().IsPointerOverUI());
    AddPanel(canvas, "late");
    EXPECT_TRUE(events().IsPointerOverUI());
  });
}

TEST_F(UiCacheTest, NeverHandsOutADestroyedWidget) {
  GameObject* canvas = AddCanvas();
  Image* under = AddPanel(canvas, "under");
  Image* top = AddPanel(canvas, "top");
  pointer.Move(kCentre);
  world.Step(kFrame);
  ASSERT_EQ(events().RaycastAll(kCentre), (std::vector<Graphic*>{top, under}));

  // Destroyed during the frame: gone once the frame's destroys ran, when the renderer draws.
  FrameWith([&] {
    (void)events().IsPointerOverUI();
    world.Destroy(&top->gameObject());
  });
  EXPECT_EQ(events().RaycastAll(kCentre), (std::vector<Graphic*>{under}));
  EXPECT_EQ(events().DrawOrder(), (std::vector<Graphic*>{under}));

  // A scene swap at the end of a frame replaces every widget before the next query.
  world.RegisterScene("Other", [this](World& w) {
    GameObject* c = CreateUIObject(w, "Canvas");
    c->AddComponent<Canvas>();
    c->AddComponent<GraphicRaycaster>();
    GameObject* go = CreateUIObject(w, "fresh", &c->transform());
    RectTransformOf(*go).Place({0.5f, 0.5f}, {0, 0}, {100, 100});
    go->AddComponent<Image>();
    hook = w.CreateObject("hook")->AddComponent<During>();
  });
  FrameWith([&] {
    (void)events().IsPointerOverUI();
    world.LoadScene("Other");
  });
  const std::vector<Graphic*> drawn = events().DrawOrder();
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0]->gameObject().name(), "fresh");
  EXPECT_EQ(drawn, GraphicsInDrawOrder(world));
  EXPECT_TRUE(events().IsPointerOverUI());
}

TEST_F(UiCacheTest, OnlyAShapeOrComponentChangeRebuildsAndEachIsSeenAtOnce) {
  GameObject* canvas = AddCanvas();
  Image* back = AddPanel(canvas, "back");
  GameObject* holder = CreateUIObject(world, "holder", &canvas->transform());
  RectTransformOf(*holder).Place({0.5f, 0.5f}, {0, 0}, {200, 200});
  pointer.Move(kCentre);
  world.Step(kFrame);
  (void)events().IsPointerOverUI();
  uint64_t builds = events().drawOrderBuilds();
  for (int i = 0; i < 3; ++i) world.Step(kFrame);
  EXPECT_EQ(events().RaycastAll(kCentre), (std::vector<Graphic*>{back}));
  EXPECT_EQ(events().drawOrderBuilds(), builds) << "frames that change nothing reuse the order";

  FrameWith([&] {
    (void)events().IsPointerOverUI();
    // A graphic added to an object that already existed: no object was created, no re-parent.
    Image* added = holder->AddComponent<Image>();
    EXPECT_EQ(events().RaycastAll(kCentre), (std::vector<Graphic*>{added, back}));
    EXPECT_EQ(events().DrawOrder(), GraphicsInDrawOrder(world));
  });

  // A nested canvas that sorts in front: destroying that component (its object stays) puts its
  // graphics back in the root canvas's order.
  GameObject* nested = CreateUIObject(world, "nested", &back->transform());
  Canvas* nestedCanvas = nested->AddComponent<Canvas>();
  nestedCanvas->overrideSorting = true;
  nestedCanvas->sortingOrder = 5;
  Image* lifted = AddPanel(nested, "lifted");
  world.Step(kFrame);
  ASSERT_EQ(events().RaycastAll(kCentre).front(), lifted);
  world.Destroy(nestedCanvas);
  world.Step(kFrame);
  builds = events().drawOrderBuilds();
  EXPECT_EQ(events().DrawOrder(), GraphicsInDrawOrder(world));
  EXPECT_NE(events().RaycastAll(kCentre).front(), lifted) << "no longer sorted in front";
  EXPECT_EQ(events().drawOrderBuilds(), builds + 1);
}

// ---------------------------------------------------------------- template prototypes

class Marker : public Component {};

TEST(TemplatePrototype, SearchesNeverReturnAPrototypeOrAnythingUnderIt) {
  World world;
  TemplateRef bullet = MakeTemplate("Bullet", [](GameObject& root) {
    root.AddComponent<Marker>();
    GameObject* child = root.world().CreateObject("Trail", &root.transform());
    child->AddComponent<Marker>();
    child->AddComponent<Canvas>();
  });
  GameObject* scene = world.CreateObject("Scene object");
  scene->AddComponent<Marker>();

  GameObject& prototype = bullet->Prototype(world);
  ASSERT_NE(bullet->PrototypeComponent<Marker>(world), nullptr) << "still readable through the template";
  EXPECT_TRUE(prototype.isTemplatePrototype());
  EXPECT_TRUE(prototype.transform().children()[0]->gameObject().isTemplatePrototype());
  EXPECT_FALSE(scene->isTemplatePrototype());

  EXPECT_EQ(world.FindObjectsOfType<Marker>(true), (std::vector<Marker*>{scene->GetComponent<Marker>()}));
  EXPECT_EQ(world.FindObjectOfType<Canvas>(true), nullptr);
  EXPECT_EQ(world.RootObjects(), (std::vector<GameObject*>{scene}));
  // Even activated by mistake, a prototype stays out of searches.
  prototype.SetActive(true);
  EXPECT_EQ(world.Find("Trail"), nullptr);
  EXPECT_EQ(world.FindObjectsOfType<Marker>().size(), 1u);
  prototype.SetActive(false);

  // A copy is an ordinary object.
  GameObject* copy = bullet->Instantiate(world);
  EXPECT_FALSE(copy->isTemplatePrototype());
  EXPECT_EQ(world.FindObjectsOfType<Marker>().size(), 3u);
  EXPECT_EQ(world.Find("Trail"), &copy->transform().children()[0]->gameObject());

  // A scene load takes the prototype with it; the template builds a new one on demand.
  world.RegisterScene("Empty", [](World&) {});
  world.LoadSceneNow("Empty");
  EXPECT_TRUE(world.FindObjectsOfType<Marker>(true).empty());
  EXPECT_NE(bullet->PrototypeComponent<Marker>(world), nullptr);
  EXPECT_TRUE(world.FindObjectsOfType<Marker>(true).empty());
  EXPECT_TRUE(world.RootObjects().empty());
}

}  // namespace
}  // namespace engine::ui
