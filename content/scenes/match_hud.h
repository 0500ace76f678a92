#pragma once
// The match display: clock and score at the top corners, the status line under them (above the
// aiming overlay while the sight is up, off the scope's view), shot icons and the wind gauge in
// the top corners below, the aiming overlay near the bottom, above the booster row (aim-time bar,
// multiplier, ring under the sight), a pause button, the settings window (with the way to the
// achievements window), the exit window, the finish window (shot lines, the counting total, the
// achievements completed and the badges collected in the match, Submit) and the cover shown while
// leaving. The scene's achievements manager is made here too. Everything stays at the edges: the
// centre of the screen belongs to the sight. Texts over the 3D scene sit on backing plates. The booster row and the boost machine
// are built on the same canvas by BuildBoostMachine (match_boost.h).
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

/// The bottom band of the match screen, canvas units up from the bottom edge: the booster row
/// lowest (kept clear of the outer 48 units), the aiming overlay above it (and the waiting hint in
/// the overlay's place, never shown at the same time as the overlay's aiming part).
inline constexpr float kBoosterRowBottom = 60, kBoosterRowHeight = 196;
inline constexpr float kAimOverlayBottom = 280, kAimOverlayHeight = 176;

/// Handles to the display for tests and tools.
struct MatchHud {
  engine::Ref<engine::GameObject> canvas;
  engine::Ref<engine::GameObject> settingsButton;
  engine::Ref<engine::GameObject> submitButton;
  engine::Ref<engine::GameObject> hint;
  /// The aiming overlay's object (the referee's RedDotCanvas).
  engine::Ref<engine::GameObject> aimOverlay;
  /// The settings window's button that opens the achievements window, and that window's root.
  engine::Ref<engine::GameObject> achievementsButton;
  engine::Ref<engine::GameObject> achievementsWindow;
};

/// Builds the display under a new canvas and wires the referee's display and window fields.
MatchHud BuildMatchHud(engine::World& world, Magistrate& referee);

}  // namespace content
