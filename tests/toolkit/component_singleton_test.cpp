// Class-wide instance registration policies.
#include <gtest/gtest.h>

#include "engine/world.h"
#include "toolkit/component_singleton.h"

using engine::GameObject;
using engine::World;

namespace {

class Window : public Vok_ComponentSingletonObject<Window> {};
// Needs a type of its own: the instance belongs to the class and not to a World, so a Window
// registered by another test cannot fill this one.
class NeverRegistered : public Vok_ComponentSingletonObject<NeverRegistered> {};

class FirstWins : public engine::Component {
 public:
  // Static, so it outlives the World of a test; what it refers to may be gone while the reference
  // itself remains.
  static inline engine::Ref<FirstWins> Instance;
  void Awake() override { toolkit::RegisterFirstCreated(Instance, this); }
};

}  // namespace

TEST(ComponentSingleton, TheMostRecentlyCreatedWinsAndShowHideToggleItsObject) {
  World world;
  world.CreateObject("a")->AddComponent<Window>();
  Window* second = world.CreateObject("b")->AddComponent<Window>();
  EXPECT_EQ(Window::instance().get(), second);

  second->Hide();
  EXPECT_FALSE(second->gameObject().activeSelf());
  second->Show();
  EXPECT_TRUE(second->gameObject().activeSelf());
}

TEST(ComponentSingleton, HideWithoutAnInstanceDoesNothing) {
  World world;
  NeverRegistered* loose = nullptr;
  {
    // A component that never ran its creation hook (inactive object) registers nothing.
    GameObject* go = world.CreateObject("inactive");
    go->SetActive(false);
    loose = go->AddComponent<NeverRegistered>();
  }
  EXPECT_FALSE(NeverRegistered::instance());
  // Both calls go to a live component, yet its object stays inactive: without a registered
  // instance, Show has nothing to activate.
  loose->Hide();
  loose->Show();
  EXPECT_FALSE(loose->gameObject().activeSelf());
}

TEST(ComponentSingleton, FirstCreatedWinsUntilItIsGone) {
  World world;
  GameObject* a = world.CreateObject("a");
  FirstWins* first = a->AddComponent<FirstWins>();
  world.CreateObject("b")->AddComponent<FirstWins>();
  EXPECT_EQ(FirstWins::Instance.get(), first);

  world.Destroy(a);
  // The step gives the destruction a frame to complete before the reference is tested.
  world.Step(1.0 / 60);
  EXPECT_FALSE(FirstWins::Instance);  // the reference is not cleared, it just tests false
  // The component on "b" is still there but does not move up, because registering happens in
  // Awake. The next one created finds the slot free and takes it.
  FirstWins* third = world.CreateObject("c")->AddComponent<FirstWins>();
  EXPECT_EQ(FirstWins::Instance.get(), third);
}
