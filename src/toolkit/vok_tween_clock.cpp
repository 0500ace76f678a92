/*
 * Derives a normalised time from the distance between the chosen clock and playTimeNote, so no
 * progress is accumulated per frame. Passes end only when currentTimeValue is read, which then
 * calls StopPlay.
 */
#include "toolkit/vok_tween_clock.h"

#include <algorithm>

#include "engine/tween.h"
#include "engine/world.h"

double Vok_TweenClock::clock() const {
  const engine::Time& time = world().time();
  return lgnoreTimeScale ? time.time : time.realtime;
}

void Vok_TweenClock::Play() {
  _isPlaying = true;
  _isRewind = false;
  SetEnabled(true);
  playTimeNote = clock();
  // Backdating the start gives the offset: with 2 s and startValue 0.25 the note lies 0.5 s back,
  // so the first read is 0.25.
  playTimeNote -= static_cast<double>(animationTime) * static_cast<double>(startValue);
}

void Vok_TweenClock::Rewind() {
  Play();
  // Set after Play, which clears it.
  _isRewind = true;
}

void Vok_TweenClock::PlayAnimation() {
  _isPlaying = true;
  SetEnabled(true);
  playTimeNote = clock();
}

void Vok_TweenClock::StopPlay() {
  switch (playType) {
    case PlayType::Deful:
    case PlayType::One:
      _isPlaying = false;
      SetEnabled(false);
      m_onFinish();
      break;
    case PlayType::Loop: playTimeNote = clock(); break;
    case PlayType::PingPong:
      playTimeNote = clock();
      isPing = !isPing;
      break;
  }
}

float Vok_TweenClock::currentTimeValue() {
  if (!_isPlaying) return 0;
  const double run = clock() - playTimeNote;
  const double duration = animationTime;
  const bool ended = animationTime <= 0 || engine::DurationReached(run, animationTime);
  // An ended pass reads exactly 1, and a zero duration is never divided by.
  const double t = ended ? 1.0 : run / duration;
  // Taken before StopPlay, which flips isPing for PingPong: a forward pass would otherwise end on
  // 0 instead of 1.
  double value = isPing ? t : 1.0 - t;
  if (ended) StopPlay();
  if (_isRewind) value = 1.0 - value;
  return static_cast<float>(std::clamp(value, 0.0, 1.0));
}

void Vok_TweenClock::Awake() {
  Init();
  if (awakePlay) Play();
}

void Vok_TweenClock::OnEnable() {
  if (enablePlay) Play();
}

void Vok_TweenClock::Init() {
  if (randomStartValue) startValue = world().random().Value();
}
