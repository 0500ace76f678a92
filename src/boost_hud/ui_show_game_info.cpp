/*
 * Shows one number from the match record in a text component. Update asks the static Value for a
 * fresh string and writes it each frame, or stops after the first write when once is set. Value
 * keeps no state of its own.
 */
#include "boost_hud/ui_show_game_info.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/math.h"
#include "match/game_controller.h"

std::string UI_ShowGameInfo::Value(InfoType type) {
  const GameController* game = GameController::instance().get();
  const GamingData* data = game ? game->gamingData() : nullptr;
  if (!data) return "";
  const GameLevel* level = data->gameLevel.get();
  switch (type) {
    // Shots left stop at zero: a limit of 5 with 6 fired shows 0, not -1. Without a level the
    // answer is also 0.
    case InfoType::Bullet: return std::to_string(level ? std::max(level->bulletLimit() - data->fireCount, 0) : 0);
    case InfoType::Score: return std::to_string(data->gameScore);
    case InfoType::BestScore: return std::to_string(level ? level->bestScore() : 0);
    case InfoType::RoundLeft: return std::to_string(data->roundLeft());
    case InfoType::TimeLeft: return std::to_string(data->gameTimeLeft());
    case InfoType::TimeFloatLeft: return engine::math::Format2(data->gameTimeFloatLeft());
    case InfoType::RewardCoin: return "X" + std::to_string(data->rewardCoin());
    case InfoType::KillInfo: return std::to_string(data->curKillCout());
    case InfoType::RewardExp: return "X" + std::to_string(data->rewardExp());
  }
  return "";
}

void UI_ShowGameInfo::Start() {
  if (!text) text = gameObject().GetComponent<engine::ui::Text>();
}

void UI_ShowGameInfo::Update() {
  // The flag is set after a real write, so a text that is still missing does not use up the single
  // write.
  if (once && written_) return;
  engine::ui::Text* live = text.get();
  if (!live) return;
  live->text = Value(infoType);
  written_ = true;
}
