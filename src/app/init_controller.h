#pragma once
// Start-up of the template's meta-game (time, player data and game settings). No part of the
// tournament game reads what those hold, so there is nothing to initialise.
#include "engine/component.h"

class InitController : public engine::Component {};
