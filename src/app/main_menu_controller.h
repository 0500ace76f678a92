#pragma once
// The main menu: menu music, Play (the tutorial until it has been completed once, then the
// tournament lobby), Tutorial, and the difficulty choice of the template.
#include <memory>

#include "engine/audio.h"
#include "engine/component.h"
#include "engine/ref.h"
#include "engine/ui/canvas.h"

class MainMenuController : public engine::Component {
 public:
  // configured (scene data)
  std::shared_ptr<engine::AudioClip> MenuMusic;
  /// The menu's input raycaster: switched off, and its object hidden, when the lobby takes over.
  engine::Ref<engine::ui::GraphicRaycaster> UIGraphicRaycaster;

  /// Play: the tutorial while "TutorialCompleted" is not 1; otherwise hands the screen to the
  /// tournament client with a new ZobrixController as the receiver (nothing happens without a client).
  void StartGame();
  /// Shows the tutorial.
  void StartTutorial();
  /// Saves "Difficulty" (nothing reads it).
  void SetGameDifficulty(int difficulty);

 protected:
  /// Music volume 50; MenuMusic as music unless the music channel already has it.
  void Start() override;
};
