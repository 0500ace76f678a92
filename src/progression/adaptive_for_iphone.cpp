/*
 * Shifts or resizes an object once at start when the screen's height is more than twice its width,
 * and leaves it alone otherwise.
 */
#include "progression/adaptive_for_iphone.h"

#include "engine/game_object.h"
#include "engine/ui/rect_transform.h"
#include "engine/world.h"

bool IsTallScreen(int width, int height) {
  if (width <= 0) return false;
  // The comparison is strict and in floating point: 1080 x 2340 gives about 2.17 and counts as
  // tall, while 1080 x 2160 gives exactly 2.0 and does not.
  return static_cast<float>(height) / static_cast<float>(width) > kTallScreenRatio;
}

void AdaptiveForIphone::Start() {
  const engine::Screen& screen = world().screen();
  if (!IsTallScreen(screen.width, screen.height)) return;
  if (auto* rect = gameObject().GetComponent<engine::ui::RectTransform>()) {
    // Returning here keeps the drop from being applied a second time through the transform.
    rect->anchoredPosition.y -= kDrop;
    return;
  }
  engine::Vec3 position = transform().localPosition();
  position.y -= kDrop;
  transform().SetLocalPosition(position);
}

void AdaptiveForIphoneAchieves::Start() {
  const engine::Screen& screen = world().screen();
  if (!IsTallScreen(screen.width, screen.height)) return;
  auto* rect = gameObject().GetComponent<engine::ui::RectTransform>();
  if (!rect) return;
  rect->SetOffsets(rect->offsetMin(), engine::Vec2(rect->offsetMax().x, kTopOffset));
}
