/*
 * Feeds the clock's normalised time through the curve into Apply.
 */
#include "toolkit/vok_tween_base.h"

#include <algorithm>

void Vok_TweenBase::PlayAtTime(float t) { Apply(curve.Evaluate(std::min(t, 1.0f))); }

void Vok_TweenBase::StopPlay() {
  // Read before the base call, whose m_onFinish listeners could change playType.
  const bool finishing = playType == PlayType::Deful || playType == PlayType::One;
  Vok_TweenClock::StopPlay();
  if (finishing) onFinishing(&gameObject());
}

void Vok_TweenBase::Update() {
  if (!_isPlaying) return;
  // Reading the time may itself run StopPlay, so the finish events come before the last value is
  // written.
  PlayAtTime(currentTimeValue());
}
