#pragma once
// A booster button of the match screen. The boost machine loads it with the action its reel landed
// on; the player may press it once per match, and the action then applies to one shot (the game
// controller clears the shooter's booster flags after every shot).
#include <vector>

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/ui/graphics.h"
#include "engine/ui/widgets.h"

class Booster : public engine::Component {
 public:
  enum class Action { None = 0, ClearWind = 1, MaxZoom = 2, ScoreBonus = 3 };

  /// Tint of every variant while the button is disabled.
  static constexpr engine::Color kDimmed{1, 1, 1, 0.25f};

  // configured (scene data)
  /// Icon variants: index 0 for ScoreBonus, 1 for MaxZoom, 2 for ClearWind.
  std::vector<engine::Ref<engine::ui::Image>> BoostVariants;

  // state
  Action BoosterType = Action::None;
  /// The variant shown; null while the button holds None (or nothing).
  engine::Ref<engine::ui::Image> TargetBoost;

  /// Loads an action: enables the button and shows that action's variant (none for None).
  void Activate(Action boostType);
  /// The button's click: uses the loaded action, unless the match has not started or has ended,
  /// or that action's flag is already on for this shot.
  void ActivateBooster();
  /// Disables the button and dims every variant.
  void Deactivate();

  /// The variant index of an action (-1 for None).
  static int VariantIndex(Action action);
  /// "None", "ClearWind", "MaxZoom", "ScoreBonus".
  static const char* Name(Action action);

 protected:
  /// Fetches the button on the same object.
  void Awake() override;
  /// Hides every variant and deactivates: dim and inert until the machine closes.
  void Start() override;

 private:
  engine::Ref<engine::ui::Button> _button;
};
