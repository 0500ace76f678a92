// Component lifecycle and the order of one frame.
#include <memory>

#include <gtest/gtest.h>

#include "engine/log.h"
#include "engine/template.h"
#include "engine/world.h"
#include "support/recorder.h"

using engine::GameObject;
using engine::Ref;
using engine::World;
using testing_support::HooksOf;
using testing_support::Journal;
using testing_support::Recorder;
using Hooks = std::vector<std::string>;

namespace {

// Seconds in one step. Thirty of these make the half second that the delayed destroy below waits
// for.
constexpr double kFrame = 1.0 / 60.0;

// The test keeps its own share of the journal, so hooks written while a recorder is being
// destroyed can still be read afterwards. The returned pointer is good only until the component is
// destroyed.
Recorder* AddRecorder(GameObject* go, std::shared_ptr<Journal> journal, std::string tag) {
  return go->AddComponent<Recorder>(std::move(journal), std::move(tag));
}

/// Adds a component while the frame runs.
class Spawner : public engine::Component {
 public:
  // Set after AddComponent has returned, so it is still null while Awake and OnEnable run on an
  // active object. Only the later steps may use it.
  std::shared_ptr<Journal> journal;
  bool spawned = false;
  void Update() override {
    // Without this guard every frame would add another recorder, and the "late" entries of several
    // would mix.
    if (spawned) return;
    spawned = true;
    journal->push_back("spawn");
    // Runs in the middle of the update pass, so the world's list of components grows while the
    // world is going through it.
    gameObject().AddComponent<Recorder>(journal, "late");
  }
};

/// No steps of its own (the base ones), but its start adds a component that has them.
class StartSpawner : public engine::Component {
 public:
  std::shared_ptr<Journal> journal;
  // The journal is in place by now: Start waits for the first Step, while the test fills the field
  // right after adding the component.
  void Start() override { gameObject().AddComponent<Recorder>(journal, "fromStart"); }
};

/// Only a late step.
class LateOnly : public engine::Component {
 public:
  std::shared_ptr<Journal> journal;
  // Update is left as the base one, so this component must appear in the late pass and in no
  // other.
  void LateUpdate() override { journal->push_back("lateOnly:LateUpdate"); }
};

}  // namespace

// Follows one component through its whole life. Destroy is called between two steps, so the object
// still gets a full third frame of Update and LateUpdate before OnDisable and OnDestroy close it.
TEST(Lifecycle, FullOrderFromCreationToDestroy) {
  World world;
  auto journal = std::make_shared<Journal>();
  GameObject* go = world.CreateObject("a");
  go->AddComponent<Recorder>(journal, "r");
  // Awake and OnEnable run inside AddComponent on an active object.
  EXPECT_EQ(*journal, (Hooks{"r:Awake", "r:OnEnable"}));

  world.Step(kFrame);
  world.Step(kFrame);
  world.Destroy(go);
  world.Step(kFrame);
  EXPECT_EQ(*journal, (Hooks{"r:Awake", "r:OnEnable", "r:Start", "r:Update", "r:LateUpdate", "r:Update", "r:LateUpdate",
                             "r:Update", "r:LateUpdate", "r:OnDisable", "r:OnDestroy"}));
}

// A frame is made of passes: all starts, then all updates, then all late updates. Within a pass
// the order is that in which the components were added, whichever object they sit on, so b1 comes
// before a1 although object a is older.
TEST(Lifecycle, StepsRunInCreationOrderAcrossObjects) {
  World world;
  auto journal = std::make_shared<Journal>();
  GameObject* a = world.CreateObject("a");
  GameObject* b = world.CreateObject("b");
  AddRecorder(b, journal, "b1");
  AddRecorder(a, journal, "a1");
  AddRecorder(b, journal, "b2");
  // Drops the Awake and OnEnable entries written while the recorders were added, which leaves just
  // the frame's own.
  journal->clear();
  world.Step(kFrame);
  EXPECT_EQ(*journal, (Hooks{"b1:Start", "a1:Start", "b2:Start", "b1:Update", "a1:Update", "b2:Update", "b1:LateUpdate",
                             "a1:LateUpdate", "b2:LateUpdate"}));
}

// The newcomer arrives during the first frame's updates and gets Awake and OnEnable at once. Its
// Start, Update and LateUpdate all wait for the second frame: two frames give it one of each, and
// no LateUpdate comes ahead of its Start.
TEST(Lifecycle, ComponentAddedDuringAFrameStartsBeforeItsFirstStep) {
  World world;
  auto journal = std::make_shared<Journal>();
  GameObject* go = world.CreateObject("a");
  go->AddComponent<Spawner>()->journal = journal;
  world.Step(kFrame);
  world.Step(kFrame);
  EXPECT_EQ(HooksOf(*journal, "late"), (Hooks{"Awake", "OnEnable", "Start", "Update", "LateUpdate"}));
}

// Mixes components that have no steps, a start alone or a late step alone with full recorders
// spread over two objects. Those that lack a step must leave no gap and cause no swap among the
// others.
TEST(Lifecycle, ComponentsWithoutStepsNeverDisturbTheOrderOfThoseWithSteps) {
  World world;
  auto journal = std::make_shared<Journal>();
  GameObject* a = world.CreateObject("a");
  GameObject* b = world.CreateObject("b");
  a->AddComponent<engine::Component>();
  AddRecorder(a, journal, "a1");
  b->AddComponent<StartSpawner>()->journal = journal;
  b->AddComponent<LateOnly>()->journal = journal;
  // Kept in a variable so that it can be destroyed later, which takes an entry out from between
  // components that do have steps.
  engine::Component* plain = b->AddComponent<engine::Component>();
  Recorder* b1 = AddRecorder(b, journal, "b1");
  journal->clear();
  world.Step(kFrame);
  // The component added by a start starts in the same pass, after every earlier one.
  EXPECT_EQ(*journal, (Hooks{"a1:Start", "fromStart:Awake", "fromStart:OnEnable", "b1:Start", "fromStart:Start",
                             "a1:Update", "b1:Update", "fromStart:Update", "a1:LateUpdate", "lateOnly:LateUpdate",
                             "b1:LateUpdate", "fromStart:LateUpdate"}));

  // Destroys, a disabled step and a late newcomer keep creation order across frames.
  world.Destroy(plain);
  // b1 sits out one frame and is enabled again. It must return to its old place between a1 and
  // fromStart, not to the end.
  b1->SetEnabled(false);
  world.Step(kFrame);
  b1->SetEnabled(true);
  // Added to the older object a, yet it goes last in each pass, because the age of the component
  // decides.
  AddRecorder(a, journal, "a2");
  journal->clear();
  world.Step(kFrame);
  EXPECT_EQ(*journal, (Hooks{"a2:Start", "a1:Update", "b1:Update", "fromStart:Update", "a2:Update", "a1:LateUpdate",
                             "lateOnly:LateUpdate", "b1:LateUpdate", "fromStart:LateUpdate", "a2:LateUpdate"}));
}

// A component added to an inactive object stays silent, even over a whole frame, until the object
// is switched on.
TEST(Lifecycle, InactiveObjectAwakesWhenFirstActivated) {
  World world;
  auto journal = std::make_shared<Journal>();
  GameObject* go = world.CreateObject("a");
  go->SetActive(false);
  AddRecorder(go, journal, "r");
  world.Step(kFrame);
  EXPECT_TRUE(journal->empty());

  go->SetActive(true);
  EXPECT_EQ(*journal, (Hooks{"r:Awake", "r:OnEnable"}));
  // Switching off and on again before any step repeats OnDisable and OnEnable but not Awake. Start
  // is still owed and runs once, in the next step.
  go->SetActive(false);
  go->SetActive(true);
  world.Step(kFrame);
  EXPECT_EQ(*journal,
            (Hooks{"r:Awake", "r:OnEnable", "r:OnDisable", "r:OnEnable", "r:Start", "r:Update", "r:LateUpdate"}));
}

// Activity has two sides: an object's own switch and the state it takes from its parents.
// Components get steps only when the object is active in the hierarchy and they are enabled
// themselves.
TEST(Lifecycle, ParentActivationReachesChildrenAndDisabledComponentsGetNoSteps) {
  World world;
  auto journal = std::make_shared<Journal>();
  GameObject* parent = world.CreateObject("parent");
  GameObject* child = world.CreateObject("child", &parent->transform());
  Recorder* r = AddRecorder(child, journal, "c");
  world.Step(kFrame);

  parent->SetActive(false);
  // The parent's switch turns the child off in effect, while the child's own flag stays true. That
  // is how the child comes back by itself when the parent does.
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_TRUE(child->activeSelf());
  parent->SetActive(true);
  r->SetEnabled(false);
  // Clears what the parent's toggle and the disabling wrote, so the silence checked next belongs
  // to the step.
  journal->clear();
  world.Step(kFrame);
  EXPECT_TRUE(journal->empty());
  EXPECT_FALSE(r->isActiveAndEnabled());
  // OnEnable runs inside the call. Start is not repeated, as it already ran in the first frame.
  r->SetEnabled(true);
  EXPECT_EQ(*journal, (Hooks{"c:OnEnable"}));
}

// Destroying a parent takes its children and their components along, but not before the frame
// ends. References to each of them then test false and give null instead of a dangling pointer.
TEST(Lifecycle, DestroyIsDeferredToTheEndOfTheFrameAndRefsTestFalse) {
  World world;
  GameObject* parent = world.CreateObject("parent");
  GameObject* child = world.CreateObject("child", &parent->transform());
  auto* r = child->AddComponent<Recorder>();
  Ref<GameObject> parentRef = parent;
  Ref<GameObject> childRef = child;
  Ref<Recorder> recorderRef = r;

  world.Destroy(parent);
  EXPECT_TRUE(parentRef);  // still there until the frame ends
  world.Step(kFrame);
  EXPECT_FALSE(parentRef);
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(recorderRef);
  EXPECT_EQ(recorderRef.get(), nullptr);
  EXPECT_EQ(world.objectCount(), 0u);
}

TEST(Lifecycle, DelayedDestroyWaitsForGameTime) {
  World world;
  Ref<GameObject> go = world.CreateObject("a");
  world.Destroy(go.get(), 0.5);
  // 29 frames reach about 0.483 s, short of the 0.5 s asked for; the thirtieth brings the clock
  // there and the object goes.
  for (int i = 0; i < 29; ++i) world.Step(kFrame);
  EXPECT_TRUE(go);
  world.Step(kFrame);
  EXPECT_FALSE(go);
}

// Destroy also accepts a component. It goes through its closing hooks at the end of the frame,
// while the object and its second recorder stay.
TEST(Lifecycle, DestroyingOneComponentKeepsTheObject) {
  World world;
  auto journal = std::make_shared<Journal>();
  GameObject* go = world.CreateObject("a");
  Recorder* a = AddRecorder(go, journal, "a");
  AddRecorder(go, journal, "b");
  Ref<Recorder> ra = a;
  world.Destroy(a);
  world.Step(kFrame);
  EXPECT_FALSE(ra);
  EXPECT_EQ(go->GetComponents<Recorder>().size(), 1u);
  EXPECT_EQ(HooksOf(*journal, "a").back(), "OnDestroy");
}

// These hooks run inside the calls that cause them: the test takes no step at all, yet the journal
// is complete and in call order.
TEST(Lifecycle, ChildrenChangedAndFocusAndQuitReachComponents) {
  World world;
  auto journal = std::make_shared<Journal>();
  GameObject* parent = world.CreateObject("parent");
  AddRecorder(parent, journal, "p");
  GameObject* child = world.CreateObject("child");
  journal->clear();
  // The parent is told about its new child; the child carries no recorder, so the single entry
  // comes from "p".
  child->transform().SetParent(&parent->transform());
  world.SetApplicationFocus(false);
  world.SetApplicationFocus(true);
  world.Quit();
  EXPECT_EQ(*journal, (Hooks{"p:ChildrenChanged", "p:Blur", "p:Focus", "p:Quit"}));
  EXPECT_TRUE(world.quitRequested());
}

// The objects form root -> (a -> a1, b). Searches below an object follow that tree, while searches
// of the whole world follow the order in which components were added.
TEST(Lifecycle, ComponentQueriesFollowTheHierarchyDepthFirst) {
  World world;
  GameObject* root = world.CreateObject("root");
  GameObject* a = world.CreateObject("a", &root->transform());
  GameObject* a1 = world.CreateObject("a1", &a->transform());
  GameObject* b = world.CreateObject("b", &root->transform());
  // Added in an order unlike that of the tree, so the two kinds of search give different lists and
  // can't be mistaken for each other.
  for (GameObject* go : {b, a1, a, root}) go->AddComponent<Recorder>()->tag = go->name();
  // Takes b out of the default results. Passing true to a search brings it back.
  b->SetActive(false);

  auto tags = [](const std::vector<Recorder*>& list) {
    Hooks out;
    for (Recorder* r : list) out.push_back(r->tag);
    return out;
  };
  EXPECT_EQ(tags(root->GetComponentsInChildren<Recorder>()), (Hooks{"root", "a", "a1"}));
  EXPECT_EQ(tags(root->GetComponentsInChildren<Recorder>(true)), (Hooks{"root", "a", "a1", "b"}));
  // The search upwards begins at the object itself, so a1 finds its own recorder and not that of
  // a.
  EXPECT_EQ(a1->GetComponentInParent<Recorder>()->tag, "a1");
  // Creation order was b, a1, a, root; without the inactive b this leaves a1, a, root.
  EXPECT_EQ(tags(world.FindObjectsOfType<Recorder>()), (Hooks{"a1", "a", "root"}));
  EXPECT_EQ(world.FindObjectsOfType<Recorder>(true).size(), 4u);
  EXPECT_EQ(world.Find("b"), nullptr);
  EXPECT_EQ(world.Find("a1"), a1);
  EXPECT_EQ(root->transform().Find("a/a1"), &a1->transform());
}

// A template holds a recipe that builds a tree under a given root. Copies share nothing, so moving
// a child of the first or destroying it must leave the second untouched.
TEST(Templates, EachCopyIsAnIndependentTreeAndThePrototypeStaysInactive) {
  World world;
  auto tmpl = engine::MakeTemplate("Target", [](GameObject& root) {
    root.AddComponent<Recorder>()->tag = "root";
    GameObject* ring = root.world().CreateObject("ring", &root.transform());
    ring->AddComponent<Recorder>()->tag = "ring";
  });
  GameObject* first = tmpl->Instantiate(world);
  GameObject* second = tmpl->Instantiate(world);
  first->transform().GetChild(0)->SetLocalPosition({1, 2, 3});
  EXPECT_NE(first, second);
  EXPECT_EQ(second->transform().GetChild(0)->localPosition(), engine::Vec3(0));
  world.Destroy(first);
  world.Step(kFrame);
  EXPECT_EQ(second->GetComponentsInChildren<Recorder>().size(), 2u);

  // Reads the template's values without making a live copy. The instance behind it is inactive,
  // which is why its hooks stay silent.
  Recorder* readable = tmpl->PrototypeComponent<Recorder>(world);
  ASSERT_NE(readable, nullptr);
  EXPECT_EQ(readable->tag, "root");
  EXPECT_FALSE(readable->gameObject().activeInHierarchy());
  EXPECT_TRUE(readable->journal->empty());  // no hook ran on the readable instance
  // Asking again in the same world gives the same prototype object, not a new one.
  EXPECT_EQ(&tmpl->Prototype(world), &readable->gameObject());
}

// Awake must wait until the recipe has finished. Had it run inside AddComponent, it would have
// seen speed 0; the starting value -1 would show that it never ran.
TEST(Templates, FieldsSetByTheRecipeAreSeenByAwake) {
  struct Configured : engine::Component {
    int speed = 0;
    int seenInAwake = -1;
    void Awake() override { seenInAwake = speed; }
  };
  World world;
  auto tmpl = engine::MakeTemplate("C", [](GameObject& root) { root.AddComponent<Configured>()->speed = 7; });
  EXPECT_EQ(tmpl->Instantiate(world)->GetComponent<Configured>()->seenInAwake, 7);
}

TEST(Events, SubscribeUnsubscribeAndRaiseOnlyWithListeners) {
  engine::Event<int> event;
  std::vector<int> got;
  EXPECT_FALSE(event.HasListeners());
  event(1);  // nobody listens: nothing happens
  engine::ListenerId first = event.Subscribe([&](int v) { got.push_back(v); });
  // Declared ahead of Subscribe because the listener captures it by reference and needs its own
  // id. The id is assigned before the event is first raised with this listener in place.
  engine::ListenerId second = 0;
  second = event.Subscribe([&](int v) {
    got.push_back(v * 10);
    event.Unsubscribe(second);  // a listener may remove itself while the event runs
  });
  // Both listeners hear 2 and add 2 and 20, then the second removes itself. So 3 is added once,
  // and 4 reaches nobody.
  event(2);
  event(3);
  event.Unsubscribe(first);
  event(4);
  EXPECT_EQ(got, (std::vector<int>{2, 20, 3}));
  EXPECT_FALSE(event.HasListeners());
}

TEST(Worlds, CurrentIsTheNewestLiveWorldWhicheverEndsFirst) {
  // Whatever world was current before the test, or none, must be current again at the end, so the
  // test doesn't rely on starting without one.
  World* const before = World::Current();
  auto a = std::make_unique<World>();
  auto b = std::make_unique<World>();
  auto c = std::make_unique<World>();
  EXPECT_EQ(World::Current(), c.get());
  // Ending a world that isn't the newest must not change the current one, nor leave it to be
  // chosen later: once c ends, the choice falls on a.
  b.reset();  // a middle world ends first
  EXPECT_EQ(World::Current(), c.get());
  c.reset();
  EXPECT_EQ(World::Current(), a.get());
  a.reset();
  EXPECT_EQ(World::Current(), before);
}
