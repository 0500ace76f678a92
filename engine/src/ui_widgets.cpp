// Buttons, toggles, sliders and scroll views.
#include "engine/ui/widgets.h"

#include <algorithm>
#include <cmath>

#include "engine/game_object.h"
#include "engine/ui/canvas.h"

namespace engine::ui {

// ---------------------------------------------------------------- Selectable

bool Selectable::IsInteractable() const {
  return interactable && isActiveAndEnabled() && GroupsAllowInteraction(gameObject());
}

Color Selectable::CurrentTint() const {
  // The disabled color wins even while the widget is still marked as pressed.
  if (!IsInteractable()) return disabledColor;
  return pressed_ ? pressedColor : normalColor;
}

void Selectable::OnPointerDown(const PointerEventData& /*data*/) {
  // onPointerDown fires once per press, and a press that begins while the widget is not
  // interactable is ignored altogether.
  if (pressed_ || !IsInteractable()) return;
  pressed_ = true;
  onPointerDown();
}

void Selectable::OnPointerUp(const PointerEventData& /*data*/) { EndPress(); }

// Disabling the widget in the middle of a press ends that press at once. The pointer-up that may
// follow then finds pressed_ false and does nothing.
void Selectable::OnDisable() { EndPress(); }

void Selectable::LateUpdate() {
  // Written each frame, so a tint set on the target graphic from elsewhere does not last.
  if (Graphic* g = targetGraphic.get()) g->tint = CurrentTint();
}

void Selectable::EndPress() {
  // Interactability is not checked here, so a widget that became non-interactable during a press
  // still reports its release. The flag is cleared before the callback, which keeps a nested call
  // from reporting twice.
  if (!pressed_) return;
  pressed_ = false;
  onPointerUp();
}

// ---------------------------------------------------------------- Button

void Button::Click() {
  if (IsInteractable()) onClick();
}

void Button::OnPointerClick(const PointerEventData& /*data*/) { Click(); }

// ---------------------------------------------------------------- Toggle

void Toggle::SetIsOn(bool on) {
  // Setting the current value again is silent. Otherwise the state and the graphic are updated
  // before the callback, so listeners see the new value.
  if (on == isOn_) return;
  SetIsOnWithoutNotify(on);
  onValueChanged(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
  isOn_ = on;
  UpdateGraphic();
}

void Toggle::OnPointerClick(const PointerEventData& /*data*/) {
  if (IsInteractable()) SetIsOn(!isOn_);
}

void Toggle::OnEnable() { UpdateGraphic(); }

void Toggle::LateUpdate() {
  Selectable::LateUpdate();
  // Repeated each frame so that the graphic follows isOn_ even if it was assigned or enabled from
  // elsewhere.
  UpdateGraphic();
}

void Toggle::UpdateGraphic() {
  if (Graphic* g = graphic.get()) g->SetEnabled(isOn_);
}

// ---------------------------------------------------------------- Slider

float Slider::normalizedValue() const { return math::InverseLerp(min_, max_, value_); }

void Slider::SetRange(float min, float max) {
  min_ = min;
  max_ = max;
  // The old value is fitted into the new range, and listeners hear of it only if it moved: a value
  // of 8 in a new range of 0 to 5 becomes 5 and notifies.
  Set(value_, true);
}

void Slider::SetWholeNumbers(bool whole) {
  whole_ = whole;
  Set(value_, true);
}

void Slider::SetValue(float value) { Set(value, true); }

void Slider::SetValueWithoutNotify(float value) { Set(value, false); }

void Slider::SetNormalizedValue(float t) {
  // NaN counts as 0, the min_ end. With a range of 10 to 20, a fraction of 0.25 sets 12.5.
  const float fraction = std::isnan(t) ? 0.0f : math::Clamp01(t);
  SetValue(math::LerpUnclamped(min_, max_, fraction));
}

float Slider::Constrain(float value) const {
  // Sorting the limits lets a range run backwards, with min_ above max_, and still clamp properly.
  const float lo = std::min(min_, max_);
  const float hi = std::max(min_, max_);
  float v = std::isnan(value) ? lo : math::Clamp(value, lo, hi);
  if (whole_) v = math::Round(v);
  return v;
}

void Slider::Set(float value, bool notify) {
  const float constrained = Constrain(value);
  const bool changed = constrained != value_;
  value_ = constrained;
  // Done even if the value stayed the same, because a new range moves the handle as well. The
  // callback comes last, when value and visuals already agree.
  UpdateVisuals();
  if (changed && notify) onValueChanged(value_);
}

void Slider::SetFromPointer(Vec2 screenPoint) {
  const RectTransform* rt = gameObject().GetComponent<RectTransform>();
  if (!rt) return;
  const Vec2 local = rt->ScreenToLocalPoint(screenPoint);
  const Rect r = rt->rect();
  const bool vertical = Vertical();
  const float extent = vertical ? r.height : r.width;
  // A slider without extent, or a point that cannot be mapped to local space, leaves the value as
  // it is.
  if (!(extent > 0) || std::isnan(local.x)) return;
  // With r.x = -50 and width 100, a local x of 25 gives 75 / 100 = 0.75, or 0.25 when reversed.
  // Points beyond the ends are clamped by SetNormalizedValue.
  const float t = vertical ? (local.y - r.y) / extent : (local.x - r.x) / extent;
  SetNormalizedValue(Reversed() ? 1.0f - t : t);
}

void Slider::OnPointerDown(const PointerEventData& data) {
  Selectable::OnPointerDown(data);
  // The value jumps to the pointer as soon as the press begins, without waiting for a drag.
  if (IsInteractable()) SetFromPointer(data.position);
}

void Slider::OnBeginDrag(const PointerEventData& /*data*/) {}

void Slider::OnDrag(const PointerEventData& data) {
  // Uses the pointer's absolute position instead of the delta, so no error builds up over a long
  // drag.
  if (IsInteractable()) SetFromPointer(data.position);
}

void Slider::OnEndDrag(const PointerEventData& /*data*/) {}

void Slider::OnEnable() { UpdateVisuals(); }

void Slider::UpdateVisuals() {
  const bool reversed = Reversed();
  const int axis = Vertical() ? 1 : 0;
  const float t = normalizedValue();
  if (RectTransform* fill = fillRect.get()) {
    Vec2 lo(0, 0), hi(1, 1);
    // The fill stays attached to its starting end. At t = 0.3 it spans 0 to 0.3 along the axis, or
    // 0.7 to 1 when reversed.
    if (reversed)
      lo[axis] = 1.0f - t;
    else
      hi[axis] = t;
    fill->SetAnchors(lo, hi);
  }
  if (RectTransform* handle = handleRect.get()) {
    Vec2 lo(0, 0), hi(1, 1);
    // Equal anchors place the handle at a point on the slider's axis, while on the other axis it
    // spans the full extent.
    lo[axis] = hi[axis] = reversed ? 1.0f - t : t;
    handle->SetAnchors(lo, hi);
  }
}

// ---------------------------------------------------------------- ScrollRect

RectTransform* ScrollRect::viewRect() const {
  // Without an assigned viewport, the object's own rectangle serves as the window.
  if (RectTransform* v = viewport.get()) return v;
  return gameObject().GetComponent<RectTransform>();
}

namespace {

struct Span {
  float min, max;
};

Span AxisSpan(const Rect& r, int axis) { return axis == 0 ? Span{r.x, r.x + r.width} : Span{r.y, r.y + r.height}; }

}  // namespace

Vec2 ScrollRect::normalizedPosition() const {
  const RectTransform* c = content.get();
  const RectTransform* v = viewRect();
  if (!c || !v) return Vec2(0);
  const Rect cr = c->ScreenRect();
  const Rect vr = v->ScreenRect();
  Vec2 out(0);
  for (int axis = 0; axis < 2; ++axis) {
    const Span cs = AxisSpan(cr, axis), vs = AxisSpan(vr, axis);
    const float hidden = (cs.max - cs.min) - (vs.max - vs.min);
    // Content from -150 to 150 behind a viewport from 0 to 100 hides 200, so the position is 150 /
    // 200 = 0.75. An axis with nothing hidden reports 0. The result is not clamped and can leave 0
    // to 1 while the content is out of bounds.
    if (hidden > 0) out[axis] = (vs.min - cs.min) / hidden;
  }
  return out;
}

void ScrollRect::SetNormalizedPosition(Vec2 position) {
  const RectTransform* c = content.get();
  const RectTransform* v = viewRect();
  if (!c || !v) return;
  const Rect cr = c->ScreenRect();
  const Rect vr = v->ScreenRect();
  Vec2 offset(0);
  for (int axis = 0; axis < 2; ++axis) {
    const Span cs = AxisSpan(cr, axis), vs = AxisSpan(vr, axis);
    const float hidden = (cs.max - cs.min) - (vs.max - vs.min);
    if (!(hidden > 0)) continue;
    const float n = std::isnan(position[axis]) ? 0.0f : math::Clamp01(position[axis]);
    // The inverse of normalizedPosition. With that same content and viewport, n = 0.25 puts the
    // content's low edge at -50, an offset of 100.
    offset[axis] = (vs.min - n * hidden) - cs.min;
  }
  // If nothing moves, listeners are not called.
  if (offset == Vec2(0)) return;
  MoveContent(offset);
  onValueChanged(normalizedPosition());
}

void ScrollRect::ScrollBy(Vec2 screenPixels) {
  if (!content) return;
  MoveOnAxes(content->anchoredPosition, screenPixels);
}

void ScrollRect::MoveOnAxes(Vec2 before, Vec2 screenPixels) {
  MoveContent({horizontal ? screenPixels.x : 0.0f, vertical ? screenPixels.y : 0.0f});
  // ClampOffset measures the content where the first move left it, so the order of these two moves
  // matters.
  if (movementType == MovementType::Clamped) MoveContent(ClampOffset());
  // before is the position at the start of the whole operation, passed in by the caller because
  // OnDrag rewinds the content first. Pushing against an edge ends where it began and so does not
  // notify.
  if (content->anchoredPosition != before) onValueChanged(normalizedPosition());
}

void ScrollRect::OnBeginDrag(const PointerEventData& data) {
  if (!content || !isActiveAndEnabled()) return;
  dragging_ = true;
  dragStartPointer_ = data.pressPosition;  // the content follows the finger from where it went down
  dragStartContent_ = content->anchoredPosition;
}

void ScrollRect::OnDrag(const PointerEventData& data) {
  if (!dragging_ || !content) return;
  const Vec2 before = content->anchoredPosition;
  // Each event restarts from the position at the beginning of the drag and applies the pointer's
  // full travel, so clamping loses nothing. After pulling 50 pixels past an edge, the pointer must
  // come back those 50 before the content follows.
  content->anchoredPosition = dragStartContent_;
  MoveOnAxes(before, data.position - dragStartPointer_);
}

void ScrollRect::OnEndDrag(const PointerEventData& /*data*/) { dragging_ = false; }

void ScrollRect::LateUpdate() {
  // Pulls the content back when it goes out of bounds without a drag, for example after a change
  // of size.
  if (!content || movementType != MovementType::Clamped) return;
  const Vec2 offset = ClampOffset();
  if (offset == Vec2(0)) return;
  MoveContent(offset);
  onValueChanged(normalizedPosition());
}

Vec2 ScrollRect::ClampOffset() const {
  const RectTransform* c = content.get();
  const RectTransform* v = viewRect();
  if (!c || !v) return Vec2(0);
  const Rect cr = c->ScreenRect();
  const Rect vr = v->ScreenRect();
  Vec2 offset(0);
  for (int axis = 0; axis < 2; ++axis) {
    // An axis that does not scroll is never corrected.
    if (axis == 0 ? !horizontal : !vertical) continue;
    Span cs = AxisSpan(cr, axis);
    const Span vs = AxisSpan(vr, axis);
    const float shortfall = (vs.max - vs.min) - (cs.max - cs.min);
    // The span is widened to the viewport's size around the pivot. Content from 60 to 100 with
    // pivot 1 in a viewport from 0 to 100 has a shortfall of 60 and becomes 0 to 100, so it rests
    // at the top with no offset.
    if (shortfall > 0) {
      // Smaller than the viewport: it may sit anywhere the pivot side allows, like a full-size one.
      cs.min -= shortfall * c->pivot[axis];
      cs.max += shortfall * (1.0f - c->pivot[axis]);
    }
    // A gap at the low edge is closed by moving the content down or left, one at the high edge by
    // moving it up or right.
    if (cs.min > vs.min)
      offset[axis] = vs.min - cs.min;
    else if (cs.max < vs.max)
      offset[axis] = vs.max - cs.max;
  }
  return offset;
}

void ScrollRect::MoveContent(Vec2 screenPixels) {
  RectTransform* c = content.get();
  if (!c || screenPixels == Vec2(0)) return;
  const Mat3 toScreen = c->parentToScreenMatrix();
  const float det = toScreen[0][0] * toScreen[1][1] - toScreen[1][0] * toScreen[0][1];
  // A parent scaled to almost nothing has no usable inverse, so the content stays put. The negated
  // comparison also catches NaN.
  if (!(std::abs(det) > 1e-12f)) return;
  // The zero third component makes this a displacement: rotation and scale are undone, but the
  // matrix's translation has no effect.
  const Vec3 local = glm::inverse(toScreen) * Vec3(screenPixels.x, screenPixels.y, 0.0f);
  c->anchoredPosition += Vec2(local.x, local.y);
}

}  // namespace engine::ui
