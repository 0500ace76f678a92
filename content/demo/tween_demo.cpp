/*
 * Builds a canvas with a pulsing badge and a window that keeps closing and reopening by itself.
 * AddTweenDemo creates the objects and wires them inside one build scope, so the references
 * between them are set before any creation hook runs. From then on TweenDemoDirector drives the
 * window with an endless coroutine. The director and the Continue button both close it by invoking
 * the panel's OnClose, and the director alone reopens it by activating the window object. Both
 * hold the panel through a Ref that they test before use, so a destroyed window ends the cycle and
 * turns the click into a no-op.
 */
#include "demo/tween_demo.h"

#include <functional>

#include "boost_hud/pulsate.h"
#include "engine/ui.h"
#include "toolkit/my_button_tween.h"
#include "toolkit/my_panel_tween.h"

namespace content {
namespace {

using engine::GameObject;
using engine::Vec2;
namespace ui = engine::ui;

/// Closes the window after a while when nobody has, and shows it again once it has hidden.
class TweenDemoDirector : public engine::Component {
 public:
  // Must be set before Start runs. If it is empty when the first wait ends, the sequence finishes
  // and never resumes.
  engine::Ref<myPanelTween> window;
  float openSeconds = 4.0f;
  float hiddenSeconds = 1.5f;

 protected:
  void Start() override { StartSequence(Cycle()); }

 private:
  // One pass waits openSeconds, closes the window if it is still active, waits until it is
  // inactive, waits hiddenSeconds and activates it again. With the defaults, a window that was
  // clicked shut early is found inactive at the 4 s mark, so it returns at about 5.5 s. The loop
  // does not block, because each pass suspends at its waits.
  engine::Sequence Cycle() {
    for (;;) {
      co_await engine::WaitSeconds(openSeconds);
      if (!window) co_return;
      if (window->gameObject().activeSelf()) window->OnClose.Invoke();
      // The condition keeps its own Ref. A window destroyed while it is closing counts as hidden,
      // which lets the wait end instead of hanging; the check after the next wait then stops the
      // sequence.
      const engine::Ref<myPanelTween> watched = window;
      // A named condition: this compiler destroys a lambda temporary inside co_await twice.
      std::function<bool()> hidden = [watched] { return !watched || !watched->gameObject().activeSelf(); };
      co_await engine::WaitUntil(std::move(hidden));
      co_await engine::WaitSeconds(hiddenSeconds);
      if (!window) co_return;
      window->gameObject().SetActive(true);
    }
  }
};

// Adds a centred label under parent. It opts out of raycasts so that a label lying over a button
// does not take the pointer hit meant for the button.
ui::Text* AddText(engine::World& world, engine::Transform& parent, const char* name, const char* text, int size,
                  Vec2 position, Vec2 area, engine::Color color) {
  GameObject* go = ui::CreateUIObject(world, name, &parent);
  ui::RectTransformOf(*go).Place({0.5f, 0.5f}, position, area);
  auto* label = go->AddComponent<ui::Text>();
  label->text = text;
  label->fontSize = size;
  label->alignment = ui::TextAnchor::MiddleCenter;
  label->color = color;
  label->raycastTarget = false;
  return label;
}

}  // namespace

void AddTweenDemo(engine::World& world) {
  engine::BuildScope build(world);  // every field is wired before the creation hooks run

  GameObject* canvasObject = ui::CreateUIObject(world, "TweenDemoCanvas");
  canvasObject->AddComponent<ui::Canvas>()->sortingOrder = 10;
  canvasObject->AddComponent<ui::GraphicRaycaster>();
  engine::Transform& canvas = canvasObject->transform();

  // The pulsing badge, high on the screen.
  GameObject* badge = ui::CreateUIObject(world, "PulsingBadge", &canvas);
  ui::RectTransformOf(*badge).Place({0.5f, 1.0f}, {0, -260}, {520, 150});
  badge->AddComponent<ui::Image>()->color = {0.96f, 0.72f, 0.16f, 1};
  badge->AddComponent<Pulsate>();
  AddText(world, badge->transform(), "BadgeLabel", "BOOST x2", 72, {0, 0}, {500, 130}, {0.25f, 0.12f, 0.02f, 1});

  // The window: a canvas group faded and a panel scaled by its tween.
  GameObject* window = ui::CreateUIObject(world, "TweenDemoWindow", &canvas);
  ui::RectTransformOf(*window).Place({0.5f, 0.5f}, {0, -80}, {820, 900});
  window->AddComponent<ui::Image>()->color = {0.10f, 0.14f, 0.22f, 0.96f};
  auto* group = window->AddComponent<ui::CanvasGroup>();
  auto* panel = window->AddComponent<myPanelTween>();
  // The panel's canvas group is assigned by hand here, and it has to be the group on the same
  // window object for the fade to cover the whole window.
  panel->_canvasGroup = group;

  GameObject* header = ui::CreateUIObject(world, "Header", &window->transform());
  ui::RectTransformOf(*header).Place({0.5f, 1.0f}, {0, -90}, {820, 180});
  header->AddComponent<ui::Image>()->color = {0.16f, 0.45f, 0.78f, 1};
  AddText(world, header->transform(), "Title", "Round complete", 80, {0, 0}, {780, 160}, engine::Color::White());
  AddText(world, window->transform(), "Body", "Five shots, 4230 points.\nThe target moved faster this time.", 52,
          {0, 60}, {740, 300}, {0.85f, 0.90f, 0.96f, 1});

  GameObject* closeObject = ui::CreateUIObject(world, "CloseButton", &window->transform());
  ui::RectTransformOf(*closeObject).Place({0.5f, 0.0f}, {0, 150}, {460, 150});
  auto* closeImage = closeObject->AddComponent<ui::Image>();
  closeImage->color = {0.22f, 0.70f, 0.36f, 1};
  auto* close = closeObject->AddComponent<ui::Button>();
  close->targetGraphic = closeImage;
  closeObject->AddComponent<myTweens::myButtonTween>();
  AddText(world, closeObject->transform(), "Label", "Continue", 64, {0, 0}, {440, 130}, engine::Color::White());
  // The click handler captures a Ref rather than the raw pointer, because the button's
  // subscription could otherwise call into a panel that is already gone.
  const engine::Ref<myPanelTween> panelRef = panel;
  close->onClick.Subscribe([panelRef] {
    if (panelRef) panelRef->OnClose.Invoke();
  });

  // The director gets an object of its own, outside the window, so deactivating the window leaves
  // the object that runs the reopening sequence active.
  auto* director = world.CreateObject("TweenDemoDirector")->AddComponent<TweenDemoDirector>();
  director->window = panel;
}

}  // namespace content
