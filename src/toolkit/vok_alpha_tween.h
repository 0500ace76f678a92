#pragma once
// Fades its object: the alpha of its interface graphic, mesh renderer material and particle start
// colour (colour kept), and the factor of its GUI_Alpha group.
#include "engine/ref.h"
#include "toolkit/vok_tween.h"
#include "toolkit/vok_tween_base.h"

class Vok_AlphaTween : public Vok_TweenBase {
 public:
  float from = 0;
  float to = 1;

  /// Looks up the graphic, mesh renderer, particle system and GUI_Alpha on this object, then the
  /// start-value draw.
  void Init() override;

 protected:
  void Apply(float e) override;

 private:
  toolkit::ColorTargets _targets;
};
