#pragma once
// The shooting template's window switcher: on a lost level it swaps the game window for the lose
// window; on a completed one it hides the game window after 0.4 s and shows the complete window
// 0.6 s later. The match's own end is the referee's finish window; this serves template scenes.
#include "engine/component.h"
#include "engine/event.h"
#include "engine/game_object.h"
#include "engine/ref.h"
#include "engine/sequence.h"

class UI_GamingUIManager : public engine::Component {
 public:
  static constexpr double kHideDelay = 0.4, kShowDelay = 0.6;

  // configured (scene data)
  /// The template's game window (UI_GameUI).
  engine::Ref<engine::GameObject> gameUI;
  /// The lose window (UI_LevelLoseUI).
  engine::Ref<engine::GameObject> loseUI;
  /// The complete window (UI_LevelCompleteUI).
  engine::Ref<engine::GameObject> completeUI;

 protected:
  /// Without a game controller: hides itself and logs "GameController does not exist!".
  void Start() override;
  void OnDestroy() override;

 private:
  engine::Sequence ShowComplete();
  engine::ListenerId statusListener_ = 0;
};
