/*
 * Runs two kinds of code-driven animation: a state machine that changes state by testing
 * parameters, and a player for single clips. Both advance their own time in LateUpdate and hand it
 * to a supplied function that poses the game object. States, parameters and transitions are
 * registered by name; the setters only store values, which the next LateUpdate reads to pick a
 * transition before it poses. The builders at the end return clips for the player.
 */
#include "engine/animation.h"

#include <algorithm>
#include <cmath>

#include "engine/det_math.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/world.h"

namespace engine {
namespace {

// Indexed by the numeric value of ParamType, so the order of the names must match that enum.
const char* TypeName(int type) {
  static const char* const names[] = {"bool", "trigger", "float", "int"};
  return names[type];
}

/// The frame's step for an animator or clip player.
float StepSeconds(const Component& c, bool unscaled, float speed) {
  const Time& t = c.world().time();
  // A negative speed counts as zero, so time can stand still but not run backwards.
  return (unscaled ? t.unscaledDeltaTime : t.deltaTime) * std::max(speed, 0.0f);
}

/// Seconds and normalized time a pose or clip sample sees: wrapped when looping, clamped otherwise.
std::pair<float, float> PoseTimes(float time, float length, bool loop) {
  // Without a positive length there is nothing to divide by; the sample sees time 0 and counts as
  // finished.
  if (length <= 0) return {0.0f, 1.0f};
  // With length 2 and time 5, looping gives time 1 and normalized 0.5, while clamping gives 2 and
  // 1.
  const float t = loop ? std::fmod(time, length) : std::min(time, length);
  return {t, t / length};
}

}  // namespace

// ---------------------------------------------------------------- transitions

AnimatorTransition& AnimatorTransition::Add(Test test) {
  // Tests are joined by "and": Holds needs all of them to pass. Returning the transition lets
  // calls be chained.
  tests_.push_back(std::move(test));
  return *this;
}

AnimatorTransition& AnimatorTransition::WhenBool(std::string parameter, bool value) {
  return Add({.kind = Kind::Bool, .parameter = std::move(parameter), .boolValue = value});
}

AnimatorTransition& AnimatorTransition::WhenTrigger(std::string parameter) {
  return Add({.kind = Kind::Trigger, .parameter = std::move(parameter)});
}

AnimatorTransition& AnimatorTransition::WhenFloatAbove(std::string parameter, float threshold) {
  return Add({.kind = Kind::FloatAbove, .parameter = std::move(parameter), .floatValue = threshold});
}

AnimatorTransition& AnimatorTransition::WhenFloatBelow(std::string parameter, float threshold) {
  return Add({.kind = Kind::FloatBelow, .parameter = std::move(parameter), .floatValue = threshold});
}

AnimatorTransition& AnimatorTransition::WhenInt(std::string parameter, IntTest test, int value) {
  return Add({.kind = Kind::Int, .parameter = std::move(parameter), .intTest = test, .intValue = value});
}

AnimatorTransition& AnimatorTransition::When(AnimatorCondition condition) {
  return Add({.kind = Kind::Custom, .custom = std::move(condition)});
}

AnimatorTransition& AnimatorTransition::AfterExitTime(float normalizedTime) {
  // Holds reads a negative exit time as none, so a negative argument is raised to 0, which is met
  // at once.
  exitTime_ = std::max(normalizedTime, 0.0f);
  return *this;
}

AnimatorTransition& AnimatorTransition::AllowSelf(bool allow) {
  // LateUpdate reads this for any-state transitions only; a transition that names the same state
  // as source and target may fire without it.
  allowSelf_ = allow;
  return *this;
}

// ---------------------------------------------------------------- animator: building

void Animator::AddState(std::string name, float length, Pose pose, bool loop) {
  // Must be read before the insertion below, after which the map is no longer empty. The first
  // state becomes the default and is entered at once.
  const bool first = states_.empty();
  // A known name is replaced in place; if that state is current, its elapsed time carries on.
  states_[name] = State{length, loop, std::move(pose)};
  if (first) {
    defaultState_ = name;
    Enter(name);
  }
}

bool Animator::HasState(std::string_view name) const { return states_.find(name) != states_.end(); }

void Animator::SetDefaultState(std::string_view name) {
  if (!HasState(name)) {
    Log::Warning("Animator on '" + gameObject().name() + "': no state '" + std::string(name) + "' to make the default");
    return;
  }
  // Takes effect at the next OnEnable; the current state is left running.
  defaultState_ = std::string(name);
}

AnimatorTransition& Animator::AddTransition(std::string from, std::string to) {
  // Order of adding is order of priority, since LateUpdate takes the first transition that holds.
  // State names are not checked here, so states may be added later; Holds rejects the transition
  // until its target exists.
  transitions_.push_back(AnimatorTransition(std::move(from), std::move(to)));
  return transitions_.back();
}

AnimatorTransition& Animator::AddTransition(std::string from, std::string to, AnimatorCondition condition) {
  return AddTransition(std::move(from), std::move(to)).When(std::move(condition));
}

// The empty source name is the mark for "from any state".
AnimatorTransition& Animator::AddAnyStateTransition(std::string to) { return AddTransition({}, std::move(to)); }

void Animator::AddBool(std::string name, bool value) {
  // Adding a name again replaces the parameter, type and value included.
  params_[std::move(name)] = Param{.type = ParamType::Bool, .boolValue = value};
}

void Animator::AddTrigger(std::string name) { params_[std::move(name)] = Param{.type = ParamType::Trigger}; }

void Animator::AddFloat(std::string name, float value) {
  params_[std::move(name)] = Param{.type = ParamType::Float, .floatValue = value};
}

void Animator::AddInt(std::string name, int value) {
  params_[std::move(name)] = Param{.type = ParamType::Int, .intValue = value};
}

bool Animator::HasParameter(std::string_view name) const { return params_.find(name) != params_.end(); }

// ---------------------------------------------------------------- animator: parameters

const Animator::Param* Animator::Lookup(std::string_view name, ParamType type, const char* what) const {
  // A parameter of another type is treated like a missing one: a warning and null. The getters
  // turn that null into false or 0, and the setters do nothing.
  auto it = params_.find(name);
  if (it != params_.end() && it->second.type == type) return &it->second;
  Log::Warning("Animator." + std::string(what) + " on '" + gameObject().name() + "': no " +
               TypeName(static_cast<int>(type)) + " parameter '" + std::string(name) + "'");
  return nullptr;
}

Animator::Param* Animator::Lookup(std::string_view name, ParamType type, const char* what) {
  // This overload runs on a non-const animator, so the const added for the shared search can be
  // taken off again.
  return const_cast<Param*>(static_cast<const Animator*>(this)->Lookup(name, type, what));
}

void Animator::SetBool(std::string_view name, bool value) {
  if (Param* p = Lookup(name, ParamType::Bool, "SetBool")) p->boolValue = value;
}

bool Animator::GetBool(std::string_view name) const {
  const Param* p = Lookup(name, ParamType::Bool, "GetBool");
  return p && p->boolValue;
}

void Animator::SetTrigger(std::string_view name) {
  // The flag outlives the frame: it stays set until a transition that tests it is taken or
  // ResetTrigger clears it.
  if (Param* p = Lookup(name, ParamType::Trigger, "SetTrigger")) p->boolValue = true;
}

void Animator::ResetTrigger(std::string_view name) {
  if (Param* p = Lookup(name, ParamType::Trigger, "ResetTrigger")) p->boolValue = false;
}

bool Animator::IsTriggerSet(std::string_view name) const {
  const Param* p = Lookup(name, ParamType::Trigger, "IsTriggerSet");
  return p && p->boolValue;
}

void Animator::SetFloat(std::string_view name, float value) {
  if (Param* p = Lookup(name, ParamType::Float, "SetFloat")) p->floatValue = value;
}

float Animator::GetFloat(std::string_view name) const {
  const Param* p = Lookup(name, ParamType::Float, "GetFloat");
  return p ? p->floatValue : 0.0f;
}

void Animator::SetInteger(std::string_view name, int value) {
  if (Param* p = Lookup(name, ParamType::Int, "SetInteger")) p->intValue = value;
}

int Animator::GetInteger(std::string_view name) const {
  const Param* p = Lookup(name, ParamType::Int, "GetInteger");
  return p ? p->intValue : 0;
}

// ---------------------------------------------------------------- animator: states

void Animator::Enter(const std::string& state) {
  current_ = state;
  stateTime_ = 0;
  // Entering on frame 10 keeps the time at 0 in that frame's LateUpdate; time is first added on
  // frame 11.
  enteredFrame_ = world().time().frameCount;
}

const Animator::State* Animator::Current() const {
  auto it = states_.find(current_);
  return it == states_.end() ? nullptr : &it->second;
}

void Animator::Play(std::string_view state) {
  if (!HasState(state)) {
    Log::Warning("Animator.Play on '" + gameObject().name() + "': no state '" + std::string(state) + "'");
    return;
  }
  // Playing the current state restarts it. A transition that holds can still leave the new state
  // in the next LateUpdate.
  Enter(std::string(state));
}

float Animator::normalizedTime() const {
  const State* s = Current();
  // Having no state or no length counts as finished, so exit times up to 1 do not block.
  if (!s || s->length <= 0) return 1.0f;
  // Not wrapped for looping states: 5 seconds in a state of length 2 give 2.5, so an exit time of
  // 2 means two full loops.
  return stateTime_ / s->length;
}

bool Animator::TestHolds(const AnimatorTransition::Test& test) const {
  using Kind = AnimatorTransition::Kind;
  // A custom test without a function passes.
  if (test.kind == Kind::Custom) return !test.custom || test.custom(*this);
  // Conditions are checked every step, so a missing parameter is not logged here.
  auto it = params_.find(test.parameter);
  if (it == params_.end()) return false;
  const Param& p = it->second;
  // The type is compared along with the value, so a test on a parameter of another type fails,
  // even Int with NotEquals.
  switch (test.kind) {
    case Kind::Bool: return p.type == ParamType::Bool && p.boolValue == test.boolValue;
    case Kind::Trigger: return p.type == ParamType::Trigger && p.boolValue;
    case Kind::FloatAbove: return p.type == ParamType::Float && p.floatValue > test.floatValue;
    case Kind::FloatBelow: return p.type == ParamType::Float && p.floatValue < test.floatValue;
    case Kind::Int:
      if (p.type != ParamType::Int) return false;
      switch (test.intTest) {
        case IntTest::Equals: return p.intValue == test.intValue;
        case IntTest::NotEquals: return p.intValue != test.intValue;
        case IntTest::Greater: return p.intValue > test.intValue;
        case IntTest::Less: return p.intValue < test.intValue;
      }
      return false;
    case Kind::Custom: break;
  }
  return false;
}

bool Animator::Holds(const AnimatorTransition& transition) const {
  // Keeps LateUpdate from entering a state that does not exist.
  if (!HasState(transition.to_)) return false;
  if (transition.exitTime_ >= 0 && normalizedTime() < transition.exitTime_) return false;
  // With no tests this is true, so such a transition fires as soon as its exit time allows, or at
  // once if it has none.
  return std::all_of(transition.tests_.begin(), transition.tests_.end(), [&](const auto& t) { return TestHolds(t); });
}

void Animator::ApplyPose() {
  const State* s = Current();
  if (!s || !s->pose) return;
  // Only the values given to the pose are wrapped or clamped; stateTime_ itself keeps growing, as
  // exit times beyond 1 need.
  const auto [t, n] = PoseTimes(stateTime_, s->length, s->loop);
  s->pose(gameObject(), t, n);
}

void Animator::OnEnable() {
  // Enabling starts over from the default state, but parameters keep their values, set triggers
  // included.
  if (!defaultState_.empty()) Enter(defaultState_);
}

void Animator::LateUpdate() {
  if (!Current()) return;
  // Time is added before the transitions are tested, so exit times already see this frame's step.
  if (world().time().frameCount > enteredFrame_) stateTime_ += StepSeconds(*this, unscaledTime, speed);

  const AnimatorTransition* chosen = nullptr;
  for (const AnimatorTransition& tr : transitions_) {
    if (!tr.from_.empty()) continue;
    // Without this, an any-state transition whose tests stay true would enter its own target again
    // every frame and hold it at time 0.
    if (tr.to_ == current_ && !tr.allowSelf_) continue;
    if (Holds(tr)) {
      chosen = &tr;
      break;
    }
  }
  // The current state's own transitions get a turn only when no any-state transition holds.
  if (!chosen)
    for (const AnimatorTransition& tr : transitions_)
      if (tr.from_ == current_ && Holds(tr)) {
        chosen = &tr;
        break;
      }
  if (chosen) {
    // Only the chosen transition uses up its triggers; those of transitions not taken stay set.
    // The lookup cannot miss, because Holds has just found each of these parameters.
    for (const auto& test : chosen->tests_)
      if (test.kind == AnimatorTransition::Kind::Trigger) params_.find(test.parameter)->second.boolValue = false;
    // One transition at most is taken per frame, and the new state is posed at time 0 in this same
    // call.
    Enter(chosen->to_);
  }
  ApplyPose();
}

// ---------------------------------------------------------------- clip player

void ClipPlayer::AddClip(AnimationClip clip) {
  // Remembered for Play without a name, which uses it when defaultClip is empty.
  if (clips_.empty()) firstClip_ = clip.name;
  // Replacing the clip that is playing stops it, so its elapsed time is not applied to the new
  // clip.
  if (playing_ == clip.name) playing_.clear();
  // The key gets its own copy, so the stored clip keeps its name.
  std::string name = clip.name;
  clips_[std::move(name)] = std::move(clip);
}

bool ClipPlayer::HasClip(std::string_view name) const { return clips_.find(name) != clips_.end(); }

bool ClipPlayer::Play() {
  const std::string& name = defaultClip.empty() ? firstClip_ : defaultClip;
  // Having nothing to play is a quiet false here; Play with a name logs a warning.
  if (name.empty() || !HasClip(name)) return false;
  return Play(name);
}

bool ClipPlayer::Play(std::string_view name) {
  if (!HasClip(name)) {
    Log::Warning("ClipPlayer.Play on '" + gameObject().name() + "': no clip '" + std::string(name) + "'");
    return false;
  }
  // Replaces whatever was playing; the same name starts again from 0.
  playing_ = std::string(name);
  time_ = 0;
  startedFrame_ = world().time().frameCount;
  return true;
}

// Nothing is restored: the object keeps what the last sample set.
void ClipPlayer::Stop() { playing_.clear(); }

void ClipPlayer::Stop(std::string_view name) {
  if (playing_ == name) playing_.clear();
}

void ClipPlayer::OnEnable() {
  if (playAutomatically) Play();
}

void ClipPlayer::LateUpdate() {
  if (playing_.empty()) return;
  // Play checks a name before storing it in playing_, so the lookup relies on finding it.
  const AnimationClip& clip = clips_.at(playing_);
  if (world().time().frameCount > startedFrame_) time_ += StepSeconds(*this, unscaledTime, speed);

  // A looping clip without length has nothing to repeat; it is sampled once at time 0 and ends.
  const bool loops = clip.wrap == ClipWrap::Loop && clip.length > 0;
  const bool done = !loops && time_ >= clip.length;
  // The last sample lands on the end: a clip of length 1 at time 1.02 is sampled at 1.
  const float t = PoseTimes(time_, clip.length, loops).first;
  if (done) playing_.clear();  // before sampling: a sample may start another clip
  if (clip.sample) clip.sample(gameObject(), t);
}

// ---------------------------------------------------------------- ready-made clips

namespace clips {

AnimationClip Pulse(std::string name, float amplitude, float period, ClipWrap wrap, Vec3 baseScale) {
  AnimationClip clip;
  clip.name = std::move(name);
  clip.length = period;
  clip.wrap = wrap;
  clip.sample = [amplitude, period, baseScale](GameObject& target, float t) {
    // Half a sine wave, 0 at both ends and 1 in the middle, so loops join without a jump.
    // Amplitude 0.2 peaks at 1.2 times the base scale.
    const float arch = period > 0 ? dmath::Sin(math::kPi * t / period) : 0.0f;
    // Scaled from baseScale, not from the current scale, so repeated samples do not add up.
    target.transform().SetLocalScale(baseScale * (1.0f + amplitude * arch));
  };
  return clip;
}

AnimationClip Pop(std::string name, float fromScale, float overshoot, float duration, Vec3 baseScale) {
  AnimationClip clip;
  clip.name = std::move(name);
  clip.length = duration;
  clip.sample = [fromScale, overshoot, duration, baseScale](GameObject& target, float t) {
    constexpr float kPeak = 0.6f;  // share of the duration spent growing
    // Without a duration the clip goes straight to its end, the base scale.
    const float u = duration > 0 ? math::Clamp01(t / duration) : 1.0f;
    const float peak = 1.0f + overshoot;
    float factor;
    if (u < kPeak) {
      const float k = u / kPeak;
      // From 0 with overshoot 0.1, u = 0.3 gives k = 0.5 and weight 0.75, so the factor is 0.825
      // on its way to 1.1.
      factor = math::LerpUnclamped(fromScale, peak, 1.0f - (1.0f - k) * (1.0f - k));  // fast out, slowing
    } else {
      const float k = (u - kPeak) / (1.0f - kPeak);
      // Starts at the same peak with k = 0, so the two parts meet without a jump; at u = 0.8 a
      // peak of 1.1 has eased to 1.05.
      factor = math::LerpUnclamped(peak, 1.0f, k * k * (3.0f - 2.0f * k));
    }
    target.transform().SetLocalScale(baseScale * factor);
  };
  return clip;
}

AnimationClip Slide(std::string name, Vec3 from, Vec3 to, float duration) {
  AnimationClip clip;
  clip.name = std::move(name);
  clip.length = duration;
  clip.sample = [from, to, duration](GameObject& target, float t) {
    const float u = duration > 0 ? math::Clamp01(t / duration) : 1.0f;
    // Eases in and out: a quarter of the way through the time, about 0.16 of the distance is
    // covered.
    target.transform().SetLocalPosition(math::LerpUnclamped(from, to, u * u * (3.0f - 2.0f * u)));
  };
  return clip;
}

}  // namespace clips
}  // namespace engine
