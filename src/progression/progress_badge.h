#pragma once
// A badge icon: one progression element's picture, drawn according to where it is shown. A
// collected badge is always fully visible; an uncollected one stays visible on the finish strip,
// is faded on the badge panel, and is hidden elsewhere.
#include "engine/component.h"
#include "engine/ref.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphics.h"
#include "progression/progression_element.h"

/// Where a badge icon is shown.
enum class BadgeType { None = 0, Main = 1, Panel = 2, Finish = 3 };

class ProgressBadge : public engine::Component {
 public:
  /// Alpha of an uncollected badge on the panel.
  static constexpr float kOpenPanelAlpha = 0.5f;

  /// Where it is shown; set before the element.
  BadgeType _type = BadgeType::None;
  /// The icon's own image (taken at creation, or at the first Set when creation has not run yet).
  engine::Ref<engine::ui::Image> _badge;
  /// Added by Set for panel badges: lets the pointer through, not interactable.
  engine::Ref<engine::ui::CanvasGroup> _canvasGroup;
  /// The element drawn (a copy; owners that follow a live list refresh it).
  ProgressionElement _element;

  BadgeType Type() const { return _type; }
  void SetType(BadgeType type) { _type = type; }
  const ProgressionElement& Element() const { return _element; }
  /// Takes the element and applies Set().
  void SetElement(const ProgressionElement& element);

  /// Names the object after the element, shows its picture at native size, adds the panel's canvas
  /// group (once), then draws the uncollected state for the type (see the file comment).
  void Set();

 protected:
  void Awake() override;
};
