/*
 * Copies the match record into the window once, when it is enabled, and then plays the completion
 * sound. Nothing is refreshed afterwards, so the score and star rating must be settled before the
 * window opens.
 */
#include "boost_hud/ui_level_complete_ui.h"

#include <algorithm>
#include <string>

#include "app/load_manager.h"
#include "audio/sound_manager.h"
#include "engine/world.h"
#include "match/game_controller.h"

void UI_LevelCompleteUI::OnEnable() {
  const GameController* game = GameController::instance().get();
  const GamingData* data = game ? game->gamingData() : nullptr;
  // The clamp keeps the rating inside the star list: with three stars, 5 becomes 3 and -1 becomes
  // 0. A rating of 2 lights indexes 0 and 1.
  const int starLevel = data ? std::clamp(data->starLevel, 0, static_cast<int>(stars.size())) : 0;
  for (size_t i = 0; i < stars.size(); ++i)
    if (engine::GameObject* star = stars[i].get()) star->SetActive(static_cast<int>(i) < starLevel);
  if (engine::ui::Text* text = scoreText.get()) {
    const GameLevel* level = data ? data->gameLevel.get() : nullptr;
    const bool kill = level && level->goalType() == ShootingGameGoalType::Kill;
    text->text = !data ? "0" : std::to_string(kill ? data->curKillCout() : data->gameScore);
  }
  SoundManager::PlayPlayerSound(completeSound);
}

void UI_LevelCompleteUI::OnNextLevel() { LoadManager::LoadScene(kLevelScene, false); }

void UI_LevelCompleteUI::OnRetry() { LoadManager::LoadScene(world().activeScene(), false); }
