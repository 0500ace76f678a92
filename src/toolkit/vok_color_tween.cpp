#include "toolkit/vok_color_tween.h"

void Vok_ColorTween::Init() {
  _targets.Find(gameObject());
  _particleSystem = gameObject().GetComponent<engine::ParticleSystem>();
  Vok_TweenBase::Init();
}

void Vok_ColorTween::Apply(float e) {
  const engine::Color color = toolkit::LerpColorUnclamped(from, to, e);
  _targets.WriteColor(color);
  // Particles take the colour at birth: the tween tints what is emitted from now on.
  if (engine::ParticleSystem* particles = _particleSystem.get()) particles->startColor = color;
}
