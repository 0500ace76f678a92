/*
 * Runs timed value changes: a maker such as ScaleTo or FloatTo reads the start value at the call,
 * wraps the blend in a function and hands it to TweenService::Add. A hidden component calls
 * Advance, which works out progress from the game clock, eases it and passes it to that function.
 * The service's list owns the tween states and a Tweener holds only a weak link, so a handle goes
 * empty once its ended tween has been swept out. Killing or completing marks a tween done at once,
 * but its entry stays until the end of an Advance.
 */
#include "engine/tween.h"

#include <algorithm>
#include <cmath>

#include "engine/det_math.h"
#include "engine/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/world.h"

namespace engine {

namespace detail {

struct TweenState {
  Ref<Object> target;
  const Object* key = nullptr;  // identity for KillTweensOf, even once the target is gone
  double startClock = 0;        // game clock when made
  // Lets Advance leave a tween alone for the rest of the frame it was made in.
  uint64_t madeInFrame = 0;
  float duration = 0;
  float elapsed = 0;
  Ease ease = kDefaultEase;
  std::function<void(float)> apply;
  std::function<void()> onComplete;
  bool done = false;

  // Marks the tween ended and, when the target still lives, shows the end value and calls back.
  void Finish() {
    // Set before the calls below, so a Complete, Kill or OnComplete made from inside them finds
    // the tween ended and does nothing.
    done = true;
    elapsed = duration;
    if (!target) return;
    if (apply) apply(1.0f);
    if (onComplete) {
      const std::function<void()> callback = std::move(onComplete);  // once only, even if it re-enters
      onComplete = nullptr;
      callback();
    }
  }
};

/// Advances the world's tweens once per frame. Lives on the hidden "TweenDriver" object.
class TweenDriver final : public Component {
 protected:
  void Update() override { world().service<TweenService>().Advance(world()); }
};

}  // namespace detail

// The input is clamped first, so progress outside 0 to 1 gives the end values. The InOut curves
// join two mirrored halves: InOutQuad gives 0.125 at 0.25 and 0.875 at 0.75.
float Eased(Ease ease, float t) {
  t = math::Clamp01(t);
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return t * (2.0f - t);
    case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: {
      const float u = 1.0f - t;
      return 1.0f - u * u * u;
    }
    case Ease::InOutCubic: {
      if (t < 0.5f) return 4.0f * t * t * t;
      const float u = 1.0f - t;
      return 1.0f - 4.0f * u * u * u;
    }
    // The end is returned as exactly 1, because the makers compare with 1 to decide when to set
    // the exact end value.
    case Ease::InOutSine: return t >= 1.0f ? 1.0f : 0.5f * (1.0f - dmath::Cos(math::kPi * t));
  }
  // A value that matches no case is treated as linear.
  return t;
}

// ---------------------------------------------------------------- Tweener

bool Tweener::IsActive() const {
  const auto state = state_.lock();
  // False as soon as the target is gone, even before Advance has marked the tween done.
  return state && !state->done && state->target;
}

Tweener& Tweener::OnComplete(std::function<void()> callback) {
  // Replaces an earlier callback. On an ended or empty handle the new one is dropped, not called.
  if (const auto state = state_.lock(); state && !state->done) state->onComplete = std::move(callback);
  return *this;
}

Tweener& Tweener::SetEase(Ease ease) {
  // Takes effect at the next step with the elapsed time unchanged, so a change halfway through can
  // make the value jump.
  if (const auto state = state_.lock(); state && !state->done) state->ease = ease;
  return *this;
}

void Tweener::Complete() {
  if (const auto state = state_.lock(); state && !state->done) state->Finish();
}

void Tweener::Kill() {
  // The value stays where the last step left it, and neither function is called. The entry itself
  // is left for Advance to remove, so this can be called from within its loop.
  if (const auto state = state_.lock(); state && !state->done) {
    state->done = true;
    state->onComplete = nullptr;
  }
}

float Tweener::duration() const {
  const auto state = state_.lock();
  // Zero also means that the tween has been swept out, not just that it had no length.
  return state ? state->duration : 0.0f;
}

float Tweener::elapsed() const {
  const auto state = state_.lock();
  return state ? state->elapsed : 0.0f;
}

// ---------------------------------------------------------------- TweenService

// A fixed stream: shakes look the same on every run.
TweenService::TweenService() : random_(0x7ee17ee17ee1ULL, 0x5eed5ULL) {}
TweenService::~TweenService() = default;

Tweener TweenService::Add(World& world, Ref<Object> target, float duration, std::function<void(float)> apply) {
  auto state = std::make_shared<detail::TweenState>();
  // Taken before the move on the next line empties `target`.
  state->key = target.get();
  state->target = std::move(target);
  state->startClock = world.time().time;
  state->madeInFrame = world.time().frameCount;
  // Negative and NaN durations become zero as well, since neither compares greater than zero.
  state->duration = duration > 0 ? duration : 0.0f;
  state->apply = std::move(apply);
  tweens_.push_back(state);
  // The driver is made with the first tween, and is kept across scene loads because the service's
  // tweens depend on it to move.
  if (!driver_) {
    GameObject* go = world.CreateObject("TweenDriver");
    go->DontDestroyOnLoad();
    go->AddComponent<detail::TweenDriver>();
    driver_ = go;
  }
  return Tweener(std::move(state));
}

void TweenService::Advance(World& world) {
  const double now = world.time().time;
  const uint64_t frame = world.time().frameCount;
  // Callbacks may add tweens (appended) or complete and kill others; index, never hold references.
  const size_t count = tweens_.size();
  // The shared pointer copied in the loop keeps the state alive during its callbacks, even if the
  // list reallocates. Entries are erased only after the loop, so the indices stay valid.
  for (size_t i = 0; i < count; ++i) {
    const std::shared_ptr<detail::TweenState> state = tweens_[i];
    if (state->done) continue;
    if (!state->target) {
      state->done = true;
      continue;
    }
    // The first step waits for the next frame, so even a zero-length tween does not end in the
    // frame that made it.
    if (state->madeInFrame == frame && world.inFrame()) continue;  // made during this frame
    const double run = now - state->startClock;
    // Must come before the division below, which needs a duration above zero.
    if (DurationReached(run, state->duration)) {
      state->Finish();
      continue;
    }
    state->elapsed = static_cast<float>(run);
    if (state->apply) state->apply(Eased(state->ease, static_cast<float>(run / static_cast<double>(state->duration))));
  }
  std::erase_if(tweens_, [](const std::shared_ptr<detail::TweenState>& s) { return s->done; });
}

int TweenService::KillTweensOf(const Object& target) {
  int killed = 0;
  for (const auto& state : tweens_) {
    // Matches the exact object the tween was made for: ScaleTo and ShakeScale use the GameObject,
    // FadeTo the CanvasGroup itself.
    if (state->done || state->key != &target) continue;
    state->done = true;
    state->onComplete = nullptr;
    ++killed;
  }
  return killed;
}

int TweenService::activeCount() const {
  return static_cast<int>(
      std::count_if(tweens_.begin(), tweens_.end(),
                    [](const std::shared_ptr<detail::TweenState>& s) { return !s->done && s->target; }));
}

// ---------------------------------------------------------------- tween makers

Tweener ScaleTo(Transform& target, Vec3 endValue, float duration) {
  GameObject& go = target.gameObject();
  const Vec3 from = target.localScale();
  Transform* t = &target;
  return go.world().service<TweenService>().Add(go.world(), Ref<Object>(&go), duration, [t, from, endValue](float e) {
    // The end value is set directly, as the blend could miss it by a rounding error. The plain
    // pointer `t` is used only after the tween has checked that its target still lives.
    t->SetLocalScale(e >= 1.0f ? endValue : from + (endValue - from) * e);
  });
}

namespace {

Vec3 RandomUnit(Random& random) {
  // Uniform on the sphere: height uniform in [-1, 1], angle uniform around.
  const float z = random.Range(-1.0f, 1.0f);
  const float angle = random.Range(0.0f, 2.0f * math::kPi);
  // Radius of the circle at height z; the max keeps a rounding error near the poles from giving
  // the root of a negative number.
  const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
  return {r * dmath::Cos(angle), r * dmath::Sin(angle), z};
}

// The points a shake passes through: the start, one point per excursion, and the start again.
std::vector<Vec3> ShakePath(Random& random, Vec3 start, float duration, Vec3 strength, int vibrato, float randomness,
                            bool fadeOut) {
  // `vibrato` counts excursions per second: 10 over 0.5 seconds gives 5, so 7 points and 6
  // segments. There is at least one.
  const int excursions = std::max(1, static_cast<int>(std::lround(static_cast<double>(vibrato) * duration)));
  const float spread = std::clamp(randomness, 0.0f, 180.0f);
  std::vector<Vec3> points;
  points.reserve(static_cast<size_t>(excursions) + 2);
  points.push_back(start);
  Vec3 direction = RandomUnit(random);
  for (int i = 0; i < excursions; ++i) {
    if (i > 0) {
      // Swing back through the start, turned by up to `spread` degrees about a random axis across it.
      const Vec3 back = -direction;
      Vec3 axis = glm::cross(back, RandomUnit(random));
      // The random vector was almost parallel to `back`, so the cross product gives no usable
      // axis. A coordinate axis well away from `back` takes its place.
      if (glm::dot(axis, axis) < 1e-8f)
        axis = glm::cross(back, std::abs(back.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 1, 0));
      direction = math::Normalize(math::AngleAxis(random.Range(-spread, spread), axis) * back);
    }
    // With 5 excursions the fading sizes are 1, 0.8, 0.6, 0.4 and 0.2.
    const float size = fadeOut ? static_cast<float>(excursions - i) / static_cast<float>(excursions) : 1.0f;
    // Strength scales each axis separately, so a zero component leaves that axis still.
    points.push_back(start + direction * strength * size);
  }
  points.push_back(start);
  return points;
}

}  // namespace

Tweener ShakeScale(Transform& target, float duration, Vec3 strength, int vibrato, float randomness, bool fadeOut) {
  GameObject& go = target.gameObject();
  TweenService& service = go.world().service<TweenService>();
  const Vec3 start = target.localScale();
  std::vector<Vec3> path = ShakePath(service.random(), start, duration, strength, vibrato, randomness, fadeOut);
  Transform* t = &target;
  return service.Add(go.world(), Ref<Object>(&go), duration, [t, path = std::move(path)](float e) {
    const size_t segments = path.size() - 1;
    if (e >= 1.0f) {
      t->SetLocalScale(path.back());
      return;
    }
    const float at = std::max(0.0f, e) * static_cast<float>(segments);
    // With 6 segments, e = 0.25 gives at = 1.5, halfway from point 1 to point 2. The min keeps i +
    // 1 inside the path.
    const size_t i = std::min(segments - 1, static_cast<size_t>(at));
    const float f = at - static_cast<float>(i);
    t->SetLocalScale(path[i] + (path[i + 1] - path[i]) * f);
  });
}

Tweener ShakeScale(Transform& target, float duration, float strength, int vibrato, float randomness, bool fadeOut) {
  return ShakeScale(target, duration, Vec3(strength), vibrato, randomness, fadeOut);
}

Tweener FadeTo(ui::CanvasGroup& group, float endAlpha, float duration) {
  ui::CanvasGroup* g = &group;
  return FloatTo(
      group, [g] { return g->alpha(); }, [g](float a) { g->SetAlpha(a); }, endAlpha, duration);
}

Tweener FloatTo(Object& owner, const std::function<float()>& getter, std::function<void(float)> setter, float endValue,
                float duration) {
  World* world = nullptr;
  if (auto* go = dynamic_cast<GameObject*>(&owner))
    world = &go->world();
  else if (auto* c = dynamic_cast<Component*>(&owner))
    world = &c->world();
  // The empty handle returned here accepts later calls and ignores them.
  if (!world || !setter) return {};
  // Read once, now; later changes to the source value do not move the start.
  const float from = getter ? getter() : 0.0f;
  return world->service<TweenService>().Add(*world, Ref<Object>(&owner), duration,
                                            [from, endValue, set = std::move(setter)](float e) {
                                              set(e >= 1.0f ? endValue : from + (endValue - from) * e);
                                            });
}

}  // namespace engine
