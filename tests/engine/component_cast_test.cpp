// ComponentCast answers exactly as dynamic_cast does, however many component types it has seen,
// for bases, unrelated types and interfaces beside Component.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/world.h"

namespace engine {
namespace {

class Clickable {
 public:
  virtual ~Clickable() = default;
  int clicks = 0;
};
class Base : public Component {};
class Derived : public Base {};
class Other : public Component {};
// The interface comes first, so the Component part does not start the object.
class Button : public Clickable, public Derived {};

// Many distinct most-derived types, so the per-type table has to grow several times.
template <int N>
class Many : public std::conditional_t<N % 2 == 0, Base, Other> {};

template <int... N>
std::vector<std::unique_ptr<Component>> MakeMany(std::integer_sequence<int, N...>) {
  std::vector<std::unique_ptr<Component>> out;
  (out.push_back(std::make_unique<Many<N>>()), ...);
  return out;
}

template <class T>
void ExpectSameAsDynamicCast(const std::vector<Component*>& components) {
  // Twice: the first answer is computed, the second remembered.
  for (int round = 0; round < 2; ++round)
    for (Component* c : components) EXPECT_EQ(ComponentCast<T>(c), dynamic_cast<T*>(c)) << typeid(*c).name();
}

TEST(ComponentCast, AnswersAsDynamicCastForEveryKindOfTarget) {
  Base base;
  Derived derived;
  Other other;
  Button button;
  std::vector<std::unique_ptr<Component>> many = MakeMany(std::make_integer_sequence<int, 150>());
  std::vector<Component*> all = {&base, &derived, &other, &button};
  for (const auto& c : many) all.push_back(c.get());

  ExpectSameAsDynamicCast<Component>(all);
  ExpectSameAsDynamicCast<Base>(all);
  ExpectSameAsDynamicCast<Derived>(all);
  ExpectSameAsDynamicCast<Other>(all);
  ExpectSameAsDynamicCast<Button>(all);
  ExpectSameAsDynamicCast<Clickable>(all);
  ExpectSameAsDynamicCast<const Base>(all);
  EXPECT_EQ(ComponentCast<Base>(nullptr), nullptr);

  // The cross-cast lands on the interface part, not at the Component part's address.
  Clickable* clickable = ComponentCast<Clickable>(&button);
  ASSERT_NE(clickable, nullptr);
  EXPECT_EQ(clickable, static_cast<Clickable*>(&button));
  clickable->clicks = 3;
  EXPECT_EQ(button.clicks, 3);
}

TEST(ComponentCast, SearchesFindComponentsByBaseAndInterface) {
  World world;
  GameObject* go = world.CreateObject("go");
  Other* other = go->AddComponent<Other>();
  Button* button = go->AddComponent<Button>();
  Derived* derived = world.CreateObject("second")->AddComponent<Derived>();

  EXPECT_EQ(go->GetComponent<Base>(), button);
  EXPECT_EQ(go->GetComponent<Clickable>(), static_cast<Clickable*>(button));
  EXPECT_EQ(go->GetComponent<Other>(), other);
  EXPECT_EQ(world.FindObjectsOfType<Base>(), (std::vector<Base*>{button, derived}));
  EXPECT_EQ(world.FindObjectOfType<Derived>(), button);
  EXPECT_EQ(world.FindObjectsOfType<Clickable>(), (std::vector<Clickable*>{button}));
}

}  // namespace
}  // namespace engine
