/*
 * Keeps a pulse going by letting the end of each scale tween start the opposite one.
 */
#include "boost_hud/pulsate.h"

#include "engine/ref.h"
#include "engine/tween.h"

namespace {
constexpr float kBeat = 1.0f;  // seconds of game time per half pulse
}

void Pulsate::Awake() { Shrink(); }

void Pulsate::Shrink() {
  // The callback tests this reference, so the chain ends if the component is gone when the tween
  // completes.
  engine::Ref<Pulsate> self = this;
  engine::ScaleTo(transform(), engine::Vec3(0.975f), kBeat).OnComplete([self] {
    if (self) self->Grow();
  });
}

void Pulsate::Grow() {
  engine::Ref<Pulsate> self = this;
  engine::ScaleTo(transform(), engine::Vec3(1.025f), kBeat).OnComplete([self] {
    if (self) self->Shrink();
  });
}
