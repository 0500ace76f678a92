#pragma once
// The tutorial template "Moulds/Tutorial": six pages that teach the controls (touch and hold to
// raise and zoom, drag to aim, hold steady for the bonus, release to fire, read the wind, use
// boosters), page dots, and next / back / skip buttons.
#include <memory>

#include "engine/template.h"
#include "engine/world.h"

namespace content {

/// The template (a new one each call).
std::shared_ptr<engine::Template> MakeTutorialTemplate();
/// Registers it as the resource "Moulds/Tutorial".
void RegisterTutorialTemplate(engine::World& world);

}  // namespace content
