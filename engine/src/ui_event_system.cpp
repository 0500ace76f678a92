// Pointer queries and dispatch to widget handlers.
#include "engine/ui/event_system.h"

#include <vector>

#include "engine/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphics.h"
#include "engine/world.h"

namespace engine::ui {
namespace {

// The nearest object at or above start with an active, enabled component implementing I.
template <class I>
GameObject* FindHandler(GameObject* start) {
  for (Transform* t = start ? &start->transform() : nullptr; t; t = t->parent()) {
    GameObject& object = t->gameObject();
    for (const auto& c : object.components())
      if (c->isActiveAndEnabled() && dynamic_cast<I*>(c.get())) return &object;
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
    if (c->isActiveAndEnabled() && dynamic_cast<I*>(c.get())) targets.push_back(c.get());
  for (Component* c : targets)
    if (c->isActiveAndEnabled()) call(*dynamic_cast<I*>(c));
}

// Whether the canvas the object draws on lets the pointer hit it.
bool RaycasterAllows(const GameObject& object) {
  for (const Transform* t = &object.transform(); t; t = t->parent()) {
    const GameObject& go = t->gameObject();
    if (!go.GetComponent<Canvas>()) continue;
    if (const GraphicRaycaster* raycaster = go.GetComponent<GraphicRaycaster>()) return raycaster->isActiveAndEnabled();
  }
  return false;
}

}  // namespace

EventSystem& EventSystem::Of(World& world) {
  EventSystem& system = world.service<EventSystem>();
  system.Bind(world);
  return system;
}

bool EventSystem::IsPointerOverUI() const {
  if (!world_) return false;
  return !RaycastAll(world_->input().pointer().position).empty();
}

std::vector<Graphic*> EventSystem::RaycastAll(Vec2 screenPoint) const {
  std::vector<Graphic*> hits;
  if (!world_) return hits;
  const std::vector<Graphic*> drawn = GraphicsInDrawOrder(*world_);
  for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) {
    Graphic* g = *it;
    if (!g->raycastTarget) continue;
    const GameObject& object = g->gameObject();
    if (!RaycasterAllows(object) || !GroupsBlockRaycasts(object)) continue;
    if (!g->HitTest(screenPoint)) continue;
    if (const std::optional<Rect> clip = ClipRect(object); clip && !clip->Contains(screenPoint)) continue;
    hits.push_back(g);
  }
  return hits;
}

void EventSystem::Process() {
  if (!world_) return;
  const uint64_t frame = world_->time().frameCount;
  if (processedFrame_ == frame) return;
  processedFrame_ = frame;

  const PointerFrame pointer = world_->input().pointer();
  if (pointer.wentDown) {
    if (pressActive_) EndPress(pointer.position);  // released and pressed again within one frame
    BeginPress(pointer.position);
  }
  if (pressActive_) UpdateDrag(pointer.position);
  if (pressActive_ && !pointer.held) EndPress(pointer.position);
}

PointerEventData EventSystem::Data(Vec2 position) const { return {position, pressPosition_, position - lastPosition_}; }

GameObject* EventSystem::TopHit(Vec2 position) const {
  const std::vector<Graphic*> hits = RaycastAll(position);
  return hits.empty() ? nullptr : &hits.front()->gameObject();
}

void EventSystem::BeginPress(Vec2 position) {
  GameObject* hit = TopHit(position);
  GameObject* target = FindHandler<IPointerDownHandler>(hit);
  if (!target) target = FindHandler<IPointerClickHandler>(hit);
  press_ = target;
  drag_ = FindHandler<IDragHandler>(hit);
  pressActive_ = true;
  dragging_ = false;
  clickEligible_ = true;
  pressPosition_ = position;
  lastPosition_ = position;
  const PointerEventData data = Data(position);
  Send<IPointerDownHandler>(press_.get(), [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
}

void EventSystem::UpdateDrag(Vec2 position) {
  const PointerEventData data = Data(position);
  lastPosition_ = position;
  GameObject* dragTarget = drag_.get();
  if (!dragTarget) return;
  if (!dragging_) {
    bool useThreshold = false;
    Send<IDragHandler>(dragTarget, [&](IDragHandler& h) { useThreshold = useThreshold || h.UseDragThreshold(); });
    const bool moved = useThreshold ? glm::length(position - pressPosition_) >= dragThreshold : position != pressPosition_;
    if (!moved) return;
    dragging_ = true;
    Send<IDragHandler>(dragTarget, [&](IDragHandler& h) { h.OnBeginDrag(data); });
    if (GameObject* pressTarget = press_.get(); pressTarget && pressTarget != dragTarget) {
      // The drag belongs to something else (a scroll view): the press ends without a click.
      press_.reset();
      clickEligible_ = false;
      Send<IPointerUpHandler>(pressTarget, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    }
    Send<IDragHandler>(dragTarget, [&](IDragHandler& h) { h.OnDrag(data); });
    return;
  }
  if (data.delta != Vec2(0)) Send<IDragHandler>(dragTarget, [&](IDragHandler& h) { h.OnDrag(data); });
}

void EventSystem::EndPress(Vec2 position) {
  const PointerEventData data = Data(position);
  GameObject* pressTarget = press_.get();
  GameObject* dragTarget = dragging_ ? drag_.get() : nullptr;
  const bool click = clickEligible_ && pressTarget && FindHandler<IPointerClickHandler>(TopHit(position)) == pressTarget;
  pressActive_ = false;
  dragging_ = false;
  clickEligible_ = false;
  press_.reset();
  drag_.reset();
  lastPosition_ = position;
  Send<IPointerUpHandler>(pressTarget, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
  if (click) Send<IPointerClickHandler>(pressTarget, [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
  if (dragTarget) Send<IDragHandler>(dragTarget, [&](IDragHandler& h) { h.OnEndDrag(data); });
}

}  // namespace engine::ui

