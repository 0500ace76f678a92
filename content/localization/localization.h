#pragma once
// The translation table of every text the game shows, in EN, RU, DE and ES, registered as the
// text resource "Localization".
//
// Format: entries separated by "#"; inside an entry one line per language, the two-letter code,
// the two characters =" and the text, closed by the two characters "; (for example EN="Play";).
// Other lines are notes for translators. Texts must not contain "#".
#include <string_view>

#include "engine/world.h"

namespace content {

/// The table as the game ships it.
std::string_view LocalizationTable();
/// Registers the table as the TextAsset "Localization".
void RegisterLocalization(engine::World& world);

}  // namespace content
