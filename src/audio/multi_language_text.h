#pragma once
// Translates the text widget on its object when it is created. The sound manager's pass only
// reaches widgets that exist when it runs; objects made later (the tutorial, windows built on
// demand) carry this to show the player's language too.
#include "engine/component.h"

class MultiLanguageText : public engine::Component {
 protected:
  /// The Text on this object, translated into the live sound manager's Language (the stored
  /// "Language" without one). A missing or malformed table leaves it as it is.
  void Awake() override;
};
