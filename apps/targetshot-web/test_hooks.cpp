#include "test_hooks.h"

// Exported to the page's JavaScript (all return JSON but ts_store_int; strings stay valid until the
// next call of the same function):
//   ts_state()                 what the screen shows, the match, the frame figures
//   ts_object_rect(name)       the first active object of that name ("lobby:card0": the lobby's first
//                              tournament card), its rectangle in canvas pixels, origin top-left
//   ts_button_rect(label)      the same for the reachable button that reads label
//   ts_store_int(key, absent)  a saved value, or absent when it is not stored
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "audio/settings_switch.h"
#include "boost_hud/counter.h"
#include "engine/camera.h"
#include "engine/compat.h"
#include "engine/store.h"
#include "engine/template.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "match/magistrate.h"
#include "sdl/platform.h"
#include "shooting/shooting_bullet.h"
#include "shooting/shooting_gun.h"
#include "shooting/shooting_player_controller.h"
#include "shooting/shooting_target.h"
#include "sim/bots.h"
#include "sim/eye.h"
#include "tournament_local/lobby_view.h"
#include "tournament_local/local_service.h"
#include "tournament_local/replay_player.h"
#include "tutorial/tutorial_controller.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#define TS_EXPORT extern "C" EMSCRIPTEN_KEEPALIVE
#else
#define TS_EXPORT extern "C"
#endif

namespace web_hooks {
namespace {

using Json = nlohmann::ordered_json;

// Milliseconds since the page's navigation began (performance.now()); natively since first use.
double NowMs() {
#ifdef __EMSCRIPTEN__
  return emscripten_get_now();
#else
  static const auto start = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
#endif
}

struct Mean {
  double sum = 0;
  uint64_t count = 0;
  void Add(double value) {
    sum += value;
    ++count;
  }
  Json ToJson() const { return count ? Json(sum / static_cast<double>(count)) : Json(nullptr); }
};

// Microseconds per frame part, over a run of frames.
struct FrameTimes {
  Mean frame, events, step, render, present, realDelta;
  Json ToJson() const {
    Json j;
    j["frames"] = frame.count;
    j["frameUs"] = frame.ToJson();
    j["eventsUs"] = events.ToJson();
    j["stepUs"] = step.ToJson();
    j["renderUs"] = render.ToJson();
    j["presentUs"] = present.ToJson();
    j["realDeltaMs"] = realDelta.ToJson();
    return j;
  }
};

bool Shown(const engine::GameObject* object) { return object && object->activeInHierarchy(); }

// The match as far as the screen tells it: the machine closed, the status line up, no finish yet.
struct MatchView {
  Magistrate* referee = nullptr;
  ShootingPlayerController* shooter = nullptr;
  bool machine = false;
  bool started = false;
  bool finish = false;
  /// The pause or leave window is up, or the game clock is stopped.
  bool paused = false;
  int shotIcons = 0;
};

MatchView LookAtMatch(const engine::World& world) {
  MatchView v;
  if (world.activeScene() != "Game") return v;
  v.referee = Magistrate::Instance.get();
  if (!v.referee) return v;
  v.shooter = ShootingPlayerController::instance().get();
  // The machine hides its own object when it closes, and its window goes once it has popped out.
  v.machine = world.Find("BoostMachine") || world.Find("BoostWindow");
  v.finish = Shown(v.referee->FinishWindow.get());
  v.paused = Shown(v.referee->SettingsWindow.get()) || Shown(v.referee->ExitWindow.get()) || world.timeScale() == 0;
  for (const engine::Ref<engine::ui::Image>& icon : v.referee->Bullets)
    if (icon && icon->gameObject().activeInHierarchy()) ++v.shotIcons;
  v.started = !v.machine && v.shooter && !sim::Eye::Read(v.referee->StatusText.get()).empty();
  return v;
}

// The steady bot's hand in the page: frame by frame instead of the simulator's loop, pressing and
// dragging the platform's pointer like a finger. It only aims; every button is left to the tests.
class AimingHand {
 public:
  AimingHand(engine::World& world, engine::PrimaryPointer& pointer, unsigned long long seed)
      : world_(world), pointer_(pointer), eye_(world), bot_(sim::MakeBot(sim::BotKind::Steady, seed)) {}

  /// Between the events and the step: what the finger does this frame.
  void BeforeStep() {
    const MatchView match = LookAtMatch(world_);
    // A paused match waits for the player's own finger (to resume it): the bot's must be off the
    // screen, or the first finger down would keep the pointer.
    if (!match.started || match.finish || match.paused || !match.shooter) {
      if (phase_ != Phase::Idle) pointer_.MouseUp(finger_);
      phase_ = Phase::Idle;
      still_ = 0;
      // The view's home is the match's: learnt again only in the next one.
      if (!match.started || match.finish) homeKnown_ = false;
      return;
    }
    ShootingPlayerController& shooter = *match.shooter;
    const PlayerGamingStatus status = shooter.gamingStatus();
    const double now = world_.time().realtime;
    switch (phase_) {
      case Phase::Idle:
        if (match.shotIcons > 0 && Ready(shooter)) Press();
        break;
      case Phase::Pressing:
        if (status == PlayerGamingStatus::Aim) {
          phase_ = Phase::Aiming;
          aimFrames_ = 0;
        } else if ((status == PlayerGamingStatus::Wait && now - pressedAt_ > 0.6) || now - pressedAt_ > 3) {
          // The touch was not taken (the shooter was not ready after all), or the aim-in (1.1 s)
          // never ended: lift and look again.
          pointer_.MouseUp(finger_);
          phase_ = Phase::Idle;
          still_ = 0;
        }
        break;
      case Phase::Aiming: Aim(shooter, status); break;
    }
  }

  const char* phaseName() const {
    switch (phase_) {
      case Phase::Idle: return "idle";
      case Phase::Pressing: return "pressing";
      case Phase::Aiming: return "aiming";
    }
    return "";
  }
  int shotsReleased() const { return released_; }
  bool aiming() const { return phase_ == Phase::Aiming; }

 private:
  enum class Phase { Idle, Pressing, Aiming };

  // At rest, unzoomed and back home for a few frames: the hit view is over and a touch will start
  // the next shot.
  bool Ready(ShootingPlayerController& shooter) {
    engine::Camera* camera = shooter.mainCamera();
    if (!camera || shooter.gamingStatus() != PlayerGamingStatus::Wait) {
      still_ = 0;
      return false;
    }
    const engine::Vec3 position = camera->gameObject().transform().position();
    if (!homeKnown_) {
      home_ = position;
      homeKnown_ = true;
    }
    const bool rest = glm::length(position - home_) < 0.25f &&
                      std::abs(camera->fieldOfView - shooter.standardField) < 0.5f;
    still_ = rest ? still_ + 1 : 0;
    return still_ >= 6;
  }

  void Press() {
    bot_->BeginShot();
    press_ = bot_->PressPoint(world_.screen().width, world_.screen().height);
    // A finger on a button would press the button: slide down until the world is under it.
    const float height = static_cast<float>(world_.screen().height);
    for (int i = 0; i < 40 && eye_.OverUI(press_); ++i) press_.y = std::max(0.0f, press_.y - height / 40);
    finger_ = press_;
    pointer_.MouseDown(press_);
    pressedAt_ = world_.time().realtime;
    phase_ = Phase::Pressing;
  }

  void Aim(ShootingPlayerController& shooter, PlayerGamingStatus status) {
    if (status != PlayerGamingStatus::Aim) {
      // Fired by itself at the end of the aiming time.
      Release();
      return;
    }
    // The drag is based where the finger went down: keep still for the first frames of aiming.
    if (++aimFrames_ <= 2) return;
    const sim::Hand hand = bot_->Aim(Look(shooter));
    if (hand.release) {
      Release();
      return;
    }
    finger_ = press_ + hand.offset;
    finger_.x = std::clamp(finger_.x, 0.0f, static_cast<float>(world_.screen().width - 1));
    finger_.y = std::clamp(finger_.y, 0.0f, static_cast<float>(world_.screen().height - 1));
    pointer_.MouseMove(finger_);
  }

  void Release() {
    pointer_.MouseUp(finger_);
    ++released_;
    phase_ = Phase::Idle;
    still_ = 0;
  }

  // What the screen shows while aiming: the view, the targets, the wind arrow and text, the aim bar.
  sim::Sight Look(ShootingPlayerController& shooter) const {
    sim::Sight s;
    s.screenWidth = world_.screen().width;
    s.screenHeight = world_.screen().height;
    s.aimSeconds = world_.time().time - static_cast<double>(shooter.aimStartTime);
    s.aimValue = shooter.getAimValue();
    s.dt = world_.time().deltaTime > 0 ? world_.time().deltaTime : 1.0 / 60.0;
    if (engine::Camera* camera = shooter.mainCamera()) {
      s.cameraPosition = camera->gameObject().transform().position();
      s.cameraForward = camera->gameObject().transform().forward();
    }
    for (ShootingTarget* target : world_.FindObjectsOfType<ShootingTarget>())
      s.targets.push_back(
          {target->gameObject().transform().position(), target->targetRadius, std::max(1, target->ringCount())});
    if (const Magistrate* referee = Magistrate::Instance.get()) {
      s.windIntensity = sim::Eye::WindFromText(sim::Eye::Read(referee->WindText.get()));
      if (const engine::ui::Image* arrow = referee->WindArrow.get())
        s.windDirection = sim::Eye::WindFromArrow(arrow->gameObject().transform().localEulerAngles().z);
    }
    if (ShootingGun* gun = shooter.gunController(); gun && gun->bulletPref)
      if (ShootingBullet* bullet = gun->bulletPref->PrototypeComponent<ShootingBullet>(world_);
          bullet && bullet->windResistance)
        s.windResistance = bullet->windResistance->value;
    return s;
  }

  engine::World& world_;
  engine::PrimaryPointer& pointer_;
  sim::Eye eye_;
  std::unique_ptr<sim::Bot> bot_;
  Phase phase_ = Phase::Idle;
  engine::Vec2 press_{0};
  engine::Vec2 finger_{0};
  double pressedAt_ = 0;
  int aimFrames_ = 0;
  int still_ = 0;
  bool homeKnown_ = false;
  engine::Vec3 home_{0};
  int released_ = 0;
};

struct Page {
  engine::World* world = nullptr;
  sdl::Platform* platform = nullptr;
  tournament_local::LocalTournamentService* service = nullptr;
  std::string bot;
  std::unique_ptr<AimingHand> hand;
  uint64_t frames = 0;
  uint64_t stepped = 0;
  std::optional<double> firstFrameMs;
  std::optional<double> firstMenuMs;
  FrameTimes all;
  FrameTimes match;   // frames of a match under way: the machine closed, the finish not shown
  FrameTimes aiming;  // of those, the frames the bot's finger aims in
  uint64_t matchesSeen = 0;
  bool inMatch = false;
};

Page& ThePage() {
  static Page page;
  return page;
}

// Outlives the pages: the game's world is made again after a replay.
std::optional<Json>& LastReplay() {
  static std::optional<Json> replay;
  return replay;
}

bool LobbyShown(const Page& p) {
  tournament_local::LobbyView* lobby = p.service ? p.service->lobby() : nullptr;
  return p.service && p.service->screenTaken() && lobby && Shown(lobby->root());
}

bool MenuShown(const Page& p) {
  return p.world->activeScene() == "MainMenu" && !LobbyShown(p) && Shown(p.world->Find("Play"));
}

// The object the tests name: "lobby:cardN" is the lobby's N-th tournament card, anything else the
// first active object of that name.
engine::GameObject* Named(const Page& p, std::string_view name) {
  constexpr std::string_view kCard = "lobby:card";
  if (name.substr(0, kCard.size()) == kCard) {
    tournament_local::LobbyView* lobby = p.service ? p.service->lobby() : nullptr;
    if (!lobby) return nullptr;
    size_t index = 0;
    const std::string_view digits = name.substr(kCard.size());
    if (std::from_chars(digits.data(), digits.data() + digits.size(), index).ec != std::errc()) return nullptr;
    const auto& cards = lobby->tournamentButtons();
    if (index >= cards.size() || !cards[index]) return nullptr;
    return &cards[index]->gameObject();
  }
  return p.world->Find(name);
}

// Canvas pixels with the origin at the top left, as the page's pointer events need them; the
// engine's screen has its origin at the bottom left.
std::string RectJson(const Page& p, engine::GameObject* object) {
  Json j;
  const int width = p.world->screen().width;
  const int height = p.world->screen().height;
  // Only interface objects have a screen rectangle; looking must not give the others one.
  const engine::ui::RectTransform* rect = object ? object->GetComponent<engine::ui::RectTransform>() : nullptr;
  j["found"] = rect && Shown(object);
  j["screenWidth"] = width;
  j["screenHeight"] = height;
  if (!rect) return j.dump();
  const engine::Rect r = rect->ScreenRect();
  j["x"] = r.x;
  j["y"] = static_cast<float>(height) - (r.y + r.height);
  j["width"] = r.width;
  j["height"] = r.height;
  j["centreX"] = r.x + r.width * 0.5f;
  j["centreY"] = static_cast<float>(height) - (r.y + r.height * 0.5f);
  engine::ui::Button* button = object->GetComponent<engine::ui::Button>();
  j["button"] = button != nullptr;
  j["reachable"] = button && sim::Eye(*p.world).Reachable(*button);
  // A settings switch: what its slider shows, on or off.
  if (const SettingsSwitch* toggle = object->GetComponent<SettingsSwitch>()) {
    const engine::ui::Slider* slider = toggle->ControllingSlider.get();
    j["switchOn"] = slider ? slider->value() > 0.5f : toggle->Activated;
  }
  return j.dump();
}

const char* Keep(std::string& slot, std::string value) {
  slot = std::move(value);
  return slot.c_str();
}

}  // namespace

void Attach(engine::World& world, sdl::Platform& platform, tournament_local::LocalTournamentService& service,
            const std::string& bot, unsigned long long engineSeed) {
  Page& p = ThePage();
  p = Page{};
  p.world = &world;
  p.platform = &platform;
  p.service = &service;
  p.bot = bot == "steady" ? bot : std::string();
  if (!p.bot.empty()) p.hand = std::make_unique<AimingHand>(world, platform.pointer(), engineSeed);
}

void Detach() { ThePage() = Page{}; }

void ReplayEnded(const tournament_local::ReplayVerdict& verdict) {
  Json j;
  j["recordedScore"] = verdict.recordedScore;
  j["replayedScore"] = verdict.replayedScore ? Json(*verdict.replayedScore) : Json(nullptr);
  j["verified"] = verdict.verified;
  j["description"] = verdict.Describe();
  LastReplay() = std::move(j);
}

bool Frame(double realDeltaSeconds) {
  Page& p = ThePage();
  if (!p.platform) return false;
  const double t0 = NowMs();
  p.platform->PumpEvents();
  if (p.hand) p.hand->BeforeStep();
  const double t1 = NowMs();
  const bool stepped = p.platform->Step(realDeltaSeconds);
  const double t2 = NowMs();
  p.platform->Render();
  const double t3 = NowMs();
  p.platform->Present();
  const double t4 = NowMs();

  ++p.frames;
  if (stepped) ++p.stepped;
  if (!p.firstFrameMs) p.firstFrameMs = t4;
  if (!p.firstMenuMs && MenuShown(p)) p.firstMenuMs = t4;
  const MatchView match = LookAtMatch(*p.world);
  const bool inMatch = match.started && !match.finish;
  if (inMatch && !p.inMatch) ++p.matchesSeen;
  p.inMatch = inMatch;
  const bool aiming = inMatch && p.hand && p.hand->aiming();
  for (FrameTimes* times : {&p.all, inMatch ? &p.match : nullptr, aiming ? &p.aiming : nullptr}) {
    if (!times) continue;
    times->frame.Add((t4 - t0) * 1000);
    times->events.Add((t1 - t0) * 1000);
    times->step.Add((t2 - t1) * 1000);
    times->render.Add((t3 - t2) * 1000);
    times->present.Add((t4 - t3) * 1000);
    times->realDelta.Add(realDeltaSeconds * 1000);
  }
  return stepped;
}

}  // namespace web_hooks

using web_hooks::Page;
using web_hooks::ThePage;

TS_EXPORT const char* ts_state() {
  static std::string out;
  const Page& p = ThePage();
  web_hooks::Json j;
  if (!p.world) {
    j["attached"] = false;
    j["lastReplay"] = web_hooks::LastReplay() ? *web_hooks::LastReplay() : web_hooks::Json(nullptr);
    return web_hooks::Keep(out, j.dump());
  }
  engine::World& world = *p.world;
  j["attached"] = true;
  j["scene"] = world.activeScene();
  j["frames"] = p.frames;
  j["stepped"] = p.stepped;
  j["screenWidth"] = world.screen().width;
  j["screenHeight"] = world.screen().height;
  j["focused"] = world.applicationFocused();
  j["gameTime"] = world.time().time;
  j["menuShown"] = web_hooks::MenuShown(p);
  const TutorialController* tutorial = TutorialController::Instance.get();
  j["settingsShown"] = web_hooks::Shown(world.Find("SettingsWindow"));
  j["tutorialShown"] = tutorial && tutorial->gameObject().activeInHierarchy();
  j["lobbyShown"] = web_hooks::LobbyShown(p);
  const tournament_local::LobbyView* lobby = p.service ? p.service->lobby() : nullptr;
  j["lobbyCards"] = lobby ? lobby->tournamentButtons().size() : 0;
  j["results"] = p.service ? p.service->RecentResults(5).size() : 0;
  j["resultsText"] = lobby ? sim::Eye::Read(lobby->resultsText()) : std::string();
  const web_hooks::MatchView match = web_hooks::LookAtMatch(world);
  j["boostMachine"] = match.machine;
  j["matchStarted"] = match.started;
  j["matchEnded"] = match.finish;
  j["matchPaused"] = match.paused;
  j["shotIcons"] = match.shotIcons;
  j["score"] = match.referee ? web_hooks::Json(match.referee->Score()) : web_hooks::Json(nullptr);
  const Counter* counter = match.referee ? match.referee->TotalScoreCounter.get() : nullptr;
  j["finishTotal"] = counter ? sim::Eye::Read(counter->TargetText.get()) : std::string();
  j["status"] = match.referee ? sim::Eye::Read(match.referee->StatusText.get()) : std::string();
  j["matchesSeen"] = p.matchesSeen;
  j["bot"] = p.bot;
  j["botPhase"] = p.hand ? p.hand->phaseName() : "";
  j["shotsReleased"] = p.hand ? p.hand->shotsReleased() : 0;
  j["lastReplay"] = web_hooks::LastReplay() ? *web_hooks::LastReplay() : web_hooks::Json(nullptr);
  j["firstFrameMs"] = p.firstFrameMs ? web_hooks::Json(*p.firstFrameMs) : web_hooks::Json(nullptr);
  j["firstMenuMs"] = p.firstMenuMs ? web_hooks::Json(*p.firstMenuMs) : web_hooks::Json(nullptr);
  j["meanFrameStepUs"] = p.match.step.ToJson();
  j["allFrames"] = p.all.ToJson();
  j["matchFrames"] = p.match.ToJson();
  j["aimingFrames"] = p.aiming.ToJson();
  return web_hooks::Keep(out, j.dump());
}

TS_EXPORT const char* ts_object_rect(const char* name) {
  static std::string out;
  const Page& p = ThePage();
  if (!p.world || !name) return web_hooks::Keep(out, R"({"found":false})");
  return web_hooks::Keep(out, web_hooks::RectJson(p, web_hooks::Named(p, name)));
}

TS_EXPORT const char* ts_button_rect(const char* label) {
  static std::string out;
  const Page& p = ThePage();
  if (!p.world || !label) return web_hooks::Keep(out, R"({"found":false})");
  engine::ui::Button* button = sim::Eye(*p.world).FindButton(label);
  return web_hooks::Keep(out, web_hooks::RectJson(p, button ? &button->gameObject() : nullptr));
}

TS_EXPORT int ts_store_int(const char* key, int absent) {
  const Page& p = ThePage();
  if (!p.world || !key) return absent;
  return p.world->store().GetInt(key, absent);
}
