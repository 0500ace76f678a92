/*
 * Listens to the game controller's status and switches the template's windows to match. Start
 * subscribes, a loss swaps windows at once, and a completed level does so through a timed
 * sequence.
 */
#include "boost_hud/ui_gaming_ui_manager.h"

#include "engine/log.h"
#include "match/game_controller.h"

namespace {
void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
  if (engine::GameObject* live = object.get()) live->SetActive(shown);
}
}  // namespace

void UI_GamingUIManager::Start() {
  GameController* game = GameController::instance().get();
  if (!game) {
    gameObject().SetActive(false);
    engine::Log::Error("GameController does not exist!");
    return;
  }
  statusListener_ = game->onGameStatusChange.Subscribe([this](GameController::GameStatus status) {
    if (status == GameController::GameStatus::LevelLose) {
      Show(gameUI, false);
      Show(loseUI, true);
    } else if (status == GameController::GameStatus::LevelComplete) {
      // A sequence, because the swap is spread over time: the complete window appears 1 s after
      // the status change.
      StartSequence(ShowComplete());
    }
  });
}

// The callback captures this object, so it must not outlive it. A zero listener means Start never
// subscribed.
void UI_GamingUIManager::OnDestroy() {
  if (GameController* game = GameController::instance().get(); game && statusListener_)
    game->onGameStatusChange.Unsubscribe(statusListener_);
}

engine::Sequence UI_GamingUIManager::ShowComplete() {
  co_await engine::WaitSeconds(kHideDelay);
  Show(gameUI, false);
  co_await engine::WaitSeconds(kShowDelay);
  Show(completeUI, true);
}
