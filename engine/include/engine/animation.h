#pragma once
// Procedural animation: a parameter-driven state controller (the weapon's raise, aim, recoil and
// reload poses) and a clip player for small functions of time (pulse, pop, slide).
//
// Both step in their late step, after every per-frame step and timed sequence of the frame, so a
// parameter set or a clip played anywhere during the frame shows in that frame's pose.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace engine {

class Animator;

/// A test of an animator's parameters and state.
using AnimatorCondition = std::function<bool(const Animator&)>;

enum class IntTest { Equals, NotEquals, Greater, Less };

/// One transition between states. Fires when all of its tests hold; one with no tests fires at
/// the first step in its source state. Transitions are immediate: procedural poses cannot be mixed.
/// Builder calls return *this; the reference stays valid for the animator's lifetime.
class AnimatorTransition {
 public:
  /// The bool parameter has this value.
  AnimatorTransition& WhenBool(std::string parameter, bool value = true);
  /// The trigger is set; firing the transition resets it.
  AnimatorTransition& WhenTrigger(std::string parameter);
  /// The float parameter is strictly above / below the threshold.
  AnimatorTransition& WhenFloatAbove(std::string parameter, float threshold);
  AnimatorTransition& WhenFloatBelow(std::string parameter, float threshold);
  AnimatorTransition& WhenInt(std::string parameter, IntTest test, int value);
  /// Any test of the animator (parameters are read through its getters; triggers are not reset).
  AnimatorTransition& When(AnimatorCondition condition);
  /// Only once the source state's normalized time (not wrapped: 2 = two passes) reached this.
  AnimatorTransition& AfterExitTime(float normalizedTime);
  /// Any-state transitions only: may fire while already in the target state, re-entering it.
  AnimatorTransition& AllowSelf(bool allow = true);

  /// Source state; empty for an any-state transition.
  const std::string& from() const { return from_; }
  const std::string& to() const { return to_; }

 private:
  friend class Animator;
  enum class Kind { Bool, Trigger, FloatAbove, FloatBelow, Int, Custom };
  struct Test {
    Kind kind = Kind::Custom;
    std::string parameter{};
    bool boolValue = false;
    float floatValue = 0;
    IntTest intTest = IntTest::Equals;
    int intValue = 0;
    AnimatorCondition custom{};
  };
  AnimatorTransition(std::string from, std::string to) : from_(std::move(from)), to_(std::move(to)) {}
  AnimatorTransition& Add(Test test);

  std::string from_;
  std::string to_;
  std::vector<Test> tests_;
  float exitTime_ = -1;  // negative: no exit time
  bool allowSelf_ = false;
};

/// A parameter-driven state controller. Each step advances the current state's time by the frame's
/// game time x speed, takes the first transition that holds (any-state ones first, then the current
/// state's, each in the order added) and calls the current state's pose.
///
/// Triggers stay set until a transition that tests them fires or ResetTrigger clears them; an
/// unused trigger is not dropped at the end of the frame.
class Animator : public Component {
 public:
  /// Poses the animator's object: stateTime in seconds (wrapped into [0, length) for a looping
  /// state, clamped to length otherwise) and normalizedTime = stateTime / length.
  using Pose = std::function<void(GameObject& target, float stateTime, float normalizedTime)>;

  /// Playback speed multiplier; negative values act as 0 (the pose holds).
  float speed = 1;
  /// Steps on the real clock instead of game time.
  bool unscaledTime = false;

  // building the controller
  /// Adds a state (a state of the same name is replaced). The first state added is the default,
  /// entered at once and on every enable. A length of 0 or less holds normalized time at 1.
  void AddState(std::string name, float length, Pose pose, bool loop = false);
  bool HasState(std::string_view name) const;
  /// The state entered on enable (must exist; otherwise logged and ignored).
  void SetDefaultState(std::string_view name);
  AnimatorTransition& AddTransition(std::string from, std::string to);
  /// Shorthand for AddTransition(from, to).When(condition).
  AnimatorTransition& AddTransition(std::string from, std::string to, AnimatorCondition condition);
  /// From whichever state is current.
  AnimatorTransition& AddAnyStateTransition(std::string to);
  /// Declares parameters with their start values; a name holds one parameter of one type.
  void AddBool(std::string name, bool value = false);
  void AddTrigger(std::string name);
  void AddFloat(std::string name, float value = 0);
  void AddInt(std::string name, int value = 0);
  bool HasParameter(std::string_view name) const;

  // parameters: a name that is not declared with that type is logged, then set does nothing and get returns 0/false
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  /// The trigger is set and not yet used.
  bool IsTriggerSet(std::string_view name) const;
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;
  void SetInteger(std::string_view name, int value);
  int GetInteger(std::string_view name) const;

  // state
  /// Enters the state at time 0 (also when it is the current one); unknown names are logged and ignored.
  void Play(std::string_view state);
  /// Name of the current state; empty before any state was added.
  const std::string& CurrentState() const { return current_; }
  bool IsInState(std::string_view state) const { return current_ == state; }
  /// Seconds of (speed-scaled) time in the current state, not wrapped.
  float stateTime() const { return stateTime_; }
  /// stateTime / length, not wrapped (the whole part counts passes); 1 for a state of length 0 or less.
  float normalizedTime() const;

 protected:
  void OnEnable() override;
  void LateUpdate() override;

 private:
  struct State {
    float length = 1;
    bool loop = false;
    Pose pose;
  };
  enum class ParamType { Bool, Trigger, Float, Int };
  struct Param {
    ParamType type = ParamType::Bool;
    bool boolValue = false;
    float floatValue = 0;
    int intValue = 0;
  };
  void Enter(const std::string& state);
  const State* Current() const;
  bool Holds(const AnimatorTransition& transition) const;
  bool TestHolds(const AnimatorTransition::Test& test) const;
  const Param* Lookup(std::string_view name, ParamType type, const char* what) const;
  Param* Lookup(std::string_view name, ParamType type, const char* what);
  void ApplyPose();

  std::map<std::string, State, std::less<>> states_;
  std::string defaultState_;
  std::deque<AnimatorTransition> transitions_;  // stable references for the builders
  std::map<std::string, Param, std::less<>> params_;
  std::string current_;
  float stateTime_ = 0;
  uint64_t enteredFrame_ = 0;  // no time is counted in the frame a state is entered
};

/// How a clip plays past its end (its own name: textures have a WrapMode of their own).
enum class ClipWrap { Once, Loop };

/// A named function of time for a clip player.
struct AnimationClip {
  std::string name;
  /// Seconds; a clip of length 0 or less is sampled at 0 once and ends.
  float length = 1;
  ClipWrap wrap = ClipWrap::Once;
  /// Poses the player's object; t in seconds, 0..length (a clip that plays once ends sampled at length).
  std::function<void(GameObject& target, float t)> sample;
};

/// Plays one named clip at a time on its object.
class ClipPlayer : public Component {
 public:
  /// Playback speed multiplier; negative values act as 0.
  float speed = 1;
  /// Steps on the real clock instead of game time (interface motion while the game is paused).
  bool unscaledTime = false;
  /// Plays the default clip each time the player becomes enabled on an active object.
  bool playAutomatically = true;
  /// Played by Play() and playAutomatically; empty means the first clip added.
  std::string defaultClip;

  /// Adds a clip; one of the same name is replaced (and stops if it was playing).
  void AddClip(AnimationClip clip);
  bool HasClip(std::string_view name) const;
  /// Starts the default clip from its beginning; false when there is none.
  bool Play();
  /// Starts the clip from its beginning, stopping any other; false (logged) when unknown.
  bool Play(std::string_view name);
  /// Stops what plays; the object keeps the last sampled pose.
  void Stop();
  /// Stops the clip if it is the one playing.
  void Stop(std::string_view name);
  /// A clip is playing / this clip is playing.
  bool IsPlaying() const { return !playing_.empty(); }
  bool IsPlaying(std::string_view name) const { return !playing_.empty() && playing_ == name; }
  /// The clip playing; empty when none.
  const std::string& playingClip() const { return playing_; }
  /// Seconds into the playing clip (speed-scaled, not wrapped); 0 when none plays.
  float time() const { return playing_.empty() ? 0.0f : time_; }

 protected:
  void OnEnable() override;
  void LateUpdate() override;

 private:
  std::map<std::string, AnimationClip, std::less<>> clips_;
  std::string firstClip_;
  std::string playing_;
  float time_ = 0;
  uint64_t startedFrame_ = 0;  // no time is counted in the frame a clip starts
};

/// Ready-made clips acting on the player's transform.
namespace clips {
/// Local scale swells from baseScale to baseScale x (1 + amplitude) and back over one period (a sine
/// arch), so a looping pulse is seamless. Length = period.
AnimationClip Pulse(std::string name, float amplitude, float period, ClipWrap wrap = ClipWrap::Once,
                    Vec3 baseScale = Vec3(1));
/// Local scale pops from baseScale x fromScale past baseScale x (1 + overshoot) (at 60% of the
/// duration) and settles on baseScale at the end.
AnimationClip Pop(std::string name, float fromScale, float overshoot, float duration, Vec3 baseScale = Vec3(1));
/// Local position eases (smooth step) from `from` to `to` (local positions, offsets from the parent's origin).
AnimationClip Slide(std::string name, Vec3 from, Vec3 to, float duration);
}  // namespace clips

}  // namespace engine
