#pragma once
// A text showing one value of the game controller's match, every frame (or once).
#include <string>

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/ui/graphics.h"

class UI_ShowGameInfo : public engine::Component {
 public:
  enum class InfoType {
    Bullet = 0,  // shots left
    Score = 1,
    BestScore = 2,
    RoundLeft = 3,
    TimeLeft = 4,       // whole seconds
    TimeFloatLeft = 5,  // "0.00"
    RewardCoin = 6,     // "X" + value
    KillInfo = 7,
    RewardExp = 8,  // "X" + value
  };

  // configured (scene data)
  InfoType infoType = InfoType::Score;
  /// Write the value on the first frame only.
  bool once = false;
  /// The text written; this object's own text when not set.
  engine::Ref<engine::ui::Text> text;

  /// The value as shown, "" without a game controller or record.
  static std::string Value(InfoType type);

 protected:
  void Start() override;
  void Update() override;

 private:
  bool written_ = false;
};
