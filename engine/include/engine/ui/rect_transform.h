#pragma once
// Interface rectangles: where a widget sits inside its parent rectangle, in canvas units.
//
// Layout is 2D. A RectTransform sits on an object next to its Transform; the Transform's local
// position is not used for layout, only its local scale (x, y) and its rotation about z (degrees,
// counter-clockwise). The frame of a rectangle is its parent's rectangle: the nearest ancestor with
// a RectTransform, or the root canvas; plain objects in between are skipped. The object holding a
// root Canvas is the canvas's rectangle whatever its own RectTransform says. With no canvas above,
// the whole screen is the frame at scale 1.
//
// An interface element's "local position" is its anchoredPosition: the pivot relative to the anchor
// reference point, in the parent's units. Moving an element means setting anchoredPosition.
//
// Re-parenting with Transform::SetParent(parent, worldPositionStays = true) keeps the element where
// it is on screen: anchors and pivot stay, and anchoredPosition, sizeDelta and the local scale
// (x, y) are solved so the pivot's screen position and the rectangle's screen size are what they
// were, whatever the new parent's size, anchors, scale or canvas. Its own units are kept too, so its
// children stay in place. Exact when nothing involved is rotated; with rotation the pivot stays,
// the z rotation takes up the difference of turn and the scale the ratio of the two frames' scales
// (exact unless a rotated frame is scaled unevenly). With worldPositionStays = false the values are
// kept as they are. When the element has no canvas above before or after, or now holds a root
// canvas, its values are kept; so are they (with its local scale and rotation) when the old or the
// new parent frame has collapsed to a zero scale.
//
// Nothing is cached: every query walks up the hierarchy, so results always reflect current values.
#include <string>

#include "engine/component.h"
#include "engine/math.h"

namespace engine {
class GameObject;
class Transform;
class World;
}  // namespace engine

namespace engine::ui {

/// A 2D affine transform in homogeneous form (column-major, like every GLM matrix).
using Mat3 = glm::mat3;

enum class Axis { Horizontal, Vertical };

class RectTransform : public Component {
 public:
  // Fractions of the parent rectangle (0,0 = lower-left, 1,1 = upper-right). Equal min and max
  // anchor a point; different ones stretch the rectangle with the parent.
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  /// The point the rectangle is positioned, scaled and rotated about, as a fraction of its own size.
  Vec2 pivot{0.5f, 0.5f};
  /// The element's local position: the pivot relative to the anchor reference point (the pivot
  /// fraction of the anchor box), parent units.
  Vec2 anchoredPosition{0, 0};
  /// Size minus the anchor box size, parent units (equals the size when the anchors meet).
  Vec2 sizeDelta{100, 100};

  // geometry
  /// The rectangle in its own units, relative to the pivot (x, y = lower-left corner).
  Rect rect() const;
  Vec2 size() const;
  /// The parent frame's rectangle in the parent's units.
  Rect parentRect() const;
  /// Own units (pivot at the origin) to screen pixels.
  Mat3 localToScreenMatrix() const;
  /// Parent units (the ones anchoredPosition and sizeDelta are in) to screen pixels.
  Mat3 parentToScreenMatrix() const;
  /// Axis-aligned screen-pixel bounds of the rectangle (exact when nothing above is rotated).
  Rect ScreenRect() const;
  /// The pivot in screen pixels.
  Vec2 ScreenPosition() const;
  /// Screen pixels to own units; a degenerate (zero-scaled) rectangle maps every point to NaN.
  Vec2 ScreenToLocalPoint(Vec2 screenPoint) const;
  Vec2 LocalToScreenPoint(Vec2 localPoint) const;
  /// Whether the point (screen pixels) lies inside the rectangle, rotation and scale included.
  bool ContainsScreenPoint(Vec2 screenPoint) const;

  // setters
  /// Keeps the anchors and the pivot position; changes sizeDelta so that size() == size.
  void SetSize(Vec2 size);
  void SetSizeWithCurrentAnchors(Axis axis, float size);
  /// Anchors only; sizeDelta and anchoredPosition stay as they are.
  void SetAnchors(Vec2 min, Vec2 max);
  /// Stretches over the whole parent, inset by the given margins (parent units).
  void Stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);
  /// Anchors and pivot at one point of the parent (e.g. {0, 1} = upper-left), then the pivot at
  /// position from that point and the given size.
  void Place(Vec2 anchorAndPivot, Vec2 position, Vec2 size);
  /// Lower-left corner relative to the lower-left anchor, and upper-right relative to the upper-right
  /// anchor (parent units).
  Vec2 offsetMin() const;
  Vec2 offsetMax() const;
  void SetOffsets(Vec2 min, Vec2 max);
};

/// A new object on the interface layer with a RectTransform (a child of parent when given).
GameObject* CreateUIObject(World& world, std::string name, Transform* parent = nullptr);
/// The object's RectTransform, added when it has none.
RectTransform& RectTransformOf(GameObject& object);

}  // namespace engine::ui
