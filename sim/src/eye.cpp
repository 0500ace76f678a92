/*
 * Answers what is on the screen from the world's live interface objects. The button searches pass
 * each candidate to Reachable, which raycasts at the button's centre, so a covered button is
 * skipped and the search goes on. The wind readers turn the shown text and the arrow's roll back
 * into numbers.
 */
#include "sim/eye.h"

#include <cmath>
#include <system_error>

#include "engine/compat.h"
#include "engine/det_math.h"

namespace sim {
namespace {

// An object counts as under itself, since the walk up the parents starts at its own transform.
bool Under(const engine::GameObject& object, const engine::GameObject& root) {
  for (const engine::Transform* t = &object.transform(); t; t = t->parent())
    if (&t->gameObject() == &root) return true;
  return false;
}

}  // namespace

engine::Vec2 Eye::Centre(engine::GameObject& object) {
  const engine::Rect r = engine::ui::RectTransformOf(object).ScreenRect();
  return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
}

bool Eye::Reachable(engine::ui::Button& button) const {
  if (!button.isActiveAndEnabled() || !button.interactable || !button.gameObject().activeInHierarchy()) return false;
  if (!engine::ui::GroupsAllowInteraction(button.gameObject())) return false;
  const std::vector<engine::ui::Graphic*> hits =
      engine::ui::EventSystem::Of(world_).RaycastAll(Centre(button.gameObject()));
  // Only the front hit counts, and it may be the button's own label or icon.
  return !hits.empty() && Under(hits.front()->gameObject(), button.gameObject());
}

engine::ui::Button* Eye::FindButton(std::string_view label) const {
  for (engine::ui::Button* button : world_.FindObjectsOfType<engine::ui::Button>()) {
    bool reads = false;
    for (const engine::ui::Text* text : button->gameObject().GetComponentsInChildren<engine::ui::Text>())
      if (text->text == label) reads = true;
    if (reads && Reachable(*button)) return button;
  }
  return nullptr;
}

engine::ui::Button* Eye::FindButtonUnder(engine::GameObject& root) const {
  for (engine::ui::Button* button : root.GetComponentsInChildren<engine::ui::Button>())
    if (Reachable(*button)) return button;
  return nullptr;
}

bool Eye::OverUI(engine::Vec2 point) const { return !engine::ui::EventSystem::Of(world_).RaycastAll(point).empty(); }

std::string Eye::Read(const engine::ui::Text* text) {
  if (!text || !text->gameObject().activeInHierarchy()) return {};
  return text->text;
}

float Eye::WindFromText(const std::string& text) {
  // The number after the last space.
  const size_t space = text.find_last_of(' ');
  const std::string number = space == std::string::npos ? text : text.substr(space + 1);
  float value = 0;
  const auto [ptr, ec] = engine::FromChars(number.data(), number.data() + number.size(), value);
  // Characters after the number are ignored, so "1.23x" still gives 1.23; a trailing space leaves
  // nothing to parse and gives 0.
  return ec == std::errc() && std::isfinite(value) ? value : 0.0f;
}

engine::Vec3 Eye::WindFromArrow(float rollDegrees) {
  // fmod keeps the sign, so -30 becomes 330 here; that is above 180, a is 30 degrees, and the
  // result is about (0.5, 0.87, 0). A roll of 30 gives (-0.5, 0.87, 0).
  float roll = std::fmod(rollDegrees, 360.0f);
  if (roll < 0) roll += 360;
  const bool towardsPlusX = roll > 180;
  const float a = (towardsPlusX ? 360 - roll : roll) * 0.017453292519943295f;
  return {towardsPlusX ? engine::dmath::Sin(a) : -engine::dmath::Sin(a), engine::dmath::Cos(a), 0};
}

}  // namespace sim
