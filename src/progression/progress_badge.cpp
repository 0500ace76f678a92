#include "progression/progress_badge.h"

#include "engine/game_object.h"

void ProgressBadge::Awake() {
  if (!_badge) _badge = gameObject().GetComponent<engine::ui::Image>();
}

void ProgressBadge::SetElement(const ProgressionElement& element) {
  _element = element;
  Set();
}

void ProgressBadge::Set() {
  // A badge made inside a scene build is set before its creation hook has run.
  if (!_badge) _badge = gameObject().GetComponent<engine::ui::Image>();
  gameObject().SetName(_element.Name());
  if (engine::ui::Image* image = _badge.get()) {
    image->sprite = _element.Badge();
    image->SetNativeSize();
  }
  // Once only: the panel's row capacity counts canvas groups, so a badge set twice must not hold two.
  if (_type == BadgeType::Panel && !_canvasGroup) {
    auto* group = gameObject().AddComponent<engine::ui::CanvasGroup>();
    group->blocksRaycasts = false;
    group->interactable = false;
    _canvasGroup = group;
  }
  if (_element.State()) return;
  switch (_type) {
    case BadgeType::Finish: break;
    case BadgeType::Panel:
      if (_canvasGroup) _canvasGroup->SetAlpha(kOpenPanelAlpha);
      break;
    case BadgeType::Main:
    case BadgeType::None: gameObject().SetActive(false); break;
  }
}
