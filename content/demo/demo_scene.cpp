#include "demo/demo_scene.h"

#include <string>

#include "app/save_manager.h"
#include "engine/log.h"
#include "engine/math.h"
#include "engine/template.h"

namespace content {
namespace {

/// Turns its object about y at a fixed rate (degrees per second of game time).
class Spinner : public engine::Component {
 public:
  float degreesPerSecond = 90;

 protected:
  void Update() override { transform().Rotate({0, degreesPerSecond * world().time().deltaTime, 0}); }
};

/// Drops a marker every half second for three seconds, then reports how far the spinner turned.
class DemoDirector : public engine::Component {
 public:
  engine::Ref<engine::GameObject> spinner;
  engine::TemplateRef markerTemplate;

 protected:
  void Start() override { StartSequence(Drop()); }

 private:
  engine::Sequence Drop() {
    for (int i = 0; i < 6; ++i) {
      co_await engine::WaitSeconds(0.5);
      GameObject* marker = markerTemplate->Instantiate(world(), engine::Vec3(static_cast<float>(i), 0, 10), engine::Quat(1, 0, 0, 0));
      world().Destroy(marker, 1.0);
    }
    if (spinner) {
      const float yaw = spinner->transform().eulerAngles().y;
      engine::Log::Info("demo: after " + engine::math::Format2(static_cast<float>(world().time().time)) +
                        " s the spinner faces yaw " + engine::math::Format2(yaw));
    }
    SaveManager::Save("DemoRuns", SaveManager::Load("DemoRuns") + 1);
  }
  using GameObject = engine::GameObject;
};

}  // namespace

void RegisterDemoScene(engine::World& world) {
  world.RegisterScene("Demo", [](engine::World& w) {
    w.CreateObject("SaveManager")->AddComponent<SaveManager>();
    engine::GameObject* spinner = w.CreateObject("Spinner");
    spinner->AddComponent<Spinner>();
    auto* director = w.CreateObject("Director")->AddComponent<DemoDirector>();
    director->spinner = spinner;
    director->markerTemplate = engine::MakeTemplate("Marker", [](engine::GameObject& root) {
      root.AddComponent<Spinner>()->degreesPerSecond = 360;
    });
  });
}

}  // namespace content
