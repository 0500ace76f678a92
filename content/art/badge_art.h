#pragma once
// Pictures of achievements and badges, drawn in code. Both carry one glyph that says what the goal
// counts, and a metal for how far up its ladder it is (1 bronze, 2 silver, 3 gold):
//   achievement icon  a round medallion: a metal rim around a dark face with the glyph in metal
//   badge             a hexagon on two ribbon tails: a metal rim around a coloured face with a
//                     white glyph; the face's colour follows the glyph, so badges differ in shape
//                     and colour from the medallions and from each other
// Glyphs (the names the data tables use):
//   shot  crosshair          ten    ring target        bull  five-pointed star
//   wind  three gusts        cash   banknote           miss  cross in a ring
//   zoom  magnifier with +   bonus  bold plus          score trophy cup
//
// Every texture is antialiased over about a pixel, alpha-blended, and made once per process for
// each glyph and metal.
#include <memory>
#include <string_view>

#include "engine/ui/graphics.h"

namespace content::art {

/// Whether the data tables may name this glyph.
bool IsIconGlyph(std::string_view glyph);

/// Side of an achievement icon, pixels (and canvas units at native size).
inline constexpr int kAchievementIconSize = 112;
/// Side of a badge picture, pixels (and canvas units at native size).
inline constexpr int kBadgeSize = 160;

/// The medallion of glyph in metal tier (clamped to 1..3); an unknown glyph draws an empty face.
std::shared_ptr<const engine::ui::Sprite> AchievementIconSprite(std::string_view glyph, int tier);
/// The badge of glyph in metal tier (clamped to 1..3); an unknown glyph draws an empty face.
std::shared_ptr<const engine::ui::Sprite> BadgeSprite(std::string_view glyph, int tier);
/// Side of the pad behind a progress row's badge, pixels (and canvas units at native size).
inline constexpr int kBadgePadSize = 144;
/// The pad behind a progress row's badge: a dim rounded square while the badge is open, a lit one
/// with a green edge once it is collected.
std::shared_ptr<const engine::ui::Sprite> BadgePadSprite(bool collected);

}  // namespace content::art
