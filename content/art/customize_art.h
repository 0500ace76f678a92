#pragma once
// Pictures of the customisation window, drawn in code: a padlock, a tick in a green disc, a heart
// (the follow button's mark), a chevron for browsing, the three frames a red-dot button wears
// (closed, open, chosen) and the red dots' reticles as the window shows them. White pictures are
// tinted by their image's colour; the tick and the frames carry their own colours.
//
// Every texture is antialiased over about a pixel, alpha-blended, and made once per process.
#include <memory>

#include "engine/math.h"
#include "engine/ui/graphics.h"

namespace content::art {

/// White padlock (shackle over a body with a keyhole cut out), 96 x 120 pixels.
std::shared_ptr<const engine::ui::Sprite> PadlockSprite();
/// A white tick on a green disc, 96 x 96 pixels.
std::shared_ptr<const engine::ui::Sprite> TickSprite();
/// A white heart, 96 x 88 pixels.
std::shared_ptr<const engine::ui::Sprite> HeartSprite();
/// A white chevron pointing left, or right, 64 x 96 pixels.
std::shared_ptr<const engine::ui::Sprite> ChevronSprite(bool pointsRight);

/// Side of the red-dot button frames, pixels (and canvas units at native size).
inline constexpr int kRedDotFrameSize = 180;
/// The red-dot button frames: a dim plate for a closed red dot, a lit one for an open red dot,
/// and the accent-ringed plate of the chosen one.
std::shared_ptr<const engine::ui::Sprite> RedDotLockedFrame();
std::shared_ptr<const engine::ui::Sprite> RedDotActiveFrame();
std::shared_ptr<const engine::ui::Sprite> RedDotChosenFrame();

/// The reticle of red-dot style (wrapped over the three sight styles) as the window pictures it,
/// in the sight's own tint, on a transparent square.
std::shared_ptr<const engine::ui::Sprite> RedDotPictureSprite(int style);

}  // namespace content::art
