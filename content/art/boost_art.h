#pragma once
// Pictures of the boosters, drawn in code: one symbol per booster action, distinct in shape as
// well as in colour (colour-blind players tell them apart by the shape alone):
//   ClearWind   blue tile, three gusts struck through by a red bar
//   MaxZoom     green tile, a magnifying glass with a plus in it
//   ScoreBonus  purple tile, a gold star
//   None        pale grey tile with a short dash: an empty prize
// Each picture is a tile (a rounded square of the action's colour) and a glyph on it. The reels
// draw them as two images (the glyph on the tile); the booster buttons use the two baked into one
// picture, so a single tint dims the whole icon.
#include <memory>

#include "boost_hud/booster.h"
#include "engine/math.h"
#include "engine/render.h"
#include "engine/ui/graphics.h"

namespace content::art {

/// The tile colour of an action.
engine::Color BoostColor(Booster::Action action);

/// The glyph alone on a transparent size x size texture (antialiased, alpha-blended).
std::shared_ptr<engine::Texture> BoostGlyphTexture(Booster::Action action, int size);
/// The tile with its glyph on it, size x size, transparent outside the tile's rounded corners.
std::shared_ptr<engine::Texture> BoostIconTexture(Booster::Action action, int size);

/// Shared sprites of the above at 256 pixels, made once per process.
std::shared_ptr<const engine::ui::Sprite> BoostGlyphSprite(Booster::Action action);
std::shared_ptr<const engine::ui::Sprite> BoostIconSprite(Booster::Action action);
/// The tile alone (no glyph), in the action's colour.
std::shared_ptr<const engine::ui::Sprite> BoostTileSprite(Booster::Action action);

}  // namespace content::art
