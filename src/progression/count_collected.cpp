/*
 * Gathers the badges once at creation and, each time the object is enabled, counts those whose
 * element is collected now and rewrites the text.
 */
#include "progression/count_collected.h"

void CountCollected::Awake() {
  _text = gameObject().GetComponent<engine::ui::Text>();
  if (_content)
    for (ProgressBadge* badge : _content->GetComponentsInChildren<ProgressBadge>()) _progressBadges.emplace_back(badge);
}

void CountCollected::OnEnable() {
  if (!_text) return;
  int collected = 0;
  for (const engine::Ref<ProgressBadge>& badge : _progressBadges)
    if (badge && badge->Element().State()) ++collected;
  _text->text = _title + std::to_string(collected) + "/" + std::to_string(_progressBadges.size());
}
