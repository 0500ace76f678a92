#pragma once
// Pointer queries and pointer dispatch to widgets.
//
// One EventSystem per world, a world service reached with EventSystem::Of(world). It needs no
// object in the scene: every Canvas binds it on Awake and calls Process() from its Update, and
// Process does the work only on its first call in a frame. So dispatch runs in the per-frame step
// of the first active canvas (creation order) and sees that frame's sampled pointer. A world
// without an active, started canvas dispatches nothing (there is nothing to hit anyway).
//
// Dispatch, on the top-most hit graphic only (a hit graphic without handlers still swallows the
// pointer):
//  - pointer down: the nearest object at or above the hit with a down handler (or, lacking one, a
//    click handler) becomes the press target and gets OnPointerDown;
//  - the nearest object at or above the hit with a drag handler is the drag target; once the
//    pointer has moved dragThreshold pixels while held it gets OnBeginDrag, then OnDrag on every
//    frame the pointer moves, then OnEndDrag on release. A drag target other than the press target
//    cancels the press (the press target gets OnPointerUp now and no click later), so dragging a
//    list of buttons scrolls it without clicking one;
//  - pointer up (also when the pointer is found no longer held): the press target gets
//    OnPointerUp, then OnPointerClick if the top-most hit under the release point leads to the same
//    click target. Released elsewhere, there is no click.
// Handlers are components implementing the interfaces below; every active, enabled handler
// component on the target object gets the call. Widgets check their own interactability.
//
// Pointer tests walk a draw order cached by the event system, since the aiming frame asks
// IsPointerOverUI every frame. The cache holds checked handles to every graphic under every root
// canvas, shown or not, and is rebuilt only when the world's object count, hierarchyVersion or
// componentVersion changes (an object, re-parent, sibling reorder, or a component added or
// destroyed anywhere), so a frame that changes none of them reuses the last order. A query sees at
// once what was shown, hidden, enabled, disabled or destroyed, any canvas sorting change, and any
// re-parenting, sibling reorder or added graphic.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/ui/canvas.h"

namespace engine {
class World;
}  // namespace engine

namespace engine::ui {

class Graphic;
class RectTransform;

struct PointerEventData {
  Vec2 position{0};       // screen pixels, now
  Vec2 pressPosition{0};  // where the pointer went down
  Vec2 delta{0};          // movement since the previous processed frame
};

class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(const PointerEventData& data) = 0;
};
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(const PointerEventData& data) = 0;
};
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(const PointerEventData& data) = 0;
};
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnBeginDrag(const PointerEventData& data) = 0;
  virtual void OnDrag(const PointerEventData& data) = 0;
  virtual void OnEndDrag(const PointerEventData& data) = 0;
  /// False starts the drag on the first movement (sliders follow the finger at once).
  virtual bool UseDragThreshold() const { return true; }
};

class EventSystem {
 public:
  /// Screen pixels the held pointer must move before a drag starts.
  float dragThreshold = 10;

  /// The world's event system, bound to the world (use this rather than world.service directly).
  static EventSystem& Of(World& world);

  /// Whether the primary pointer is over a raycast-target graphic that RaycastAll would report.
  /// Stops at the first (top-most) hit.
  bool IsPointerOverUI() const;
  /// Graphics under the screen point, top-most first: raycast targets of active, enabled canvases
  /// whose raycaster is enabled, not under a group that lets rays through, inside their clip rect.
  std::vector<Graphic*> RaycastAll(Vec2 screenPoint) const;
  /// The graphics pointer tests walk, back to front, as of now: the same list and order as
  /// GraphicsInDrawOrder (the renderer's), within the cache rules above.
  std::vector<Graphic*> DrawOrder() const;
  /// Makes the next query rebuild the cached draw order.
  void InvalidateDrawOrder() { cacheValid_ = false; }
  /// How many times the cached draw order has been built (for tests and benchmarks).
  uint64_t drawOrderBuilds() const { return cacheBuilds_; }
  /// Dispatches this frame's pointer; later calls in the same frame do nothing.
  void Process();

  /// The object holding the current press handlers, or null.
  GameObject* pressTarget() const { return press_.get(); }
  bool dragging() const { return dragging_; }

 private:
  void Bind(World& world) { world_ = &world; }
  void BeginPress(Vec2 position);
  void UpdateDrag(Vec2 position);
  void EndPress(Vec2 position);
  PointerEventData Data(Vec2 position) const;
  GameObject* TopHit(Vec2 position) const;

  // the cached draw order
  struct CachedCanvas {
    Ref<Canvas> canvas;
    int parent = -1;  // the canvas node it is nested in; -1 for a root canvas
    int sortingOrder = 0;
    bool overrideSorting = false;
  };
  struct CachedGraphic {
    Ref<Graphic> graphic;
    int canvas = 0;  // the innermost canvas node above it
    int frame = -1;  // its rectangle's node in cachedFrames_; -1: tested without the cache
  };
  /// A rectangle's screen frame, kept with the values it was computed from and recomputed when
  /// any of them (or its parent frame) changes, so pointer tests never read stale geometry.
  struct CachedFrame {
    Ref<RectTransform> rect;  // null for a root canvas's node
    Ref<Canvas> canvas;       // the root canvas, for its node
    int parent = -1;          // the node of the frame it is placed in (before it in the list)
    std::array<float, 16> inputs{};
    bool known = false;    // computed at least once
    bool valid = false;    // its objects live (else its graphics are tested without the cache)
    bool changed = false;  // recomputed by the present query
    RectFrame frame;
    Rect bounds;  // screen pixels
  };
  /// Rebuilds the cache when its key is out of date or a canvas's sorting changed; then marks
  /// which canvas nodes are open (shown) now.
  void RefreshCache() const;
  bool Shown(const CachedGraphic& entry) const;
  void RefreshFrames() const;
  /// Calls hit(graphic) for each graphic under the point, top-most first, until it returns false.
  template <class F>
  void ForEachHit(Vec2 screenPoint, F hit) const;

  mutable std::vector<CachedCanvas> cachedCanvases_;
  mutable std::vector<CachedGraphic> cachedOrder_;  // back to front
  mutable std::vector<CachedFrame> cachedFrames_;   // parents before children
  mutable std::vector<char> canvasOpen_;            // per canvas node, for the present query
  mutable bool cacheValid_ = false;
  mutable size_t cacheObjects_ = 0;
  mutable uint64_t cacheHierarchy_ = 0;
  mutable uint64_t cacheComponents_ = 0;
  mutable uint64_t cacheBuilds_ = 0;

  World* world_ = nullptr;  // the world owning this service
  std::optional<uint64_t> processedFrame_;
  bool pressActive_ = false;
  bool dragging_ = false;
  bool clickEligible_ = false;
  Ref<GameObject> press_;
  Ref<GameObject> drag_;
  Vec2 pressPosition_{0};
  Vec2 lastPosition_{0};
};

}  // namespace engine::ui
