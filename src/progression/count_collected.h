#pragma once
// The badge panel's counter: "COLLECTED " + collected + "/" + shown badges. The badges are the ones
// shown under _content when the counter is created, so its object should first become active after
// the badges exist (on the badge panel, which opens after the screen is built).
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/ref.h"
#include "engine/ui/graphics.h"
#include "progression/progress_badge.h"

class CountCollected : public engine::Component {
 public:
  // configured (scene data)
  /// Text before the counts.
  std::string _title = "COLLECTED ";
  /// Holds the badges counted (null: none).
  engine::Ref<engine::GameObject> _content;

  // taken at creation
  /// Its own text widget.
  engine::Ref<engine::ui::Text> _text;
  /// The badges shown under _content at creation, in hierarchy order.
  std::vector<engine::Ref<ProgressBadge>> _progressBadges;

 protected:
  void Awake() override;
  /// text := _title + collected + "/" + _progressBadges.size(); a destroyed badge counts as not
  /// collected.
  void OnEnable() override;
};
