// Pointer queries and dispatch to widget handlers.
#include "engine/ui/event_system.h"

#include <cmath>
#include <unordered_map>
#include <vector>

#include "engine/compat.h"
#include "engine/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphics.h"
#include "engine/ui/rect_transform.h"
#include "engine/world.h"

namespace engine::ui {
namespace {

// The nearest object at or above start with an active, enabled component implementing I.
template <class I>
GameObject* FindHandler(GameObject* start) {
  // The search includes start itself, so a handler on the hit object wins over one further up. A
  // null start gives no iterations and a null result.
  for (Transform* t = start ? &start->transform() : nullptr; t; t = t->parent()) {
    GameObject& object = t->gameObject();
    // A disabled handler does not end the search: the loop moves on to the object's other
    // components and then to its parent.
    for (const auto& c : object.components())
      if (c->isActiveAndEnabled() && ComponentCast<I>(c.get())) return &object;
  }
  return nullptr;
}

// Calls every active, enabled handler I on the object. Handlers may add components or disable
// each other while we call them, so the list is taken first and re-checked per call.
template <class I, class F>
void Send(GameObject* object, F&& call) {
  if (!object) return;
  std::vector<Component*> targets;
  for (const auto& c : object->components())
    if (c->isActiveAndEnabled() && ComponentCast<I>(c.get())) targets.push_back(c.get());
  for (Component* c : targets)
    if (c->isActiveAndEnabled()) call(*dynamic_cast<I*>(c));
}

// Whether the canvas the object draws on lets the pointer hit it.
bool RaycasterAllows(const GameObject& object) {
  for (const Transform* t = &object.transform(); t; t = t->parent()) {
    const GameObject& go = t->gameObject();
    // A canvas without a raycaster does not decide anything; the walk goes on to the next canvas
    // above it. The first raycaster found has the last word, even when it is disabled.
    if (!go.GetComponent<Canvas>()) continue;
    if (const GraphicRaycaster* raycaster = go.GetComponent<GraphicRaycaster>()) return raycaster->isActiveAndEnabled();
  }
  // With no raycaster on any canvas up the chain, the object cannot be hit.
  return false;
}

}  // namespace

EventSystem& EventSystem::Of(World& world) {
  // Bind runs on each lookup, before the caller gets the system. While world_ is null the queries
  // return empty results and Process does nothing.
  EventSystem& system = world.service<EventSystem>();
  system.Bind(world);
  return system;
}

// ---------------------------------------------------------------- the cached draw order

void EventSystem::RefreshCache() const {
  // Works in two stages: the sorted list and the frame nodes are rebuilt only when a world counter
  // or a canvas's sorting differs from what was stored, while canvasOpen_ is recomputed on each
  // call. The methods that index canvasOpen_ or cachedFrames_ rely on this having run first.
  World& world = *world_;
  bool fresh = cacheValid_ && cacheObjects_ == world.objectCount() && cacheHierarchy_ == world.hierarchyVersion() &&
               cacheComponents_ == world.componentVersion();
  // A canvas whose sorting changed moves its graphics in the order.
  for (size_t i = 0; fresh && i < cachedCanvases_.size(); ++i) {
    const CachedCanvas& node = cachedCanvases_[i];
    const Canvas* canvas = node.canvas.get();
    // A canvas pointer that has become null does not force a rebuild here; the last loop of this
    // method marks that canvas closed instead.
    fresh = !canvas || (canvas->sortingOrder == node.sortingOrder && canvas->overrideSorting == node.overrideSorting);
  }
  if (!fresh) {
    std::vector<DrawOrderCanvas> canvases;
    std::vector<DrawOrderEntry> entries;
    CollectDrawOrder(world, true, canvases, entries);
    cachedCanvases_.clear();
    // The collected order is kept as it is, because parent and the entries' canvas numbers are
    // indices into this list.
    for (const DrawOrderCanvas& c : canvases)
      cachedCanvases_.push_back({c.canvas, c.parent, c.canvas->sortingOrder, c.canvas->overrideSorting});
    cachedOrder_.clear();
    cachedFrames_.clear();
    // Remembers the node of each visited object, so graphics that share ancestors also share their
    // frames and an ancestor is placed once per pass.
    std::unordered_map<const GameObject*, int> frameOf;
    // The node of the frame an object's rectangle is laid out in, parents first; -1 when the
    // chain does not end at a root canvas.
    auto frameNode = [&](auto& self, const GameObject& object) -> int {
      if (auto found = frameOf.find(&object); found != frameOf.end()) return found->second;
      int node = -1;
      if (const Canvas* canvas = RootCanvasOn(object)) {
        cachedFrames_.emplace_back();
        cachedFrames_.back().canvas = const_cast<Canvas*>(canvas);
        node = static_cast<int>(cachedFrames_.size()) - 1;
      } else if (RectTransform* rt = object.GetComponent<RectTransform>()) {
        const GameObject* parent = FrameParentOf(object);
        // The recursion comes before this object's own node is added, so a parent has a lower
        // index than its child. For a label whose frame parent is a panel directly in a root
        // canvas, the canvas gets node 0, the panel 1 and the label 2. RefreshFrames needs that
        // order for its single forward pass.
        const int parentNode = parent ? self(self, *parent) : -1;
        if (parentNode >= 0) {
          cachedFrames_.emplace_back();
          cachedFrames_.back().rect = rt;
          cachedFrames_.back().parent = parentNode;
          node = static_cast<int>(cachedFrames_.size()) - 1;
        }
      }
      // A result of -1 is remembered too, so a chain without a root canvas is not climbed again
      // for the next graphic.
      frameOf.emplace(&object, node);
      return node;
    };
    for (const DrawOrderEntry& e : entries) {
      // Frame -1 means that ForEachHit has no bounds to test and goes straight to the graphic's
      // own HitTest.
      const int frame = e.graphic->rectTransform() ? frameNode(frameNode, e.graphic->gameObject()) : -1;
      cachedOrder_.push_back({e.graphic, e.canvas, frame});
    }
    cacheValid_ = true;
    cacheObjects_ = world.objectCount();
    cacheHierarchy_ = world.hierarchyVersion();
    cacheComponents_ = world.componentVersion();
    ++cacheBuilds_;
  }
  // Which canvases draw now: an active, enabled root, and enabled nested ones inside open ones
  // (a nested canvas's own activity is its graphics' activity).
  canvasOpen_.resize(cachedCanvases_.size());
  // A nested canvas reads the flag its parent got earlier in this same loop, so parents must come
  // before children in the list. Closing a root therefore closes what is nested in it within one
  // pass.
  for (size_t i = 0; i < cachedCanvases_.size(); ++i) {
    const CachedCanvas& node = cachedCanvases_[i];
    const Canvas* canvas = node.canvas.get();
    canvasOpen_[i] = canvas && (node.parent < 0 ? canvas->isActiveAndEnabled() && canvas->isRootCanvas()
                                                : canvas->enabled() && canvasOpen_[static_cast<size_t>(node.parent)]);
  }
}

bool EventSystem::Shown(const CachedGraphic& entry) const {
  const Graphic* g = entry.graphic.get();
  // Valid only after RefreshCache, which sizes and fills canvasOpen_. The null check covers a
  // graphic that has gone since the list was built.
  return g && g->isActiveAndEnabled() && canvasOpen_[static_cast<size_t>(entry.canvas)];
}

std::vector<Graphic*> EventSystem::DrawOrder() const {
  std::vector<Graphic*> out;
  if (!world_) return out;
  RefreshCache();
  // The result runs from back to front, the reverse of the order RaycastAll gives.
  for (const CachedGraphic& entry : cachedOrder_)
    if (Shown(entry)) out.push_back(entry.graphic.get());
  return out;
}

void EventSystem::RefreshFrames() const {
  // Brings the cached frames up to date in one forward pass and re-solves only those whose inputs,
  // or whose parent's frame, changed since the last query. It must follow RefreshCache, which
  // creates the nodes.
  const Screen& screen = world_->screen();
  for (CachedFrame& f : cachedFrames_) {
    const CachedFrame* parent = f.parent >= 0 ? &cachedFrames_[static_cast<size_t>(f.parent)] : nullptr;
    const Canvas* canvas = f.canvas.get();
    const RectTransform* rt = f.rect.get();
    // A canvas fills five of the sixteen slots; the rest stay zero and so compare equal from one
    // query to the next.
    std::array<float, 16> in{};
    if (canvas) {
      in = {static_cast<float>(screen.width), static_cast<float>(screen.height), canvas->referenceResolution.x,
            canvas->referenceResolution.y, canvas->matchWidthOrHeight};
    } else if (rt && parent && parent->valid) {
      const Transform& t = rt->gameObject().transform();
      const Vec3 scale = t.localScale();
      const Quat q = t.localRotation();
      in = {rt->anchorMin.x,
            rt->anchorMin.y,
            rt->anchorMax.x,
            rt->anchorMax.y,
            rt->pivot.x,
            rt->pivot.y,
            rt->anchoredPosition.x,
            rt->anchoredPosition.y,
            rt->sizeDelta.x,
            rt->sizeDelta.y,
            scale.x,
            scale.y,
            q.w,
            q.x,
            q.y,
            q.z};
    } else {
      // An invalid node makes the nodes below it invalid as well, since they require
      // parent->valid. ForEachHit does not use the bounds of such a node.
      f.valid = f.changed = false;
      continue;
    }
    f.valid = true;
    // Bitwise, so a NaN input compares equal to itself and never forces work every query.
    bool same = f.known && !(parent && parent->changed);
    for (size_t i = 0; same && i < in.size(); ++i)
      same = engine::BitCast<uint32_t>(in[i]) == engine::BitCast<uint32_t>(f.inputs[i]);
    // A change in the parent counts as a change here. If a panel's anchoredPosition.x moves by 10,
    // a label inside it is solved again although none of the label's own sixteen values differ,
    // and the flag passes on to the label's children in turn.
    f.changed = !same;
    if (!f.changed) continue;
    f.inputs = in;
    f.known = true;
    // parent->frame is already current, because the parent was handled earlier in this loop.
    f.frame = canvas ? RootCanvasFrame(*canvas) : PlaceInFrame(*rt, parent->frame);
    f.bounds = ScreenBounds(f.frame);
  }
}

template <class F>
void EventSystem::ForEachHit(Vec2 screenPoint, F hit) const {
  // Visits the graphics under the point from the topmost down. The callback returns true to go on
  // to the next one and false to stop.
  if (!world_) return;
  RefreshCache();
  RefreshFrames();
  // The exact test inverts the frame; the bounds come from mapping its corners forward, so they
  // may differ from it by rounding: a little slack keeps the pre-test from rejecting a real hit.
  const float slack = 0.01f + 1e-5f * (std::abs(screenPoint.x) + std::abs(screenPoint.y));
  // What is drawn last lies on top, so the draw order is walked backwards.
  for (auto it = cachedOrder_.rbegin(); it != cachedOrder_.rend(); ++it) {
    Graphic* g = it->graphic.get();
    // Cheapest tests first: most graphics of a HUD are not under the pointer.
    if (!g || !g->raycastTarget || !g->isActiveAndEnabled() || !canvasOpen_[static_cast<size_t>(it->canvas)]) continue;
    if (it->frame >= 0) {
      const CachedFrame& f = cachedFrames_[static_cast<size_t>(it->frame)];
      const Rect& b = f.bounds;
      // Only a valid frame may reject a graphic here. At the point (1920, 1080) the slack is 0.01
      // + 0.00001 * 3000 = 0.04 pixels; it grows with the coordinates, as float rounding does.
      if (f.valid && !(screenPoint.x >= b.x - slack && screenPoint.x <= b.x + b.width + slack &&
                       screenPoint.y >= b.y - slack && screenPoint.y <= b.y + b.height + slack))
        continue;
    }
    if (!g->HitTest(screenPoint)) continue;
    const GameObject& object = g->gameObject();
    // RaycasterAllows climbs the hierarchy, so it is left until the point is known to lie in the
    // graphic.
    if (!RaycasterAllows(object) || !GroupsBlockRaycasts(object)) continue;
    // No clip rectangle means no restriction. With one, the part of a graphic outside it cannot be
    // hit, even though HitTest accepted the point.
    if (const std::optional<Rect> clip = ClipRect(object); clip && !clip->Contains(screenPoint)) continue;
    if (!hit(g)) return;
  }
}

bool EventSystem::IsPointerOverUI() const {
  if (!world_) return false;
  bool over = false;
  // One hit settles the answer, so the callback returns false and ends the walk.
  ForEachHit(world_->input().pointer().position, [&](Graphic*) {
    over = true;
    return false;
  });
  return over;
}

std::vector<Graphic*> EventSystem::RaycastAll(Vec2 screenPoint) const {
  std::vector<Graphic*> hits;
  ForEachHit(screenPoint, [&](Graphic* g) {
    hits.push_back(g);
    return true;
  });
  return hits;
}

void EventSystem::Process() {
  if (!world_) return;
  const uint64_t frame = world_->time().frameCount;
  // Handlers must see a press or release once, so a second call in the same frame does nothing.
  if (processedFrame_ == frame) return;
  processedFrame_ = frame;

  // A local copy, so that all the steps below work from the same pointer state, whatever the
  // handlers do meanwhile.
  const PointerFrame pointer = world_->input().pointer();
  if (pointer.wentDown) {
    if (pressActive_) EndPress(pointer.position);  // released and pressed again within one frame
    BeginPress(pointer.position);
  }
  // The drag is updated before the release is handled, so movement that arrives together with the
  // release still reaches the drag handler. A press and release within one frame passes through
  // all three steps in this one call.
  if (pressActive_) UpdateDrag(pointer.position);
  if (pressActive_ && !pointer.held) EndPress(pointer.position);
}

// The delta is measured from lastPosition_, so callers must build the data before they overwrite
// that field.
PointerEventData EventSystem::Data(Vec2 position) const { return {position, pressPosition_, position - lastPosition_}; }

GameObject* EventSystem::TopHit(Vec2 position) const {
  const std::vector<Graphic*> hits = RaycastAll(position);
  // The front element is the topmost hit, because ForEachHit reports from the top down.
  return hits.empty() ? nullptr : &hits.front()->gameObject();
}

void EventSystem::BeginPress(Vec2 position) {
  GameObject* hit = TopHit(position);
  // A pointer-down handler anywhere up the chain takes precedence, even over a click-only object
  // nearer the hit. The fallback lets an object that handles only clicks become the press target,
  // which EndPress needs for its comparison.
  GameObject* target = FindHandler<IPointerDownHandler>(hit);
  if (!target) target = FindHandler<IPointerClickHandler>(hit);
  press_ = target;
  // Looked up separately from the press target: pressing a button inside a scroll view presses the
  // button but keeps the view ready to be dragged.
  drag_ = FindHandler<IDragHandler>(hit);
  pressActive_ = true;
  dragging_ = false;
  clickEligible_ = true;
  pressPosition_ = position;
  lastPosition_ = position;
  // Both positions are set by now, so the delta of a press is zero.
  const PointerEventData data = Data(position);
  Send<IPointerDownHandler>(press_.get(), [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
}

void EventSystem::UpdateDrag(Vec2 position) {
  // Taken before lastPosition_ moves on; the other way round, the delta would always be zero.
  const PointerEventData data = Data(position);
  lastPosition_ = position;
  GameObject* dragTarget = drag_.get();
  if (!dragTarget) return;
  if (!dragging_) {
    bool useThreshold = false;
    // One handler asking for the threshold is enough to apply it to the whole object.
    Send<IDragHandler>(dragTarget, [&](IDragHandler& h) { useThreshold = useThreshold || h.UseDragThreshold(); });
    // Measured from where the press began, not from the last frame, so slow movement adds up. With
    // a dragThreshold of 10, a total move of (6, 8) has length 10 and starts the drag.
    const bool moved = useThreshold ? glm::length(position - pressPosition_) >= dragThreshold
                                    : position != pressPosition_;
    if (!moved) return;
    dragging_ = true;
    Send<IDragHandler>(dragTarget, [&](IDragHandler& h) { h.OnBeginDrag(data); });
    // If one object takes both the press and the drag, as a slider does, the press stays and ends
    // in EndPress.
    if (GameObject* pressTarget = press_.get(); pressTarget && pressTarget != dragTarget) {
      // The drag belongs to something else (a scroll view): the press ends without a click.
      press_.reset();
      // With press_ and the flag cleared, EndPress sends neither a second pointer-up nor a click.
      clickEligible_ = false;
      Send<IPointerUpHandler>(pressTarget, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    }
    // The frame that starts a drag also delivers its movement, so the distance covered up to the
    // threshold is not lost.
    Send<IDragHandler>(dragTarget, [&](IDragHandler& h) { h.OnDrag(data); });
    return;
  }
  // Once the drag runs, frames without movement send nothing.
  if (data.delta != Vec2(0)) Send<IDragHandler>(dragTarget, [&](IDragHandler& h) { h.OnDrag(data); });
}

void EventSystem::EndPress(Vec2 position) {
  const PointerEventData data = Data(position);
  // The targets and the click decision are read before the state is reset, and the handlers run
  // after it, so during those calls the system already counts the press as over.
  GameObject* pressTarget = press_.get();
  GameObject* dragTarget = dragging_ ? drag_.get() : nullptr;
  // A click needs the release to land where the nearest click handler is the press target itself.
  // Releasing over a different button, or over nothing, gives only the pointer-up.
  const bool click = clickEligible_ && pressTarget &&
                     FindHandler<IPointerClickHandler>(TopHit(position)) == pressTarget;
  pressActive_ = false;
  dragging_ = false;
  clickEligible_ = false;
  press_.reset();
  drag_.reset();
  lastPosition_ = position;
  // The order is fixed: pointer-up, then click, then end of drag.
  Send<IPointerUpHandler>(pressTarget, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
  if (click) Send<IPointerClickHandler>(pressTarget, [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
  if (dragTarget) Send<IDragHandler>(dragTarget, [&](IDragHandler& h) { h.OnEndDrag(data); });
}

}  // namespace engine::ui
