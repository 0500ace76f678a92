/*
 * Drives the aiming overlay in two ways: the shooter's status and reset events switch it on and
 * off, while Update polls the shooter for the bar, the bonus label and the target text. Start
 * settles which shooter is used and subscribes to it, and OnDestroy removes those subscriptions.
 * When a referee exists, polling is limited to a match that has started and not ended.
 */
#include "boost_hud/ui_red_dot_ui.h"

#include "match/game_controller.h"
#include "match/game_level.h"
#include "match/magistrate.h"
#include "shooting/fire_data.h"
#include "shooting/shooting_player_controller.h"
#include "shooting/shooting_target.h"

using engine::GameObject;

// Tests run from the highest threshold down, so a boundary belongs to the better label: 0.5 gives
// x1.3 and 0.49 gives x1.2. The labels are plain text, so a changed factor or threshold in
// GameController::ShotPoints must be repeated here.
std::string UI_RedDotUI::BonusLabel(float v) {
  if (v >= 0.75f) return "x1.4";
  if (v >= 0.5f) return "x1.3";
  if (v >= 0.25f) return "x1.2";
  if (v > 0) return "x1.1";
  return "x1.0";
}

void UI_RedDotUI::Start() {
  m_rect = gameObject().GetComponent<engine::ui::RectTransform>();
  if (!playerController) playerController = gameObject().GetComponentInParent<ShootingPlayerController>(true);
  if (!playerController) playerController = ShootingPlayerController::instance();
  if (ShootingPlayerController* shooter = playerController.get()) {
    // The callback captures this, so its id is kept for OnDestroy; a callback left subscribed
    // would run on a destroyed overlay.
    statusListener_ =
        shooter->onPlayerGamingStatusChange.Subscribe([this](PlayerGamingStatus s) { OnPlayerGamingStatusChange(s); });
    resetListener_ = shooter->onResetPlayer.Subscribe([this] { OnPlayerReset(); });
  }
  if (GameObject* u = ui.get()) u->SetActive(false);
}

void UI_RedDotUI::OnDestroy() {
  if (ShootingPlayerController* shooter = playerController.get()) {
    // An id of 0 means Start made no subscription, so there is nothing to remove.
    if (statusListener_) shooter->onPlayerGamingStatusChange.Unsubscribe(statusListener_);
    if (resetListener_) shooter->onResetPlayer.Unsubscribe(resetListener_);
  }
}

void UI_RedDotUI::OnPlayerGamingStatusChange(PlayerGamingStatus status) {
  GameObject* u = ui.get();
  if (!u) return;
  if (status == PlayerGamingStatus::Aim) {
    // A computer-controlled shooter's aim is not the player's: leave the overlay as it is.
    if (const ShootingPlayerController* shooter = playerController.get(); shooter && !shooter->isAIControl())
      u->SetActive(true);
  } else {
    // Leaving Aim hides the overlay for computer-controlled shooters too; the control check
    // applies to showing it.
    u->SetActive(false);
  }
}

void UI_RedDotUI::OnPlayerReset() {
  if (GameObject* u = ui.get()) u->SetActive(false);
}

void UI_RedDotUI::Update() {
  const Magistrate* referee = Magistrate::Instance.get();
  if (referee && (referee->GameEnded() || !referee->GameStarted())) return;
  const ShootingPlayerController* shooter = playerController.get();
  if (!shooter) return;
  if (engine::ui::Image* bar = slider.get(); bar && bar->gameObject().activeInHierarchy()) {
    const float v = shooter->getAimValue();
    bar->SetFillAmount(v);
    // The five labels share three colours: 0.8 and 0.6 use fullColor, 0.3 uses halfColor and 0.1
    // uses lowColor.
    bar->color = v >= 0.5f ? fullColor : v >= 0.25f ? halfColor : lowColor;
    if (engine::ui::Text* bonus = BonusText.get()) bonus->text = BonusLabel(v);
  }
  engine::ui::Text* ring = targetNameText.get();
  if (!ring) return;
  const GameController* game = GameController::instance().get();
  // This runs before the fire data is looked at, so a ring value left from the last aim is cleared
  // once aiming stops.
  if (shooter->gamingStatus() != PlayerGamingStatus::Aim || !game) {
    ring->text = "";
    return;
  }
  const GameLevel* level = game->gameLevel.get();
  const ShootingGameGoalType goal = level ? level->goalType() : ShootingGameGoalType::Score;
  const FireDataPtr& data = shooter->fireData();
  if (!data) return;  // no current solution: the text stays
  if (goal == ShootingGameGoalType::Score) {
    ring->text = data->ring < 1 ? "" : std::to_string(data->ring) + "Point";
    if (level && level->gameMode() == ShootingGameMode::Battle) ring->text = "";
  } else if (goal == ShootingGameGoalType::Kill) {
    // A kill goal shows the object name of the first target in the list. front() is undefined on
    // an empty list, hence the test before it.
    const ShootingTarget* first = data->targets.empty() ? nullptr : data->targets.front().get();
    ring->text = first ? first->gameObject().name() : "";
  }
}
