#pragma once
// The finish window's strip of achievements earned in the match just played: when the window first
// becomes active it completes what the counters allow (AchievementsManager::UpdateInfo) and shows
// the icons of at most three achievements that were completed by that, in the list's order. The
// window's object stays inactive until the match's last counter save, so the update sees them all.
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/ref.h"
#include "engine/template.h"

class FinishController : public engine::Component {
 public:
  /// At most this many icons are shown.
  static constexpr int kMaxIcons = 3;

  // configured (scene data)
  /// One icon: an Image on its root takes the achievement's sprite. Null: no icons.
  engine::TemplateRef NewAchievementPref;
  /// The icons' parent (null: the root).
  engine::Ref<engine::GameObject> AchievementPlace;

  /// The strip has been made (it is made once per finish window).
  bool done() const { return _done; }

 protected:
  /// The first time only: compare the completed achievements before and after an update.
  void OnEnable() override;

 private:
  bool _done = false;
};
