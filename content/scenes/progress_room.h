#pragma once
// The progression screens: the badge room "AchievesRoom" and the achievements window.
//
// "AchievesRoom" (entered from the tournament lobby): the title, then one scrolling column with the
// strip of collected badges (shown once there is one), the collected progress rows and the rows
// still open (badge, title, the goal in words, a bar and "value/target"); at the bottom "All badges"
// opens the panel of every badge in rows of three with its collected count, and the back button
// ("BackButton") closes that panel, or leaves the room: the screen is covered and the room's loader
// goes through "EmptyRoom" while the lobby takes the screen. On screens taller than 2:1 the column
// starts lower and the panel sits lower, clear of a notch.
//
// The achievements window ("AchievementsWindow"): "COLLECTED n/m" over a strip of every
// achievement (open ones faded), the achievements in progress with their bars, and the completed
// ones under the collected icons; a Close button. Built hidden on a canvas; show its root to open it.
#include <functional>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/ref.h"
#include "engine/template.h"
#include "engine/world.h"

namespace content {

/// Registers "AchievesRoom" (and the progression tables it reads, when missing).
void RegisterProgressRoom(engine::World& world);

/// The achievements window on canvas, hidden. Close closes it, then runs onClose.
engine::GameObject* AchievementsWindow(engine::GameObject& canvas, std::function<void()> onClose = {});

/// A badge icon: an Image with a ProgressBadge on a new interface root.
engine::TemplateRef BadgeMould();
/// An achievement icon: an Image of side size canvas units on a new interface root.
engine::TemplateRef AchievementIconMould(float size);

/// Keeps the cells of the GridLayoutGroup on its object square and as large as maxCell allows
/// while every shown child still fits on one row of the group's width.
class FitCellsToRow : public engine::Component {
 public:
  /// Largest cell side, own units.
  float maxCell = 120;

 protected:
  /// Before the layout groups' late step, so the row is placed with this frame's cells.
  void Update() override;
};

}  // namespace content
