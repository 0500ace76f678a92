#pragma once
// A decoration that breathes: its scale eases to 0.975 and to 1.025, one second each, for ever.
#include "engine/component.h"

class Pulsate : public engine::Component {
 protected:
  /// The pulse starts when the object first becomes active.
  void Awake() override;

 private:
  void Shrink();
  void Grow();
};
