#pragma once
// The neutral scene under the tournament lobby: it only asks the lobby for its music.
#include "engine/component.h"

class EmptyRoom : public engine::Component {
 protected:
  /// Lobby music "LoadTheme" (nothing without a tournament client).
  void Start() override;
};
