#pragma once
// What a player can see and where a finger can land: shown buttons found by the label they read,
// their centres on the screen, and whether a point of the screen is covered by the interface.
// Nothing here changes the game; the simulator taps through the pointer like a player.
#include <string>
#include <string_view>

#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/ui.h"
#include "engine/world.h"

namespace sim {

class Eye {
 public:
  explicit Eye(engine::World& world) : world_(world) {}

  /// A shown, interactable button reading label (exactly, on any text under it) whose centre is
  /// not covered by anything else; nullptr when there is none.
  engine::ui::Button* FindButton(std::string_view label) const;
  /// The first such button under root, whatever it reads; nullptr when there is none.
  engine::ui::Button* FindButtonUnder(engine::GameObject& root) const;
  /// The button is what a tap at its centre would reach.
  bool Reachable(engine::ui::Button& button) const;
  /// The centre of an interface object's rectangle, screen pixels.
  static engine::Vec2 Centre(engine::GameObject& object);
  /// An interface element lies under the point (a press there would not reach the world).
  bool OverUI(engine::Vec2 point) const;
  /// The text an object shows, or "" when it is hidden or has no text.
  static std::string Read(const engine::ui::Text* text);
  /// The wind's strength the status line reads ("Wind: 1.23" -> 1.23; 0 when it does not parse).
  static float WindFromText(const std::string& text);
  /// The wind's direction from the wind arrow's roll, degrees: the referee sets (0, 0, -a) for a
  /// wind towards +x and (0, 0, a) otherwise, a being the angle from straight up.
  static engine::Vec3 WindFromArrow(float rollDegrees);

 private:
  engine::World& world_;
};

}  // namespace sim
