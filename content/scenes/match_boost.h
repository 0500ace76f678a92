#pragma once
// The boost machine that opens every match, and the booster buttons along the bottom of the match
// screen.
//
// The machine is a window over the dimmed scene: a title, three reels side by side (each a masked
// viewport over a strip of four symbols), a pay line across them, a fill bar and the Spin button,
// which reads "Stop" while the reels turn. Once the machine has hidden its own object (it closes by
// itself, BoostMachine::ExitBoostMachine), the window pops out.
//
// Object layout the reels' settle test depends on: the BoostMachine component sits on an invisible
// object "BoostMachine" centred on the reels' row (not an ancestor of the reels: a settling reel
// re-parents it under its symbol), with the pay line marker (Line) as its invisible child, so a
// symbol settles when its anchored y in its strip lies in (-20, 5), under the drawn pay line.
//
// The booster row ("Booster0".."Booster2") takes presses only while the match runs and the shooter
// waits for a touch: a booster pressed mid-shot would be cleared with the shot's flags unused.
#include <vector>

#include "boost_hud/booster.h"
#include "engine/game_object.h"
#include "engine/ref.h"
#include "engine/world.h"

class Magistrate;

namespace content {

/// The strip order of each reel (index 0..3; the draw picks 0..2). Index 1 is MaxZoom on every
/// reel, as the "Max_Target" counter counts a draw of index 1.
inline constexpr Booster::Action kReelStrips[3][4] = {
    {Booster::Action::ScoreBonus, Booster::Action::MaxZoom, Booster::Action::ClearWind, Booster::Action::None},
    {Booster::Action::ClearWind, Booster::Action::MaxZoom, Booster::Action::None, Booster::Action::ScoreBonus},
    {Booster::Action::None, Booster::Action::MaxZoom, Booster::Action::ScoreBonus, Booster::Action::ClearWind},
};

/// Handles to what BuildBoostMachine made.
struct BoostMachineHud {
  /// "BoostMachine": holds the BoostMachine component; invisible. Hidden once the machine closes.
  engine::Ref<engine::GameObject> machine;
  /// "BoostWindow": the machine's visible window (backdrop and panel); hides after popping out.
  engine::Ref<engine::GameObject> window;
  /// "SpinButton": the Button that calls BoostMachine::Spin.
  engine::Ref<engine::GameObject> spinButton;
  /// "Booster0".."Booster2": each holds a Button and a Booster; button k gets reel k's action.
  std::vector<engine::Ref<engine::GameObject>> boosters;
  /// "BoosterRow": the row's object, with the CanvasGroup that locks it outside the shooter's wait.
  engine::Ref<engine::GameObject> boosterRow;
};

/// Builds the booster row and, over it, the machine's window on the match canvas (call after the
/// rest of the match display, so the window draws on top). The machine starts its reels by
/// itself shortly after the scene opens and starts the referee's match when it closes.
BoostMachineHud BuildBoostMachine(engine::World& world, engine::GameObject& canvas, Magistrate& referee);

}  // namespace content
