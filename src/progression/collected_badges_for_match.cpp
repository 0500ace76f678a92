/*
 * Shows which badges were gained between two checks of the same progression list. CreateBadges
 * makes one badge per element and runs the first check, which hides the ones already collected;
 * being still shown is then the mark of a badge not collected before. A later CheckBadges call
 * refreshes the elements from the live record and keeps only marked badges that are now collected.
 */
#include "progression/collected_badges_for_match.h"

#include "engine/ui/rect_transform.h"

void CollectedBadgesForMatch::Awake() { _progress = CustomData::Instance(); }

void CollectedBadgesForMatch::Start() { CreateBadges(); }

const std::vector<ProgressionElement>& CollectedBadgesForMatch::Progress() const {
  // The result is a reference, so the empty list must outlive the call; hence the static.
  static const std::vector<ProgressionElement> kNone;
  const CustomData* record = _progress.get();
  return record ? record->ProgressionElements() : kNone;
}

void CollectedBadgesForMatch::CreateBadges() {
  if (_mouldBadge) {
    for (const ProgressionElement& element : Progress()) {
      engine::GameObject* object = _mouldBadge->Instantiate(world(), &transform());
      ProgressBadge* badge = object->GetComponent<ProgressBadge>();
      if (!badge) badge = object->AddComponent<ProgressBadge>();
      badge->SetType(BadgeType::Finish);
      badge->SetElement(element);
      _badges.emplace_back(badge);
    }
  }
  CheckBadges();
}

void CollectedBadgesForMatch::CheckBadges() {
  const std::vector<ProgressionElement>& elements = Progress();
  for (size_t i = 0; i < _badges.size(); ++i) {
    ProgressBadge* badge = _badges[i].get();
    if (!badge) continue;
    // The badges copy their elements; the record's values have moved with every save since.
    if (i < elements.size()) badge->_element = elements[i];
    engine::GameObject& object = badge->gameObject();
    const bool collected = badge->Element().State();
    // The first pass only hides collected badges and leaves the others shown, as the later pass
    // relies on that difference.
    if (!_alreadyChecked) {
      if (collected) object.SetActive(false);
      continue;
    }
    if (collected && object.activeSelf()) {
      if (_group) object.transform().SetParent(&_group->transform(), false);
      object.transform().SetLocalScale(engine::Vec3(1));
      object.transform().SetLocalPosition(engine::Vec3(0));
      // On a rectangle the anchored position is zeroed too, so the badge sits at its anchor in the
      // new parent.
      if (auto* rect = object.GetComponent<engine::ui::RectTransform>()) rect->anchoredPosition = engine::Vec2(0);
    } else {
      object.SetActive(false);
    }
  }
  _alreadyChecked = true;
}
