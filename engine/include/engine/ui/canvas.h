#pragma once
// Canvases (the root of every interface tree), their pointer raycasters, and canvas groups.
//
// A canvas is drawn over the whole screen. Its units are reference pixels: the canvas scales with
// the screen, matching width and height halfway in log space, so a 1080 x 1920 layout fills any
// portrait screen. A Canvas below another Canvas is "nested": it is laid out as an ordinary
// rectangle of its parent, shares the root's scale, and may override the sorting order.
//
// Draw order (also the order pointer hits are ranked in, reversed): canvases by sorting order
// (ties: creation order), then depth-first through each canvas's tree, parent before children,
// children in sibling order, components in their order on the object. Later draws on top.
#include <optional>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/ui/rect_transform.h"

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace engine::ui {

class Graphic;

class Canvas : public Component {
 public:
  /// The reference size in canvas units (portrait phone).
  Vec2 referenceResolution{1080, 1920};
  /// 0 scales by width only, 1 by height only, 0.5 halfway (log space).
  float matchWidthOrHeight = 0.5f;
  /// Higher draws on top and is hit first.
  int sortingOrder = 0;
  /// Nested canvases only: use this canvas's sortingOrder instead of the parent canvas's.
  bool overrideSorting = false;

  /// exp2(lerp(log2(screen.x / reference.x), log2(screen.y / reference.y), match)); 1 when the
  /// screen or the reference has no area.
  static float ScaleFactorFor(Vec2 screenPixels, Vec2 reference, float match);
  /// Screen pixels per canvas unit, from the world's screen (a nested canvas reports its root's).
  float scaleFactor() const;
  /// The root rectangle in canvas units, centred on the screen: the screen size / scaleFactor.
  Rect rootRect() const;
  /// Canvas units (origin at the screen centre) to screen pixels.
  Mat3 localToScreenMatrix() const;
  /// True when no Canvas sits above this one.
  bool isRootCanvas() const;
  /// The root canvas this one is nested in (itself when it is a root).
  const Canvas& rootCanvas() const;
  /// The sorting order its graphics draw with (the inherited one unless overriding).
  int effectiveSortingOrder() const;

 protected:
  /// Binds the world's event system so it can answer pointer queries.
  void Awake() override;
  /// Runs the world's pointer dispatch (once per frame, whichever canvas comes first).
  void Update() override;
};

/// Makes its canvas's graphics hittable by the pointer. Disabled, the canvas is invisible to
/// pointer tests (still drawn). A canvas without a raycaster of its own uses the nearest one above
/// it; a root canvas without one is never hit.
class GraphicRaycaster : public Component {};

/// Fades and locks a whole subtree. Groups multiply through nesting until a group that ignores
/// its parents. A disabled CanvasGroup component has no effect.
class CanvasGroup : public Component {
 public:
  /// Widgets under a non-interactable group ignore the pointer (they still block it).
  bool interactable = true;
  /// False lets the pointer pass through every graphic below to whatever is behind.
  bool blocksRaycasts = true;
  /// Stops the walk up at this group: groups above it have no effect on its subtree.
  bool ignoreParentGroups = false;

  float alpha() const { return alpha_; }
  /// Clamped to 0..1 (NaN gives 0).
  void SetAlpha(float alpha);

 private:
  float alpha_ = 1;
};

/// Product of the alpha of every group on the object and above it (1 with no groups).
float EffectiveAlpha(const GameObject& object);
/// False when any group on the object or above it is not interactable.
bool GroupsAllowInteraction(const GameObject& object);
/// False when any group on the object or above it does not block raycasts.
bool GroupsBlockRaycasts(const GameObject& object);

/// The nearest Canvas on the object or above it (disabled ones included), or nullptr.
Canvas* CanvasOf(const GameObject& object);
/// Every active, enabled graphic of every active, enabled canvas, back to front (draw order).
/// Walks the whole world; the event system keeps a per-frame copy for pointer tests.
std::vector<Graphic*> GraphicsInDrawOrder(const World& world);

// Rectangle frames exactly as RectTransform computes them, for keeping screen geometry between
// queries.
/// A rectangle in its own units and the map from those units to screen pixels.
struct RectFrame {
  Mat3 toScreen{1.0f};
  Rect rect;
};
/// The root canvas the object holds, or null (no canvas, or a nested one).
const Canvas* RootCanvasOn(const GameObject& object);
/// The frame a root canvas gives everything under it.
RectFrame RootCanvasFrame(const Canvas& root);
/// The object whose frame the object is laid out in: the nearest ancestor holding a root canvas or
/// a RectTransform; null when there is none (the screen is the frame).
const GameObject* FrameParentOf(const GameObject& object);
/// rt's frame placed in its parent's frame (rt's object must hold no root canvas).
RectFrame PlaceInFrame(const RectTransform& rt, const RectFrame& parent);
/// Axis-aligned screen bounds of a frame's rectangle.
Rect ScreenBounds(const RectFrame& frame);

/// The draw order with the canvases each graphic draws under, for keeping a copy of it.
struct DrawOrderCanvas {
  Canvas* canvas = nullptr;
  int parent = -1;  // index of the canvas it is nested in; -1 for a root canvas (parents come first)
};
struct DrawOrderEntry {
  Graphic* graphic = nullptr;
  int canvas = 0;  // index of the innermost canvas above it
};
/// Fills canvases and entries (back to front). With includeHidden, inactive and disabled graphics
/// and canvases are kept too, in the places they take when shown: the shown ones then come in
/// exactly GraphicsInDrawOrder's order, for as long as no canvas's sorting and no parenting changes.
void CollectDrawOrder(const World& world, bool includeHidden, std::vector<DrawOrderCanvas>& canvases,
                      std::vector<DrawOrderEntry>& entries);
/// Screen-pixel rectangle a graphic is clipped to: the intersection of the viewports of every
/// scroll view it is scrolled inside and of the rectangles of every enabled RectMask above it.
/// Empty (no value) when nothing clips it; a zero-size rectangle when the clips do not meet.
std::optional<Rect> ClipRect(const GameObject& object);

}  // namespace engine::ui
