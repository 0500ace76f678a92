#include "sim/bots.h"

#include <algorithm>
#include <cmath>

#include "engine/det_math.h"

namespace sim {
namespace {

constexpr float kRayLength = 200;    // the shot solution scales the forward vector by this
constexpr float kTurnRate = 0.3f;    // degrees per second per unit of accumulated drag
constexpr float kDragScale = 0.5f;   // the drag is scaled by 512 / width x 0.5
constexpr float kGain = 5;           // 1/s: how fast the steady bot closes the angle
constexpr float kMaxRate = 40;       // degrees per second
constexpr float kLatestAim = 0.80f;  // the steady bot lets go by this aim value at the latest
constexpr float kMaxOffset = 300;    // pixels from the press point

float Degrees(float radians) { return radians * 57.29577951308232f; }

engine::Vec3 Wind(const Sight& s) { return s.windDirection * s.windIntensity * (1 - s.windResistance / 100); }

// Finger offset that makes the view turn at this rate (yaw, pitch; degrees per second).
engine::Vec2 OffsetForRate(engine::Vec2 rate, int screenWidth) {
  const float scale = 512.0f / static_cast<float>(screenWidth) * kDragScale;
  // Dragging up (screen y grows) turns the pitch up, that is towards negative pitch.
  return {rate.x / kTurnRate / scale, -rate.y / kTurnRate / scale};
}

class SteadyBot final : public Bot {
 public:
  explicit SteadyBot(uint64_t seed) : random_(seed ^ 0x5354454144ULL) {}

  void BeginShot() override {
    releaseAim_ = random_.Range(0.82f, 0.97f);
    settled_ = 0;
    previous_.reset();
  }
  engine::Vec2 PressPoint(int width, int height) override {
    return {static_cast<float>(width) * 0.5f, static_cast<float>(height) * 0.5f};
  }

  Hand Aim(const Sight& s) override {
    Hand hand;
    const TargetSeen* target = Nearest(s);
    if (!target) {
      hand.release = s.aimValue <= kLatestAim;
      return hand;
    }
    const engine::Vec3 wind = Wind(s);
    const engine::Vec2 want = YawPitch(ForwardForHit(s.cameraPosition, target->centre, wind));
    const engine::Vec2 have = YawPitch(s.cameraForward);
    const engine::Vec2 error = want - have;
    // The target may move: follow its angular speed as well as closing the gap.
    engine::Vec2 follow{0};
    if (previous_ && s.dt > 0) follow = (want - *previous_) / static_cast<float>(s.dt);
    previous_ = want;
    engine::Vec2 rate = error * kGain + follow;
    rate.x = std::clamp(rate.x, -kMaxRate, kMaxRate);
    rate.y = std::clamp(rate.y, -kMaxRate, kMaxRate);
    hand.offset = OffsetForRate(rate, s.screenWidth);
    hand.offset.x = std::clamp(hand.offset.x, -kMaxOffset, kMaxOffset);
    hand.offset.y = std::clamp(hand.offset.y, -kMaxOffset, kMaxOffset);

    // Good enough: within a quarter of the centre disc's width, seen from here.
    const float distance = glm::length(target->centre - s.cameraPosition);
    const float centreDisc = target->radius / static_cast<float>(std::max(1, target->rings));
    const float tolerance = Degrees(engine::dmath::Atan2(centreDisc * 0.25f, std::max(distance, 1e-3f)));
    settled_ = glm::length(error) < tolerance ? settled_ + 1 : 0;
    hand.release = (settled_ >= 4 && s.aimValue <= releaseAim_) || s.aimValue <= kLatestAim;
    return hand;
  }

 private:
  // The target closest to where the view points now.
  static const TargetSeen* Nearest(const Sight& s) {
    const TargetSeen* best = nullptr;
    float bestCos = -2;
    for (const TargetSeen& t : s.targets) {
      const engine::Vec3 to = t.centre - s.cameraPosition;
      const float length = glm::length(to);
      if (length < 1e-4f) continue;
      const float c = glm::dot(to / length, s.cameraForward);
      if (c > bestCos) bestCos = c, best = &t;
    }
    return best;
  }

  engine::Random random_;
  float releaseAim_ = 0.9f;
  int settled_ = 0;
  std::optional<engine::Vec2> previous_;
};

class QuickBot final : public Bot {
 public:
  engine::Vec2 PressPoint(int width, int height) override {
    return {static_cast<float>(width) * 0.5f, static_cast<float>(height) * 0.5f};
  }
  Hand Aim(const Sight& s) override {
    Hand hand;
    hand.release = s.aimSeconds >= 0.1;
    return hand;
  }
};

class WildBot final : public Bot {
 public:
  explicit WildBot(uint64_t seed) : random_(seed ^ 0x57494c44ULL) {}
  void BeginShot() override {
    hold_ = random_.Range(0.2f, 3.5f);
    offset_ = engine::Vec2(0);
    step_ = RandomStep();
  }
  engine::Vec2 PressPoint(int width, int height) override {
    return {random_.Range(0.2f, 0.8f) * static_cast<float>(width),
            random_.Range(0.3f, 0.7f) * static_cast<float>(height)};
  }
  Hand Aim(const Sight& s) override {
    // A wandering hand: the drift changes now and then, the finger stays near where it went down.
    if (random_.Range(0, 20) == 0) step_ = RandomStep();
    offset_ += step_;
    offset_.x = std::clamp(offset_.x, -kMaxOffset * 0.6f, kMaxOffset * 0.6f);
    offset_.y = std::clamp(offset_.y, -kMaxOffset * 0.6f, kMaxOffset * 0.6f);
    Hand hand;
    hand.offset = offset_;
    hand.release = s.aimSeconds >= hold_;
    return hand;
  }

 private:
  // Two draws in separate statements: the order of a call's arguments is the compiler's choice
  // (gcc right to left, clang left to right), and the same seed must drag the same way on every
  // build. y first, as the bot has always drawn natively.
  engine::Vec2 RandomStep() {
    const float y = random_.Range(-6.0f, 6.0f);
    const float x = random_.Range(-6.0f, 6.0f);
    return {x, y};
  }

  engine::Random random_;
  float hold_ = 1;
  engine::Vec2 offset_{0};
  engine::Vec2 step_{0};
};

}  // namespace

engine::Vec2 YawPitch(engine::Vec3 d) {
  const float length = glm::length(d);
  if (length < 1e-6f) return engine::Vec2(0);
  d /= length;
  return {Degrees(engine::dmath::Atan2(d.x, d.z)), Degrees(engine::dmath::Asin(std::clamp(-d.y, -1.0f, 1.0f)))};
}

engine::Vec3 ForwardForHit(engine::Vec3 camera, engine::Vec3 target, engine::Vec3 wind) {
  const engine::Vec3 to = target - camera;
  const float length = glm::length(to);
  if (length < 1e-6f) return {0, 0, 1};
  const engine::Vec3 u = to / length;
  // forward x 200 + wind = lambda x u with |forward| = 1: solve |lambda u - wind| = 200.
  const float wu = glm::dot(wind, u);
  const float root = wu * wu - glm::dot(wind, wind) + kRayLength * kRayLength;
  const float lambda = wu + std::sqrt(std::max(root, 0.0f));
  return glm::normalize(lambda * u - wind);
}

std::optional<engine::Vec3> PredictedHit(engine::Vec3 camera, engine::Vec3 forward, engine::Vec3 wind, float planeZ) {
  const engine::Vec3 d = forward * kRayLength + wind;
  if (std::abs(d.z) < 1e-6f) return std::nullopt;
  const float t = (planeZ - camera.z) / d.z;
  if (t <= 0) return std::nullopt;
  return camera + d * t;
}

std::unique_ptr<Bot> MakeBot(BotKind kind, uint64_t engineSeed) {
  switch (kind) {
    case BotKind::Steady: return std::make_unique<SteadyBot>(engineSeed);
    case BotKind::Quick: return std::make_unique<QuickBot>();
    case BotKind::Wild: return std::make_unique<WildBot>(engineSeed);
  }
  return std::make_unique<SteadyBot>(engineSeed);
}

}  // namespace sim
