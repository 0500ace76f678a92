/*
 * Forwards the clock's time to the tween entries: Init binds them before the clock starts, and
 * while playing Update passes one time value to PlayAtTime, which converts it to each matching
 * entry's local time.
 */
#include "toolkit/vok_tween_runtime.h"

void Vok_TweenRuntime::Init() {
  for (Vok_Tween& tween : tweens) tween.Init(gameObject());
  Vok_TweenClock::Init();
}

void Vok_TweenRuntime::PlayAtTime(float t) {
  // By index: an entry's effect may not touch the list, but stay safe if a finish listener does.
  for (size_t i = 0; i < tweens.size(); ++i)
    if (tweens[i].Contains(t)) tweens[i].Apply(tweens[i].LocalTime(t));
}

void Vok_TweenRuntime::Update() {
  if (!_isPlaying) return;
  PlayAtTime(currentTimeValue());
}

// Just the stored endpoints change here; they reach the object when PlayAtTime next applies the
// first entry.
void Vok_TweenRuntime::SetFirstTweenValue(engine::Vec3 from, engine::Vec3 to) {
  if (Vok_Tween* first = firstTween()) {
    first->_fromVector = from;
    first->_toVector = to;
  }
}

void Vok_TweenRuntime::SetFirstTweenValue(engine::Color from, engine::Color to) {
  if (Vok_Tween* first = firstTween()) {
    first->_fromColor = from;
    first->_toColor = to;
  }
}

void Vok_TweenRuntime::SetFirstTweenValue(float from, float to) {
  if (Vok_Tween* first = firstTween()) {
    first->_fromFloat = from;
    first->_toFloat = to;
  }
}
