#pragma once
// The main menu: menu music, Play (the tutorial until it has been completed once, then the
// tournament lobby), Tutorial, and the difficulty choice of the template.
#include <memory>

#include "engine/audio.h"
#include "engine/component.h"
#include "engine/ref.h"
#include "engine/ui/canvas.h"

namespace engine {
class World;
}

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
  /// Once, on the first frame a main menu is up after this call (any scene load before it included),
  /// presses Play for the player when the tutorial is completed: a run that restarts after a replay
  /// watched from the lobby comes back at the lobby. Leaves an object behind that survives loads
  /// until then.
  static void ReturnToLobbyWhenShown(engine::World& world);

 protected:
  /// Music volume 50; MenuMusic as music unless the music channel already has it.
  void Start() override;
};
