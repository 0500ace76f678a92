#pragma once
// The finish display's strip of badges collected during the match. At start it makes a finish
// badge for every progression element and hides those already collected; a second check, run by
// the match scene after the match's last counter save, moves the badges collected since into
// _group and hides the rest.
//
// The component's object must be active from the start of the match: the first check has to see
// the values from before the match.
#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/ref.h"
#include "engine/template.h"
#include "progression/progress_badge.h"
#include "progression/progression_element.h"
#include "tournament/custom_data.h"

class CollectedBadgesForMatch : public engine::Component {
 public:
  // configured (scene data)
  /// Badge icon template: an Image and a ProgressBadge on its root. Null: no badges.
  engine::TemplateRef _mouldBadge;
  /// Receives the badges collected during the match (null: they stay where they are, shown).
  engine::Ref<engine::GameObject> _group;

  // state
  /// The made badges, one per element in list order.
  std::vector<engine::Ref<ProgressBadge>> _badges;
  /// The first check has run.
  bool _alreadyChecked = false;

  /// The progression record's element list, followed live (empty without a record).
  const std::vector<ProgressionElement>& Progress() const;

  /// A finish badge per element under this object, then CheckBadges(). Run at start.
  void CreateBadges();
  /// First run: hides the badges already collected. Later runs: a collected badge still shown
  /// moves into _group (local scale 1, local position 0); every other badge is hidden.
  void CheckBadges();

 protected:
  /// Takes the progression record whose list it follows.
  void Awake() override;
  void Start() override;

 private:
  /// The record whose element list is _progress; the list is read only while the record lives.
  engine::Ref<CustomData> _progress;
};
