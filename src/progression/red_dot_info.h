#pragma once
// The controls of one red dot (sight marker) in the customisation window. Plain record; the list is
// scene data, one entry per red dot, in the order of every model's "RedDot" children.
#include <memory>

#include "engine/ref.h"
#include "engine/ui/graphics.h"
#include "engine/ui/widgets.h"

struct RedDotInfo {
  /// Chooses the red dot; the Image on its own object shows one of the three sprites below and is
  /// sized to it. May hold a child "OpenEffect" whose particle systems play when the dot is opened.
  engine::Ref<engine::ui::Button> MainButton;
  /// Opens the red dot; shown only while it is closed and its condition is met.
  engine::Ref<engine::ui::Button> OpenButton;
  /// The red dot's picture: white while open, grey (0.325) while closed.
  engine::Ref<engine::ui::Image> MainImage;
  /// Padlock, shown while closed and its condition is not met.
  engine::Ref<engine::ui::Image> Locker;
  /// Shown beside OpenButton while closed and openable.
  engine::Ref<engine::ui::Image> Tick;
  /// How to unlock it; shown while closed.
  engine::Ref<engine::ui::Text> LockedText;
  /// MainButton's picture for a closed, an open, and the chosen red dot (shared; may be null).
  std::shared_ptr<const engine::ui::Sprite> LockedSprite;
  std::shared_ptr<const engine::ui::Sprite> ActiveSprite;
  std::shared_ptr<const engine::ui::Sprite> ChoosedSprite;
};
