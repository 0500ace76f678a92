#pragma once
// A small world for the progression screens: a memory store, the scripted tournament client,
// sprites, and entry templates built by hand.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/save_manager.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/store.h"
#include "engine/template.h"
#include "engine/ui/graphics.h"
#include "engine/ui/rect_transform.h"
#include "engine/world.h"
#include "tournament/custom_data.h"
#include "tournament_local/scripted_client.h"

namespace progression_test {

constexpr double kFrame = 1.0 / 60.0;

inline std::shared_ptr<const engine::ui::Sprite> MakeSprite(const std::string& name, float width = 64,
                                                            float height = 48) {
  auto sprite = std::make_shared<engine::ui::Sprite>();
  sprite->name = name;
  sprite->rect = {0, 0, width, height};
  return sprite;
}

/// An interface child of parent named name, with a component of type T.
template <class T>
T* AddChild(engine::GameObject& parent, const std::string& name) {
  engine::GameObject* child = engine::ui::CreateUIObject(parent.world(), name, &parent.transform());
  return child->AddComponent<T>();
}

struct ProgressionWorld : ::testing::Test {
  engine::World world;
  tournament_local::ScriptedTournamentClient client;

  void SetUp() override {
    engine::Log::SetEcho(false);
    engine::Log::ClearRecords();
  }
  void TearDown() override { SaveManager::SetProgressionHook(nullptr); }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Step(kFrame);
  }
  int32_t Stored(const std::string& key) { return world.store().GetInt(key); }
  bool HasStored(const std::string& key) { return world.store().HasKey(key); }

  /// The progression record with the given elements (installs the save hook).
  CustomData* MakeRecord(std::vector<ProgressionElement> elements) {
    engine::BuildScope build(world);
    auto* record = world.CreateObject("Progression")->AddComponent<CustomData>();
    record->_progressionElements = std::move(elements);
    return record;
  }
};

inline ProgressionElement Element(std::string name, int32_t value, int32_t target) {
  ProgressionElement e;
  e._name = std::move(name);
  e._badge = MakeSprite(e._name + "Badge", 80, 80);
  e._firstTitle = "Hit ";
  e._secondTitle = "targets";
  e._targetValue = target;
  e.CurrentValue = value;
  return e;
}

}  // namespace progression_test
