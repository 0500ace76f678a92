#pragma once
// Rectangular masks: a window onto part of an interface tree (a reel's strip, a list's viewport).
#include "engine/component.h"

namespace engine::ui {

/// Clips every graphic below its object (not a graphic on the object itself) to the object's
/// rectangle, in drawing and in pointer hits alike, through ClipRect: the axis-aligned screen bounds
/// of the rectangle. Nested masks and scroll viewports intersect. A disabled RectMask component, or
/// one on an object without a RectTransform, clips nothing.
class RectMask : public Component {};

}  // namespace engine::ui
