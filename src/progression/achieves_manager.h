#pragma once
// The badge screen ("AchievesRoom"): progress rows split into collected and not collected, a strip
// of collected badges, and a panel of every badge in rows of _sizeX. Built once per visit from the
// progression record's values when the screen starts; at creation it asks the tournament service
// for fresh values (they update the record and the saved values when they arrive).
//
// The back button runs one action, OnBack: while the screen is enabled it returns to the tournament
// service (BackToZobrix); while the badge panel is open (ShowPanel) it closes the panel instead
// (BackToMain).
#include <vector>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/game_object.h"
#include "engine/ref.h"
#include "engine/template.h"
#include "engine/ui/graphics.h"
#include "engine/ui/widgets.h"
#include "progression/progress_badge.h"
#include "progression/progression_element.h"

namespace Progression {

class AchievesManager : public engine::Component {
 public:
  // configured (scene data)
  /// Containers of the progress rows; _completed is shown (with _badgesMain) by its first row.
  engine::Ref<engine::GameObject> _notCompleted, _completed;
  /// Progress row template: a ProgressState on its root.
  engine::TemplateRef _mouldState;
  /// Badge icon template: an Image and a ProgressBadge on its root.
  engine::TemplateRef _mouldBadge;
  /// One row of the badge panel; it must hold no canvas group itself (the row capacity counts them).
  engine::TemplateRef _group;
  /// The back button; its only listener is OnBack while the screen is enabled.
  engine::Ref<engine::ui::Button> _buttonBack;
  /// Covers the screen once it is left: enabled (component and object) by BackToZobrix.
  engine::Ref<engine::ui::Image> Hide;
  /// The badge panel (shown by ShowPanel; closed through its myPanelTween) and the main strip.
  engine::Ref<engine::GameObject> _badgesPanel, _badgesMain;
  /// Where panel rows and main badges are put.
  engine::Ref<engine::GameObject> _badgesPanelTransform, _badgesMainTransform;
  /// Badges per panel row; 0 or less makes no rows (every panel badge stays at the root).
  int _sizeX = 5;

  // state
  /// The action behind the back button.
  engine::Event<> OnBack;
  /// The panel rows made at start, in order.
  std::vector<engine::Ref<engine::GameObject>> _groups;

  /// A badge from _mouldBadge at the root, with the type and the element set (Set applied).
  /// Null without a template.
  ProgressBadge* CreateBadge(BadgeType type, const ProgressionElement& element);
  /// Re-parents child under parent (null: the root) keeping its local values, and sets its local
  /// scale to 1.
  static void SetParent(engine::GameObject& child, engine::GameObject* parent);
  /// Shows the badge panel; the back button now closes it.
  void ShowPanel();
  /// Runs the panel's close action (hides it at once when it has no myPanelTween); the back button
  /// returns to the service again.
  void BackToMain();
  /// Enables Hide, then hands the screen back to the tournament service (nothing without a client).
  void BackToZobrix();

 protected:
  /// Asks the service for the progression values of every element.
  void Awake() override;
  /// OnBack += BackToZobrix; the button listens to OnBack.
  void OnEnable() override;
  /// Builds the screen from the record's elements (an empty screen without a record).
  void Start() override;
  /// Clears OnBack and every listener of the button.
  void OnDisable() override;

 private:
  /// OnBack := action, and the button's only listener is OnBack.
  void Rebind(void (AchievesManager::*action)());
  void ListenOnButton();
  /// The first panel row with room for one more badge, or null.
  engine::GameObject* RowWithRoom() const;
};

}  // namespace Progression
