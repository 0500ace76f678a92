#pragma once
// The timing shared by the tween runtime and the stand-alone tweens: a normalised time 0..1 over
// animationTime seconds, measured from a noted clock value, with what happens at the end of a pass.
#include <functional>

#include "engine/component.h"
#include "engine/event.h"

class Vok_TweenClock : public engine::Component {
 public:
  enum class PlayType { Deful = 0, One = 1, Loop = 2, PingPong = 3 };

  /// What happens when a pass reaches its end (see StopPlay).
  PlayType playType = PlayType::Deful;
  /// Seconds per pass; 0 or less ends every pass at once.
  float animationTime = 1.0f;
  /// Start playing whenever the component becomes enabled.
  bool enablePlay = false;
  /// Start playing when the component is created.
  bool awakePlay = true;
  // Reads backwards, kept for the scene data: SET means the scaled game clock, clear the real-time clock.
  bool lgnoreTimeScale = true;
  /// Init draws startValue uniformly in [0, 1) from the engine generator.
  bool randomStartValue = false;
  /// Normalised position (0..1) at which Play starts.
  float startValue = 0;
  /// Clock value (s) at which the current pass began. Kept in double so long sessions stay exact.
  double playTimeNote = 0;
  /// Direction of the current pass: set runs 0 -> 1, clear runs 1 -> 0.
  bool isPing = true;
  /// Raised when a Deful or One run ends.
  engine::Event<> m_onFinish;

  /// Plays forwards from startValue: enables the component and notes the clock.
  void Play();
  /// As Play, but the pass runs backwards (the value is mirrored).
  void Rewind();
  /// Plays from the start of a pass without a start offset (direction flags untouched).
  void PlayAnimation();
  /// End of a pass. Deful and One: stop, disable the component, raise m_onFinish. Loop: note the
  /// clock (the next pass starts from the beginning). PingPong: note the clock and flip isPing.
  virtual void StopPlay();
  /// The normalised time now (0 when not playing), clamped to [0, 1]. Calls StopPlay when a pass has
  /// ended, before returning (so the last frame of a pass shows its end).
  float currentTimeValue();
  bool isPlaying() const { return _isPlaying; }
  engine::ListenerId AddOnFinished(std::function<void()> action) { return m_onFinish.Subscribe(std::move(action)); }
  void ClearOnFinished() { m_onFinish.Clear(); }
  /// The clock chosen by lgnoreTimeScale, in seconds.
  double clock() const;
  /// Draws startValue when randomStartValue is set (runs at creation). Overrides call this last.
  virtual void Init();

 protected:
  /// Init(), then Play() when awakePlay is set.
  void Awake() override;
  /// Play() when enablePlay is set.
  void OnEnable() override;

  bool _isPlaying = false;
  bool _isRewind = false;
};
