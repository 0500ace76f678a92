#pragma once
// The match display: clock and score at the top corners, the status line under them (above the
// aiming overlay while the sight is up, off the scope's view), shot icons and the wind gauge in
// the top corners below, the aiming overlay at the bottom (aim-time bar,
// multiplier, ring under the sight), a pause button, the settings, exit and finish windows and the
// cover shown while leaving. Everything stays at the edges: the centre of the screen belongs to
// the sight. Texts over the 3D scene sit on backing plates.
//
// The referee's display fields are wired to the widgets built here; texts the game rewrites while
// the match runs translate themselves (LiveTranslation).
#include <memory>
#include <string>
#include <vector>

#include "audio/localization.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/ref.h"
#include "engine/ui/graphics.h"
#include "engine/world.h"

class Magistrate;
class ShootingPlayerController;
enum class PlayerGamingStatus;

namespace content {

/// Keeps a text widget the game rewrites in the player's language: whenever its text differs from
/// what this component last wrote, the whole text is translated, or its known prefix ("Wind: ")
/// or suffix ("Point" after a number) is. Steps after every per-frame step (LateUpdate).
class LiveTranslation : public engine::Component {
 public:
  /// The language texts are shown in; set from the sound manager (the stored "Language" without one).
  LanguageInfo language() const { return language_; }

 protected:
  void Start() override;
  void LateUpdate() override;

 private:
  std::shared_ptr<const std::vector<LocalizeInfo>> table_;
  engine::Ref<engine::ui::Text> text_;
  std::string written_;
  LanguageInfo language_ = LanguageInfo::EN;
};

/// The aiming overlay (the referee's RedDotCanvas): shown while the player aims, it shows how much
/// aiming time is left (a bar), the points multiplier that time earns and the ring under the sight.
class UI_RedDotUI : public engine::Component {
 public:
  /// Shown only while the local player aims.
  engine::Ref<engine::GameObject> ui;
  /// The aim-time bar (a filled image).
  engine::Ref<engine::ui::Image> slider;
  /// "10Point", or "" off the target.
  engine::Ref<engine::ui::Text> targetNameText;
  /// "x1.4" .. "x1.0".
  engine::Ref<engine::ui::Text> BonusText;
  /// Found among the parents at start, else the scene's shooter.
  engine::Ref<ShootingPlayerController> playerController;

  /// The multiplier label of an aim value (the factors the game controller applies).
  static std::string BonusLabel(float aimValue);

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void OnStatus(PlayerGamingStatus status);
  uint64_t statusListener_ = 0;
  uint64_t resetListener_ = 0;
};

/// Handles to the display for tests and tools.
struct MatchHud {
  engine::Ref<engine::GameObject> canvas;
  engine::Ref<engine::GameObject> settingsButton;
  engine::Ref<engine::GameObject> submitButton;
  engine::Ref<engine::GameObject> hint;
};

/// Builds the display under a new canvas and wires the referee's display and window fields.
MatchHud BuildMatchHud(engine::World& world, Magistrate& referee);

}  // namespace content
