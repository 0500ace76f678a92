#pragma once
// Pointer-driven widgets: buttons, toggles, sliders and scroll views. They receive pointer calls
// from the EventSystem (see event_system.h) and hold no drawing state beyond tints and the
// rectangles they move.
#include "engine/event.h"
#include "engine/ref.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphics.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

/// Common press tracking, interactability and state tint.
class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler {
 public:
  bool interactable = true;
  /// Receives tint = the colour of the current state, every late step. Optional.
  Ref<Graphic> targetGraphic;
  Color normalColor = Color::White();
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  /// Raised when an interactable press starts on it (e.g. to start a press-grow tween).
  Event<> onPointerDown;
  /// Raised when that press ends: released anywhere, cancelled by a drag, or the widget disabled.
  Event<> onPointerUp;

  /// Own flag, every canvas group above allows it, and the component is active and enabled.
  bool IsInteractable() const;
  /// True from an interactable pointer down on it until that press ends.
  bool pressed() const { return pressed_; }
  /// disabledColor when not interactable, else pressedColor while pressed, else normalColor.
  Color CurrentTint() const;

  void OnPointerDown(const PointerEventData& data) override;
  void OnPointerUp(const PointerEventData& data) override;

 protected:
  void OnDisable() override;
  void LateUpdate() override;

 private:
  void EndPress();
  bool pressed_ = false;
};

/// A click is a pointer down and up both over the button while it is interactable.
class Button : public Selectable, public IPointerClickHandler {
 public:
  Event<> onClick;

  /// A click from code: raises onClick when interactable.
  void Click();
  void OnPointerClick(const PointerEventData& data) override;
};

/// A button that flips isOn on each click.
class Toggle : public Selectable, public IPointerClickHandler {
 public:
  /// Shown only while on (its component is enabled and disabled). Optional.
  Ref<Graphic> graphic;
  Event<bool> onValueChanged;

  bool isOn() const { return isOn_; }
  /// Raises onValueChanged when the state changes.
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);
  void OnPointerClick(const PointerEventData& data) override;

 protected:
  void OnEnable() override;
  /// Keeps the graphic in step with isOn (it may have been assigned after enabling).
  void LateUpdate() override;

 private:
  void UpdateGraphic();
  bool isOn_ = false;
};

/// A value picked along the slider's own rectangle: pressing or dragging puts the value under the
/// pointer (x for horizontal directions, y for vertical ones).
class Slider : public Selectable, public IDragHandler {
 public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
  Direction direction = Direction::LeftToRight;
  /// Stretched from the start to the value (anchors 0..t along the axis, full across). Optional.
  Ref<RectTransform> fillRect;
  /// Anchored at the value along the axis (full across). Optional.
  Ref<RectTransform> handleRect;
  /// Raised with the new value when it changes.
  Event<float> onValueChanged;

  float minValue() const { return min_; }
  float maxValue() const { return max_; }
  bool wholeNumbers() const { return whole_; }
  float value() const { return value_; }
  /// Where the value lies between min and max, 0..1 (0 when they are equal).
  float normalizedValue() const;
  /// The range may be given in either order; the value is clamped (and rounded, ties to even,
  /// with whole numbers) into it, raising onValueChanged when that changes it.
  void SetRange(float min, float max);
  void SetWholeNumbers(bool whole);
  /// Clamped (and rounded with whole numbers); raises onValueChanged when the value changes.
  void SetValue(float value);
  void SetValueWithoutNotify(float value);
  void SetNormalizedValue(float t);

  void OnPointerDown(const PointerEventData& data) override;
  void OnBeginDrag(const PointerEventData& data) override;
  void OnDrag(const PointerEventData& data) override;
  void OnEndDrag(const PointerEventData& data) override;
  bool UseDragThreshold() const override { return false; }

 protected:
  void OnEnable() override;

 private:
  bool Vertical() const { return direction == Direction::BottomToTop || direction == Direction::TopToBottom; }
  /// The value grows towards the left or the bottom.
  bool Reversed() const { return direction == Direction::RightToLeft || direction == Direction::TopToBottom; }
  float Constrain(float value) const;
  void Set(float value, bool notify);
  void SetFromPointer(Vec2 screenPoint);
  void UpdateVisuals();
  float min_ = 0;
  float max_ = 1;
  bool whole_ = false;
  float value_ = 0;
};

/// Moves its content rectangle inside a viewport by dragging. The renderer clips the content to
/// the viewport (ClipRect does the same for pointer hits). Normalised position: 0 = content's
/// left / bottom edge at the viewport's, 1 = its right / top edge at the viewport's.
class ScrollRect : public Component, public IDragHandler {
 public:
  enum class MovementType { Unrestricted, Clamped };
  /// The moved rectangle, normally a child of the viewport.
  Ref<RectTransform> content;
  /// The visible window; when unset the scroll view's own rectangle.
  Ref<RectTransform> viewport;
  bool horizontal = true;
  bool vertical = true;
  /// Clamped keeps the content covering the viewport (a smaller content stays inside it).
  MovementType movementType = MovementType::Clamped;
  /// Raised with normalizedPosition whenever the content moves.
  Event<Vec2> onValueChanged;

  /// The viewport in effect (viewport, else own rectangle); may be null.
  RectTransform* viewRect() const;
  /// Per axis; 0 on an axis where the content is not larger than the viewport.
  Vec2 normalizedPosition() const;
  void SetNormalizedPosition(Vec2 position);
  /// Moves the content by a screen-pixel offset on the enabled axes, then clamps.
  void ScrollBy(Vec2 screenPixels);
  bool dragging() const { return dragging_; }

  void OnBeginDrag(const PointerEventData& data) override;
  void OnDrag(const PointerEventData& data) override;
  void OnEndDrag(const PointerEventData& data) override;

 protected:
  /// Re-clamps the content (it may have been resized this frame).
  void LateUpdate() override;

 private:
  /// Screen-pixel offset that moves the content back inside its limits.
  Vec2 ClampOffset() const;
  void MoveContent(Vec2 screenPixels);
  /// Moves the content on the enabled axes and clamps it; notifies when it ends away from before.
  void MoveOnAxes(Vec2 before, Vec2 screenPixels);
  bool dragging_ = false;
  Vec2 dragStartPointer_{0};
  Vec2 dragStartContent_{0};  // content anchoredPosition when the drag began
};

}  // namespace engine::ui
