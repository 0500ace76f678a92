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
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/ref.h"

namespace engine {
class World;
}  // namespace engine

namespace engine::ui {

class Graphic;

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
  bool IsPointerOverUI() const;
  /// Graphics under the screen point, top-most first: raycast targets of active, enabled canvases
  /// whose raycaster is enabled, not under a group that lets rays through, inside their clip rect.
  std::vector<Graphic*> RaycastAll(Vec2 screenPoint) const;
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
