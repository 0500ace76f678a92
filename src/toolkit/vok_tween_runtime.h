#pragma once
// A tween player on a scene object: an ordered list of animated properties (Vok_Tween entries),
// each playing in its own window of one normalised time that runs over animationTime seconds.
// Driven by the per-frame step; a disabled runtime gets no steps and holds its last pose.
#include <vector>

#include "engine/math.h"
#include "toolkit/vok_tween.h"
#include "toolkit/vok_tween_clock.h"

class Vok_TweenRuntime : public Vok_TweenClock {
 public:
  /// Editing preview position; not used while playing.
  float _previewValue = 0;
  /// The entries, applied in list order. Fill before the component is created (Init binds them).
  std::vector<Vok_Tween> tweens;

  /// Applies every entry whose window contains t (normalised, 0..1); the playing state is untouched.
  void PlayAtTime(float t);
  /// Overwrite the first entry's from/to values; nothing when there are no entries.
  void SetFirstTweenValue(engine::Vec3 from, engine::Vec3 to);
  void SetFirstTweenValue(engine::Color from, engine::Color to);
  void SetFirstTweenValue(float from, float to);
  /// The first entry, or nullptr.
  Vok_Tween* firstTween() { return tweens.empty() ? nullptr : &tweens.front(); }
  /// Binds every entry to this object (Vok_Tween::Init), then the start-value draw.
  void Init() override;

 protected:
  /// While playing: the normalised time once, then every entry whose window contains it.
  void Update() override;
};
