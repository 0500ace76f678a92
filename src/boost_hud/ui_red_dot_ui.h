#pragma once
// The aiming overlay (the referee's RedDotCanvas): shown while the local player aims, it shows how
// much aiming time is left (a bar), the points multiplier that time earns and the ring value the
// current aim would score.
#include <cstdint>
#include <string>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/ref.h"
#include "engine/ui/graphics.h"
#include "engine/ui/rect_transform.h"

class ShootingPlayerController;
enum class PlayerGamingStatus;

class UI_RedDotUI : public engine::Component {
 public:
  // configured (scene data)
  /// Shown only while the local player aims.
  engine::Ref<engine::GameObject> ui;
  /// The aim-time bar (a filled image): fill = the shooter's aim value.
  engine::Ref<engine::ui::Image> slider;
  /// "10Point", or "" off the target.
  engine::Ref<engine::ui::Text> targetNameText;
  /// "x1.4" .. "x1.0".
  engine::Ref<engine::ui::Text> BonusText;
  /// Found among the parents at start when not set, else the scene's shooter.
  engine::Ref<ShootingPlayerController> playerController;
  /// Bar colours: while the two best multipliers hold (aim value >= 0.5), then down to 0.25, then
  /// as the shot is about to fire itself.
  engine::Color fullColor{0.30f, 0.76f, 0.42f, 1};
  engine::Color halfColor{0.97f, 0.56f, 0.16f, 1};
  engine::Color lowColor{0.86f, 0.24f, 0.22f, 1};

  /// The multiplier label of an aim value (the factors the game controller applies).
  static std::string BonusLabel(float aimValue);

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void OnPlayerGamingStatusChange(PlayerGamingStatus status);
  void OnPlayerReset();

  engine::Ref<engine::ui::RectTransform> m_rect;
  uint64_t statusListener_ = 0;
  uint64_t resetListener_ = 0;
};
