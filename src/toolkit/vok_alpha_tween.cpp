#include "toolkit/vok_alpha_tween.h"

void Vok_AlphaTween::Init() {
  _targets.Find(gameObject());
  _particleSystem = gameObject().GetComponent<engine::ParticleSystem>();
  Vok_TweenBase::Init();
}

void Vok_AlphaTween::Apply(float e) {
  const float alpha = engine::math::LerpUnclamped(from, to, e);
  _targets.WriteAlpha(alpha);
  if (engine::ParticleSystem* particles = _particleSystem.get()) particles->startColor.a = alpha;
}
