#pragma once
// Tweens: a value driven from where it is to an end value over a duration of game time.
//
//   engine::ScaleTo(panel.transform(), {1, 1, 0}, 0.5f).OnComplete([] { ... });
//   engine::Tweener grow = engine::ScaleTo(button.transform(), engine::Vec3(1.1f), 0.25f);
//   grow.Complete();  // jumps to 1.1 and runs its callback
//
// Ticking: every world owns one TweenService (world.service<TweenService>()). It is advanced once
// per frame, in the per-frame step phase, by a tiny driver component on a hidden root object named
// "TweenDriver" that survives scene loads; the object is made with the first tween (and again if
// something destroyed it). A tween made during a frame first moves on the next frame.
//
// Clock: the game clock (scaled by the time scale; a tween stands still at time scale 0). Progress
// is measured as game clock now minus game clock when the tween was made, so a tween of d seconds
// ends on the first frame whose clock has advanced d seconds: there is no per-frame rounding drift.
//
// Start values are read when the tween is made. A tween keeps running while its object is
// inactive; a tween whose target has been destroyed is dropped without applying or calling back.
// Two tweens on the same value both write it, the one made later last.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/math.h"
#include "engine/random.h"
#include "engine/ref.h"

namespace engine {

class GameObject;
class Transform;
class World;
namespace ui {
class CanvasGroup;
}

/// Easing shapes: f(0) = 0 and f(1) = 1 exactly for each.
enum class Ease { Linear, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic, InOutSine };
/// Every tween's easing unless SetEase changes it: out-quad, t (2 - t), a quick start that settles
/// gently into the end value.
inline constexpr Ease kDefaultEase = Ease::OutQuad;
/// The eased fraction for t; t is clamped to [0, 1] first.
float Eased(Ease ease, float t);
/// True once run seconds of clock have reached a float duration. Durations are floats and the clock
/// a sum of many double steps: judging at float precision keeps a tween that is due "now" (0.3f * 0.5f
/// after nine 1/60 s frames, 1.5 s after ninety) from slipping a frame. Shared by every tween player.
inline bool DurationReached(double run, float duration) { return static_cast<float>(run) >= duration; }

namespace detail {
struct TweenState;
}

/// A handle to one tween. Copyable; an empty or finished handle ignores every call.
class Tweener {
 public:
  Tweener() = default;

  /// True until the tween has ended, been completed or killed (or its target died).
  bool IsActive() const;
  explicit operator bool() const { return IsActive(); }
  /// Called once, when the tween reaches its end by time or by Complete(); never after Kill().
  /// Replaces an earlier callback.
  Tweener& OnComplete(std::function<void()> callback);
  /// Changes the easing (takes effect on the next frame).
  Tweener& SetEase(Ease ease);
  /// Jumps to the end value at once, then calls the completion callback. Nothing when inactive.
  void Complete();
  /// Stops where it is, without the completion callback. Nothing when inactive.
  void Kill();
  /// Seconds of game time the tween takes.
  float duration() const;
  /// Seconds of game time run at its last step (0 before the first); equals duration once ended.
  float elapsed() const;

 private:
  friend class TweenService;
  explicit Tweener(std::shared_ptr<detail::TweenState> state) : state_(std::move(state)) {}
  std::weak_ptr<detail::TweenState> state_;
};

/// The tweens of one world. Reach it as world.service<TweenService>().
class TweenService {
 public:
  TweenService();
  ~TweenService();
  TweenService(const TweenService&) = delete;
  TweenService& operator=(const TweenService&) = delete;

  /// A new tween of duration seconds (<= 0: ends on the next frame). apply receives the eased
  /// fraction each frame and exactly 1 at the end; target is tested for life before every call.
  Tweener Add(World& world, Ref<Object> target, float duration, std::function<void(float)> apply);
  /// One step: every tween made before this frame moves to the current game clock. Called by the
  /// driver; a second call in the same frame moves nothing (progress is read off the clock).
  void Advance(World& world);
  /// Kills every active tween on this target; returns how many.
  int KillTweensOf(const Object& target);
  /// Tweens not yet ended, completed or killed.
  int activeCount() const;
  /// Draws of shake tweens. A stream of its own, so cosmetic shakes never move the engine
  /// generator that spawning rigs draw from.
  Random& random() { return random_; }

 private:
  std::vector<std::shared_ptr<detail::TweenState>> tweens_;
  Ref<GameObject> driver_;
  Random random_;
};

/// Local scale from its current value to endValue over duration seconds.
Tweener ScaleTo(Transform& target, Vec3 endValue, float duration);
/// Local scale shaken about its current value and returned to it exactly at the end.
/// strength: largest offset per axis; vibrato: excursions per second (at least one in all);
/// randomness: degrees (0..180) by which each excursion may turn away from the reverse of the
/// previous one (0 = straight back and forth); fadeOut: excursions shrink linearly to nothing.
Tweener ShakeScale(Transform& target, float duration, Vec3 strength, int vibrato = 10, float randomness = 90,
                   bool fadeOut = true);
/// The same with one strength on every axis.
Tweener ShakeScale(Transform& target, float duration, float strength = 1, int vibrato = 10, float randomness = 90,
                   bool fadeOut = true);
/// A canvas group's alpha from its current value to endAlpha over duration seconds.
Tweener FadeTo(ui::CanvasGroup& group, float endAlpha, float duration);
/// Any float: read once through getter, then written through setter; lives while owner lives.
Tweener FloatTo(Object& owner, const std::function<float()>& getter, std::function<void(float)> setter, float endValue,
                float duration);

}  // namespace engine
