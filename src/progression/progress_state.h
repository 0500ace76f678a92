#pragma once
// A progress row of the badge screen: the element's title, its "value/target" text, its badge, a
// bar filled to value / target, and a pad that changes to the collected sprite once collected.
#include <memory>

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/ui/graphics.h"
#include "progression/progression_element.h"

class ProgressState : public engine::Component {
 public:
  // configured (the row template); each may be left empty
  /// Title and "value/target" texts.
  engine::Ref<engine::ui::Text> _title, _target;
  /// The element's picture.
  engine::Ref<engine::ui::Image> _badge;
  /// A filled image: value / target (clamped to 0..1 by the image; 0 for a target of 0).
  engine::Ref<engine::ui::Image> _fill;
  /// The image behind the row.
  engine::Ref<engine::ui::Image> _pad;
  /// The pad's sprite once the element is collected.
  std::shared_ptr<const engine::ui::Sprite> _collectedSprite;
  /// The element drawn (a copy).
  ProgressionElement _element;

  const ProgressionElement& Element() const { return _element; }
  /// Takes the element and applies Set().
  void SetElement(const ProgressionElement& element);

  /// Names the object after the element and fills every part from it; SetCompleted when collected.
  void Set();
  /// The pad shows the collected sprite at its native size.
  void SetCompleted();
};
