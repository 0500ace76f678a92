/*
 * Carries one action from the boost machine to the shooter: Activate stores it in BoosterType, and
 * ActivateBooster turns it into a flag on the shooter. Start has to run before Activate, since it
 * hides the icons and disables the button. A press that takes effect ends in Deactivate, and that
 * disabled button is what prevents a second use, because BoosterType keeps its value.
 */
#include "boost_hud/booster.h"

#include "engine/game_object.h"
#include "match/game_controller.h"
#include "match/magistrate.h"
#include "shooting/shooting_player_controller.h"

using engine::ui::Image;

// Icon order differs from enum order: ClearWind has the value 1 but uses icon 2, so an action must
// not be cast to an index.
int Booster::VariantIndex(Action action) {
  switch (action) {
    case Action::ScoreBonus: return 0;
    case Action::MaxZoom: return 1;
    case Action::ClearWind: return 2;
    case Action::None: break;
  }
  return -1;
}

const char* Booster::Name(Action action) {
  switch (action) {
    case Action::ClearWind: return "ClearWind";
    case Action::MaxZoom: return "MaxZoom";
    case Action::ScoreBonus: return "ScoreBonus";
    case Action::None: break;
  }
  return "None";
}

void Booster::Awake() { _button = gameObject().GetComponent<engine::ui::Button>(); }

void Booster::Start() {
  for (const engine::Ref<Image>& variant : BoostVariants)
    if (Image* image = variant.get()) image->gameObject().SetActive(false);
  Deactivate();
}

void Booster::Activate(Action boostType) {
  if (engine::ui::Button* button = _button.get()) button->interactable = true;
  TargetBoost = nullptr;
  for (const engine::Ref<Image>& variant : BoostVariants)
    if (Image* image = variant.get()) image->gameObject().SetActive(false);
  BoosterType = boostType;
  // None gives -1; that, or a list too short for the index, leaves TargetBoost null and no icon
  // shown.
  const int index = VariantIndex(boostType);
  if (index >= 0 && static_cast<size_t>(index) < BoostVariants.size())
    TargetBoost = BoostVariants[static_cast<size_t>(index)];
  for (const engine::Ref<Image>& variant : BoostVariants)
    if (Image* image = variant.get()) image->color = engine::Color::White();
  if (Image* shown = TargetBoost.get()) shown->gameObject().SetActive(true);
}

void Booster::ActivateBooster() {
  const Magistrate* referee = Magistrate::Instance.get();
  if (!referee || referee->GameEnded() || !referee->GameStarted()) return;
  ShootingPlayerController* shooter = ShootingPlayerController::instance().get();
  // A return leaves the button loaded for a later press, for example while the same flag is still
  // set from another button; a break goes on to Deactivate and spends it.
  switch (BoosterType) {
    case Action::ScoreBonus:
      if (!shooter || shooter->useScoreBouns) return;
      shooter->useScoreBouns = true;
      break;
    case Action::MaxZoom:
      if (!shooter || shooter->useMaxZoom) return;
      shooter->useMaxZoom = true;
      break;
    case Action::ClearWind:
      if (!shooter || shooter->useClearWind) return;
      shooter->useClearWind = true;
      if (GameController* game = GameController::instance().get()) game->ClearWind();
      break;
    case Action::None: break;
  }
  Deactivate();
}

void Booster::Deactivate() {
  if (engine::ui::Button* button = _button.get()) button->interactable = false;
  // Only the tint changes, so the icon of a spent booster stays visible.
  for (const engine::Ref<Image>& variant : BoostVariants)
    if (Image* image = variant.get()) image->color = kDimmed;
}
