#pragma once
// The shooting template's level-complete window: the record's star rating, a score line (the kill
// count in a Kill level), a completion sound, and buttons to the next level and to play again.
#include <memory>
#include <vector>

#include "engine/audio.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/ref.h"
#include "engine/ui/graphics.h"

class UI_LevelCompleteUI : public engine::Component {
 public:
  /// The scene the first button loads.
  static constexpr const char* kLevelScene = "Level";

  // configured (scene data)
  /// Shown from the first: as many as the record's starLevel.
  std::vector<engine::Ref<engine::GameObject>> stars;
  /// The score, or the kill count in a Kill level.
  engine::Ref<engine::ui::Text> scoreText;
  /// Played on the player channel when the window opens.
  std::shared_ptr<engine::AudioClip> completeSound;

  /// The first button: loads the scene "Level".
  void OnNextLevel();
  /// The second button: loads the current level's scene again.
  void OnRetry();

 protected:
  void OnEnable() override;
};
