#pragma once
// Keeping an interface element where it is on screen while its parent changes (Transform::SetParent
// with worldPositionStays). Engine-internal: the transform takes the picture before it moves the
// object and hands it back after.
#include "engine/math.h"
#include "engine/ui/canvas.h"

namespace engine {
class GameObject;
}  // namespace engine

namespace engine::ui::detail {

/// An element's screen frame and local pose, taken before a re-parent.
struct HeldPlacement {
  bool held = false;  // false: no RectTransform, or no canvas above (the screen is its frame)
  RectFrame frame;    // its own frame (units to screen pixels, its rectangle)
  RectFrame parent;   // the frame it was placed in
  Quat localRotation{1, 0, 0, 0};
  Vec3 localScale{1};
};

HeldPlacement HoldPlacement(const GameObject& object);
/// Re-solves anchoredPosition, sizeDelta, local scale (x, y) and z rotation so the element's frame
/// is the held one under its new parent. Leaves the element as the caller left it when it no longer
/// lies under a canvas or now holds a root canvas; when either frame is degenerate (a zero scale)
/// it keeps the rectangle's values and the held local rotation and scale.
void RestorePlacement(GameObject& object, const HeldPlacement& before);

}  // namespace engine::ui::detail
