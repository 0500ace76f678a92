#include "sim/match.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "boost_hud/booster.h"
#include "boost_hud/counter.h"
#include "engine/animation.h"
#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/compat.h"
#include "engine/det_math.h"
#include "engine/haptics.h"
#include "engine/template.h"
#include "engine/ui.h"
#include "headless/runner.h"
#include "match/game_controller.h"
#include "match/game_level.h"
#include "match/magistrate.h"
#include "progression/progression_tables.h"
#include "progression/saved_values.h"
#include "scenes/game_scene.h"
#include "scenes/shell_scenes.h"
#include "shooting/shooting_bullet.h"
#include "shooting/shooting_gun.h"
#include "shooting/shooting_player_controller.h"
#include "shooting/shooting_target.h"
#include "shooting/shooting_target_setting.h"
#include "shooting/shooting_wind.h"
#include "tournament/custom_data.h"
#include "tournament_local/lobby_view.h"
#include "tournament_local/local_service.h"

namespace sim {
namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr uint64_t kSecond = 60;
// The aim-in before aiming starts: 0.4 s raise + 0.7 s zoom, and a margin of two frames so the
// drag's base is set where the finger went down.
constexpr uint64_t kAimInFrames = 66;
constexpr uint64_t kAimMargin = 2;
// With --spin tap: frames between the tap that starts the reels and the one that stops them, short
// enough that the stop comes before the machine's own start step would.
constexpr uint64_t kStopTapFrames = 18;
// The scene objects a player sees of the boost machine and its booster buttons.
constexpr const char* kMachineName = "BoostMachine";
constexpr const char* kMachineWindowName = "BoostWindow";
constexpr const char* kSpinButtonName = "SpinButton";
constexpr const char* kBoosterName = "Booster";

class HeadlessDriver final : public FrameDriver {
 public:
  explicit HeadlessDriver(headless::Runner& runner) : runner_(runner) {}
  void Step() override { runner_.Step(); }
  engine::PrimaryPointer& pointer() override { return runner_.pointer(); }

 private:
  headless::Runner& runner_;
};

bool IsShotStatus(const std::string& text) {
  if (text == "MISS" || text == "HEADSHOT") return true;
  int value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && ec == std::errc() && ptr == text.data() + text.size();
}

bool Shown(const engine::Ref<engine::GameObject>& object) { return object && object->activeInHierarchy(); }

// The action a booster button shows: its one visible icon (none for None).
std::string ShownAction(const Booster& booster) {
  for (Booster::Action action : {Booster::Action::ScoreBonus, Booster::Action::MaxZoom, Booster::Action::ClearWind}) {
    const auto index = static_cast<size_t>(Booster::VariantIndex(action));
    if (index < booster.BoostVariants.size())
      if (const engine::ui::Image* icon = booster.BoostVariants[index].get();
          icon && icon->gameObject().activeInHierarchy())
        return Booster::Name(action);
  }
  return Booster::Name(Booster::Action::None);
}

}  // namespace

void RegisterSimScenes(engine::World& world) {
  content::ShellOptions shell;
  shell.addToBoot = [](engine::World& w) { content::AddProgressionRecord(w); };
  // Nothing is heard here: no clips are synthesised ahead of time.
  shell.warmSounds = false;
  content::RegisterAllScenes(world, shell);
}

// What the simulator notices while a match runs, for the report; the bot never sees it.
struct Simulator::Watch {
  engine::Ref<ShootingPlayerController> shooter;
  engine::ListenerId fireListener = 0;
  std::shared_ptr<ShootingWind> wind;
  std::vector<WindReport> winds;
  std::vector<ShotReport> shots;
  int waitingForStatus = -1;
  std::string status;
  bool popPlaying = false;
  float popTime = 0;
  float releaseAim = 0;
  bool homeKnown = false;
  engine::Vec3 home{0};
  float standardField = 45;

  ~Watch() {
    if (ShootingPlayerController* live = shooter.get()) live->onFire.Unsubscribe(fireListener);
  }
};

Simulator::Simulator(const SimOptions& options)
    : options_(options),
      world_(std::make_unique<engine::World>()),
      boosterRandom_(options.engineSeed, 0x424f4f5354ULL),
      eye_(*world_),
      watch_(std::make_unique<Watch>()) {
  world_->random().Seed(options_.engineSeed);
  RegisterSimScenes(*world_);

  tournament_local::TournamentDef cup;
  cup.name = options_.tournamentName;
  cup.level = options_.level;
  cup.cash = options_.cash;
  cup.seed = options_.tournamentSeed;
  service_ = std::make_unique<tournament_local::LocalTournamentService>(*world_, tournament_local::ServiceOptions{},
                                                                        std::vector{cup});
  service_->recorder().engineSeed = options_.engineSeed;
  service_->SetReplaySavedValueCheck(content::SavedValueProblem);
  recorder_ = std::make_unique<tournament_local::RecordingTournamentClient>(*service_);
  tournament::TournamentClient::SetCurrent(recorder_.get());
  runner_ = std::make_unique<headless::Runner>(*world_, kFrame);
  headlessDriver_ = std::make_unique<HeadlessDriver>(*runner_);
  bot_ = MakeBot(options_.bot, options_.engineSeed);
  world_->LoadSceneNow(content::kBootScene);
}

Simulator::~Simulator() {
  watch_.reset();
  if (tournament::TournamentClient::Current() == recorder_.get()) tournament::TournamentClient::SetCurrent(nullptr);
  runner_.reset();
  service_.reset();
  world_.reset();
}

void Simulator::Step() {
  (driver_ ? driver_ : headlessDriver_.get())->Step();
  ++frames_;
  Observe();
}

bool Simulator::StepUntil(const std::function<bool()>& condition, uint64_t maxFrames) {
  for (uint64_t i = 0; i < maxFrames; ++i) {
    if (condition()) return true;
    Step();
  }
  return condition();
}

void Simulator::Tap(engine::Vec2 at) {
  engine::PrimaryPointer& pointer = (driver_ ? driver_ : headlessDriver_.get())->pointer();
  pointer.MouseDown(at);
  Step();
  Step();
  pointer.MouseUp(at);
  Step();
  Step();
}

void Simulator::TapButton(engine::ui::Button& button) {
  const engine::ui::RectTransform& rect = engine::ui::RectTransformOf(button.gameObject());
  engine::Vec2 at = rect.ScreenPosition();
  // A pivot set off the button's face would miss it; the face's middle does not.
  if (!rect.ContainsScreenPoint(at)) at = Eye::Centre(button.gameObject());
  Tap(at);
}

void Simulator::Observe() {
  // Until the next match's scene is up, what shows is the match just left.
  if (lastReferee_ && Magistrate::Instance.get() == lastReferee_.get()) return;
  Watch& w = *watch_;
  if (ShootingPlayerController* shooter = ShootingPlayerController::instance().get();
      shooter && shooter != w.shooter.get()) {
    if (ShootingPlayerController* old = w.shooter.get()) old->onFire.Unsubscribe(w.fireListener);
    w.shooter = shooter;
    Watch* watch = &w;
    w.fireListener = shooter->onFire.Subscribe([watch](const FireDataPtr& data) {
      ShotReport shot;
      shot.ring = data ? data->ring : 0;
      shot.aim = watch->releaseAim;
      if (ShootingPlayerController* live = watch->shooter.get()) {
        shot.scoreBonus = live->useScoreBouns;
        if (live->useClearWind) shot.boosters.emplace_back(Booster::Name(Booster::Action::ClearWind));
        if (live->useMaxZoom) shot.boosters.emplace_back(Booster::Name(Booster::Action::MaxZoom));
        if (live->useScoreBouns) shot.boosters.emplace_back(Booster::Name(Booster::Action::ScoreBonus));
      }
      if (const GameController* controller = GameController::instance().get())
        if (const std::shared_ptr<ShootingWind>& wind = controller->gameWind())
          shot.wind = WindReport{wind->direction.x, wind->direction.y, wind->intensity};
      watch->shots.push_back(shot);
      watch->waitingForStatus = static_cast<int>(watch->shots.size()) - 1;
    });
  }
  if (GameController* controller = GameController::instance().get()) {
    const std::shared_ptr<ShootingWind>& wind = controller->gameWind();
    if (wind && wind != w.wind) w.winds.push_back({wind->direction.x, wind->direction.y, wind->intensity});
    w.wind = wind;
  }
  if (Magistrate* referee = Magistrate::Instance.get()) {
    const std::string status = Eye::Read(referee->StatusText.get());
    // The status line pops whenever it is set, so a repeated text ("MISS" twice) is still seen.
    bool popped = false;
    if (const engine::ui::Text* text = referee->StatusText.get(); text && text->gameObject().transform().parent())
      if (const auto* pop = text->gameObject().transform().parent()->gameObject().GetComponent<engine::ClipPlayer>()) {
        popped = pop->IsPlaying() && (!w.popPlaying || pop->time() < w.popTime);
        w.popPlaying = pop->IsPlaying();
        w.popTime = pop->time();
      }
    if (status != w.status || popped) {
      w.status = status;
      if (w.waitingForStatus >= 0 && IsShotStatus(status)) {
        w.shots[static_cast<size_t>(w.waitingForStatus)].status = status;
        w.waitingForStatus = -1;
      }
    }
  }
}

bool Simulator::GameSceneUp() const {
  const Magistrate* referee = Magistrate::Instance.get();
  // The referee of the match just left may still be on the screen under the lobby.
  return world_->activeScene() == "Game" && referee && referee != lastReferee_.get();
}

bool Simulator::MatchStarted() const {
  const Magistrate* referee = Magistrate::Instance.get();
  return GameSceneUp() && !BoostMachineShown() && !Eye::Read(referee->StatusText.get()).empty() &&
         ShootingPlayerController::instance();
}

bool Simulator::BoostMachineShown() const {
  // The machine hides its own object when it closes, and its window goes once it has popped out;
  // only active objects are found.
  if (!Shown(machine_)) machine_ = world_->Find(kMachineName);
  if (machine_) return true;
  if (!Shown(machineWindow_)) machineWindow_ = world_->Find(kMachineWindowName);
  return static_cast<bool>(machineWindow_);
}

engine::ui::Button* Simulator::SpinButton() const {
  engine::GameObject* object = world_->Find(kSpinButtonName);
  engine::ui::Button* button = object ? object->GetComponent<engine::ui::Button>() : nullptr;
  return button && eye_.Reachable(*button) ? button : nullptr;
}

Booster* Simulator::BoosterButton(size_t index) const {
  engine::GameObject* object = world_->Find(kBoosterName + std::to_string(index));
  return object ? object->GetComponent<Booster>() : nullptr;
}

// From the scene coming up to the machine closing: the reels are watched (or started and stopped
// by tapping the machine's button), then the booster buttons are read.
void Simulator::PassBoostMachine(MatchReport& report) {
  if (options_.spin == SpinMode::Tap) {
    engine::ui::Button* spin = nullptr;
    StepUntil([&] { return (spin = SpinButton()) != nullptr || !BoostMachineShown(); }, 5 * kSecond);
    if (spin) {
      TapButton(*spin);
      for (uint64_t i = 0; i < kStopTapFrames; ++i) Step();
      if ((spin = SpinButton())) TapButton(*spin);
    }
  }
  // The reels spin for about 4 s, settle and pause; far more than that means a stuck machine.
  StepUntil([&] { return !BoostMachineShown(); }, 30 * kSecond);
  report.boosters.clear();
  if (BoostMachineShown()) return;
  for (size_t k = 0; const Booster* booster = BoosterButton(k); ++k) report.boosters.push_back(ShownAction(*booster));
  PlanBoosters(report.boosters);
}

void Simulator::PlanBoosters(const std::vector<std::string>& won) {
  boosterPlan_.assign(won.size(), 0);
  boosterTried_.assign(won.size(), 0);
  for (size_t k = 0; k < won.size(); ++k) {
    const Booster* booster = BoosterButton(k);
    const engine::ui::Button* button = booster ? booster->gameObject().GetComponent<engine::ui::Button>() : nullptr;
    // A dim button is one that cannot be pressed.
    const bool enabled = button && button->interactable;
    switch (options_.boosters) {
      case BoosterUse::None: break;
      case BoosterUse::All:
        if (enabled) boosterPlan_[k] = std::min(static_cast<int>(k) + 1, 5);
        break;
      case BoosterUse::Random: {
        // Both draws for every button, so one button's choice never shifts the next one's.
        const bool press = boosterRandom_.Range(0, 2) == 1;
        const int shot = boosterRandom_.Range(1, 6);
        if (enabled && press && won[k] != Booster::Name(Booster::Action::None)) boosterPlan_[k] = shot;
        break;
      }
    }
  }
}

// Before shot number shot (1-based), with the shooter waiting for a touch: every button due is
// tapped once. A press the game ignores (that booster is already on for this shot) leaves the
// button lit; it is tried again before the next shot.
void Simulator::PressBoosters(int shot) {
  for (size_t k = 0; k < boosterPlan_.size(); ++k) {
    if (boosterPlan_[k] == 0 || boosterPlan_[k] > shot || boosterTried_[k] >= shot) continue;
    boosterTried_[k] = shot;
    Booster* booster = BoosterButton(k);
    engine::ui::Button* button = booster ? booster->gameObject().GetComponent<engine::ui::Button>() : nullptr;
    if (!button || !button->interactable) {
      boosterPlan_[k] = 0;
      continue;
    }
    // The row unlocks only once the shooter waits for a touch (the view may look at rest while the
    // last shot is still in its slow flight); a button still out of reach is left for the next shot.
    if (!StepUntil([&] { return eye_.Reachable(*button) || FinishShown(); }, 20 * kSecond) || !eye_.Reachable(*button))
      continue;
    TapButton(*button);
    booster = BoosterButton(k);
    button = booster ? booster->gameObject().GetComponent<engine::ui::Button>() : nullptr;
    if (!button || !button->interactable) boosterPlan_[k] = 0;
  }
}

bool Simulator::FinishShown() const {
  const Magistrate* referee = Magistrate::Instance.get();
  return referee && Shown(referee->FinishWindow);
}

bool Simulator::LobbyShown() const {
  tournament_local::LobbyView* lobby = service_->lobby();
  return service_->screenTaken() && lobby && lobby->root() && lobby->root()->activeInHierarchy();
}

// The lobby's tournament card, tapped when it can be; true once the match's scene is up.
bool Simulator::TapTournamentCard(MatchReport& report) {
  engine::ui::Button* card = nullptr;
  for (const engine::Ref<engine::ui::Button>& b : service_->lobby()->tournamentButtons())
    if (b && eye_.Reachable(*b)) {
      card = b.get();
      break;
    }
  if (!card) return false;
  recorder_->Clear();
  // The headless sound and vibration backends keep every call for tests to read; a long run
  // keeps only the current match's, or they grow by a few hundred records a match.
  if (engine::RecordingAudioBackend* audio = world_->service<engine::AudioSystem>().recording()) audio->Clear();
  if (engine::RecordingHapticsBackend* haptics = world_->service<engine::Haptics>().recording()) haptics->calls.clear();
  watch_ = std::make_unique<Watch>();
  boosterPlan_.clear();
  boosterTried_.clear();
  report.frames = frames_;
  Tap(Eye::Centre(card->gameObject()));
  return StepUntil([&] { return GameSceneUp(); }, 10 * kSecond);
}

bool Simulator::EnterMatch(MatchReport& report, bool machineOnly) {
  const uint64_t budget = 120 * kSecond;
  const uint64_t start = frames_;
  while (frames_ - start < budget) {
    if (MatchStarted()) return true;
    if (LobbyShown()) {
      if (TapTournamentCard(report)) {
        if (machineOnly) return true;
        PassBoostMachine(report);
        StepUntil([&] { return MatchStarted(); }, 10 * kSecond);
        continue;
      }
    } else if (world_->activeScene() != "Game") {
      for (const char* label : {"Skip", "Play"}) {
        if (engine::ui::Button* button = eye_.FindButton(label)) {
          Tap(Eye::Centre(button->gameObject()));
          // Let the window that opens settle (its pop-in) before looking again.
          for (int i = 0; i < 40; ++i) Step();
          break;
        }
      }
    }
    Step();
  }
  return false;
}

Sight Simulator::Look(double aimSeconds) const {
  Sight s;
  s.screenWidth = world_->screen().width;
  s.screenHeight = world_->screen().height;
  s.aimSeconds = aimSeconds;
  s.aimValue = static_cast<float>(1.0 - aimSeconds / 12.0);
  s.dt = kFrame;
  ShootingPlayerController* shooter = ShootingPlayerController::instance().get();
  if (engine::Camera* camera = shooter ? shooter->mainCamera() : nullptr) {
    s.cameraPosition = camera->gameObject().transform().position();
    s.cameraForward = camera->gameObject().transform().forward();
  }
  for (ShootingTarget* target : world_->FindObjectsOfType<ShootingTarget>())
    s.targets.push_back(
        {target->gameObject().transform().position(), target->targetRadius, std::max(1, target->ringCount())});
  if (const Magistrate* referee = Magistrate::Instance.get()) {
    s.windIntensity = Eye::WindFromText(Eye::Read(referee->WindText.get()));
    if (const engine::ui::Image* arrow = referee->WindArrow.get())
      s.windDirection = Eye::WindFromArrow(arrow->gameObject().transform().localEulerAngles().z);
  }
  // The armed weapon's projectile: the weapon's card says how much it holds against the wind.
  if (ShootingGun* gun = shooter ? shooter->gunController() : nullptr; gun && gun->bulletPref)
    if (ShootingBullet* bullet = gun->bulletPref->PrototypeComponent<ShootingBullet>(*world_);
        bullet && bullet->windResistance)
      s.windResistance = bullet->windResistance->value;
  return s;
}

// The finger goes down and stays there through the aim-in. False (the finger lifted again) when
// the touch did not start aiming: the shooter was not ready.
bool Simulator::PressAndRaise(engine::Vec2 press) {
  engine::PrimaryPointer& pointer = (driver_ ? driver_ : headlessDriver_.get())->pointer();
  ShootingPlayerController* shooter = ShootingPlayerController::instance().get();
  engine::Camera* camera = shooter ? shooter->mainCamera() : nullptr;
  if (!camera) return false;
  const float unzoomed = camera->fieldOfView;
  pointer.MouseDown(press);
  Step();
  for (uint64_t f = 1; f < kAimInFrames + kAimMargin; ++f) {
    Step();
    // The zoom begins 0.4 s in; no zoom by 0.6 s means the touch was not taken.
    if (f == 36 && !(camera->fieldOfView < unzoomed - 0.5f)) {
      pointer.MouseUp(press);
      Step();
      return false;
    }
  }
  return true;
}

// A finger on a button would press the button: slide down until the world is under it.
engine::Vec2 Simulator::OffInterface(engine::Vec2 press) const {
  const float height = static_cast<float>(world_->screen().height);
  for (int i = 0; i < 40 && eye_.OverUI(press); ++i) press.y = std::max(0.0f, press.y - height / 40);
  return press;
}

// One shot from the finger going down to the shot leaving the weapon. False when nothing was fired.
bool Simulator::PlayShot() {
  engine::PrimaryPointer& pointer = (driver_ ? driver_ : headlessDriver_.get())->pointer();
  const int width = world_->screen().width;
  const int height = world_->screen().height;
  bot_->BeginShot();
  const engine::Vec2 press = OffInterface(bot_->PressPoint(width, height));
  const size_t firedBefore = watch_->shots.size();
  if (!PressAndRaise(press)) return false;
  engine::Vec2 finger = press;
  for (uint64_t f = kAimMargin;; ++f) {
    const double aimSeconds = static_cast<double>(f) * kFrame;
    const Hand hand = bot_->Aim(Look(aimSeconds));
    if (hand.release || aimSeconds > 12.5) {
      watch_->releaseAim = static_cast<float>(1.0 - aimSeconds / 12.0);
      pointer.MouseUp(finger);
      Step();
      break;
    }
    finger = press + hand.offset;
    finger.x = std::clamp(finger.x, 0.0f, static_cast<float>(width - 1));
    finger.y = std::clamp(finger.y, 0.0f, static_cast<float>(height - 1));
    pointer.MouseMove(finger);
    Step();
    if (watch_->shots.size() > firedBefore) return true;  // fired by itself at the end of aimTime
  }
  StepUntil([&] { return watch_->shots.size() > firedBefore; }, 6);
  return watch_->shots.size() > firedBefore;
}

// Until the view is back at rest and unzoomed for a few frames (the hit view is over), or the
// finish window shows. False when neither happened in time.
bool Simulator::WaitReady() {
  Watch& w = *watch_;
  ShootingPlayerController* shooter = ShootingPlayerController::instance().get();
  engine::Camera* camera = shooter ? shooter->mainCamera() : nullptr;
  if (!camera) return false;
  if (!w.homeKnown) {
    w.home = camera->gameObject().transform().position();
    w.standardField = camera->fieldOfView;
    w.homeKnown = true;
  }
  int still = 0;
  return StepUntil(
      [&] {
        if (FinishShown()) return true;
        ShootingPlayerController* s = ShootingPlayerController::instance().get();
        engine::Camera* c = s ? s->mainCamera() : nullptr;
        const bool rest = c && glm::length(c->gameObject().transform().position() - w.home) < 0.25f &&
                          std::abs(c->fieldOfView - w.standardField) < 0.5f;
        still = rest ? still + 1 : 0;
        return still >= 6;
      },
      30 * kSecond);
}

bool Simulator::ShotIconsLeft() const {
  const Magistrate* referee = Magistrate::Instance.get();
  return referee &&
         std::any_of(referee->Bullets.begin(), referee->Bullets.end(),
                     [](const engine::Ref<engine::ui::Image>& i) { return i && i->gameObject().activeInHierarchy(); });
}

void Simulator::PlayShots() {
  int attempts = 0;
  while (!FinishShown() && attempts < 60) {
    if (!WaitReady() || FinishShown()) return;
    // No shot icons left: the last shot is on its way; the finish window follows.
    if (!ShotIconsLeft()) {
      StepUntil([&] { return FinishShown(); }, 30 * kSecond);
      return;
    }
    ++attempts;
    PressBoosters(static_cast<int>(watch_->shots.size()) + 1);
    PlayShot();
  }
}

bool Simulator::EnterBoostMachine() {
  if (GameSceneUp() && BoostMachineShown()) return true;
  // A match under way is played out: the next machine opens the next match.
  if (GameSceneUp() && !PlayMatch().finished) return false;
  MatchReport ignored;
  return EnterMatch(ignored, true) && BoostMachineShown();
}

bool Simulator::BeginAim() {
  const engine::Vec2 centre{static_cast<float>(world_->screen().width) * 0.5f,
                            static_cast<float>(world_->screen().height) * 0.5f};
  // A finger still down from the previous hold lets go (and fires that shot) first.
  (driver_ ? driver_ : headlessDriver_.get())->pointer().MouseUp(OffInterface(centre));
  Step();
  for (int attempt = 0; attempt < 8; ++attempt) {
    if (MatchStarted() && (FinishShown() || !ShotIconsLeft())) {
      StepUntil([&] { return FinishShown(); }, 30 * kSecond);
      lastReferee_ = Magistrate::Instance;
      if (!LeaveMatch()) return false;
    }
    if (!MatchStarted()) {
      MatchReport ignored;
      if (!EnterMatch(ignored)) return false;
    }
    if (!WaitReady()) return false;
    if (!FinishShown() && ShotIconsLeft() && PressAndRaise(OffInterface(centre))) return true;
  }
  return false;
}

void Simulator::Collect(MatchReport& report) {
  Watch& w = *watch_;
  report.winds = w.winds;
  report.shots = w.shots;
  report.draws = recorder_->draws();
  const Magistrate* referee = Magistrate::Instance.get();
  if (!referee) return;
  for (size_t i = 0; i < report.shots.size() && i < referee->FireInfo.size(); ++i)
    report.shots[i].points = referee->FireInfo[i];
  report.score = referee->Score();
  report.endStatus = Eye::Read(referee->StatusText.get());
}

// The scenery, rig and distance of the running match (the referee hides the scenery at the end).
void Simulator::CollectSetting(MatchReport& report) {
  const Magistrate* referee = Magistrate::Instance.get();
  if (!referee) return;
  for (size_t i = 0; i < referee->Environments.size(); ++i)
    if (Shown(referee->Environments[i].Environment)) report.environment = static_cast<int>(i);
  if (const GameController* controller = GameController::instance().get()) {
    if (const GameLevel* level = controller->gameLevel.get()) {
      report.distance = level->targetDistance();
      if (const ShootingTargetSetting* rig = level->targetSetting().get()) {
        report.rigName = rig->gameObject().name();
        for (size_t i = 0; i < level->TargetPrefs.size(); ++i)
          if (level->TargetPrefs[i] && level->TargetPrefs[i]->name() == report.rigName)
            report.rig = static_cast<int>(i);
      }
    }
  }
}

bool Simulator::LeaveMatch() {
  const Magistrate* referee = Magistrate::Instance.get();
  if (!referee || !referee->FinishWindow) return false;
  engine::GameObject& window = *referee->FinishWindow;
  for (int attempt = 0; attempt < 3; ++attempt) {
    // The window pops in and counts first; its control answers once it is up.
    engine::ui::Button* submit = nullptr;
    if (!StepUntil([&] { return (submit = eye_.FindButtonUnder(window)) != nullptr; }, 10 * kSecond)) return false;
    Tap(Eye::Centre(submit->gameObject()));
    if (StepUntil([&] { return service_->screenTaken(); }, 3 * kSecond)) return true;
  }
  return false;
}

MatchReport Simulator::PlayMatch() {
  MatchReport report;
  report.seed = options_.tournamentSeed;
  report.engineSeed = options_.engineSeed;
  report.level = options_.level;
  report.cash = options_.cash;
  if (!EnterMatch(report)) return report;
  const uint64_t start = report.frames;
  CollectSetting(report);
  PlayShots();
  if (!StepUntil([&] { return FinishShown(); }, 60 * kSecond)) {
    Collect(report);
    report.frames = frames_ - start;
    return report;
  }
  // The finish window counts the total up: wait until its number stands still.
  const Magistrate* referee = Magistrate::Instance.get();
  std::string shown;
  int still = 0;
  StepUntil(
      [&] {
        const Counter* counter = referee ? referee->TotalScoreCounter.get() : nullptr;
        const std::string now = counter ? Eye::Read(counter->TargetText.get()) : std::string();
        still = now == shown ? still + 1 : 0;
        shown = now;
        return still >= 45;
      },
      20 * kSecond);
  Collect(report);
  report.frames = frames_ - start;
  if (onFinishWindow) onFinishWindow();
  lastReferee_ = Magistrate::Instance;
  report.finished = LeaveMatch();
  return report;
}

std::string ToJson(const MatchReport& r) {
  nlohmann::ordered_json j;
  j["seed"] = r.seed;
  j["engineSeed"] = r.engineSeed;
  j["level"] = r.level;
  j["cash"] = r.cash;
  nlohmann::ordered_json draws = nlohmann::ordered_json::array();
  for (const tournament_local::RecordedDraw& d : r.draws) {
    nlohmann::ordered_json e;
    e["kind"] = d.kindName();
    if (d.kind == tournament_local::RecordedDraw::Kind::Int) {
      e["min"] = static_cast<int64_t>(d.min);
      e["max"] = static_cast<int64_t>(d.max);
      e["value"] = static_cast<int64_t>(d.value);
    } else {
      e["min"] = static_cast<float>(d.min);
      e["max"] = static_cast<float>(d.max);
      e["value"] = static_cast<float>(d.value);
    }
    draws.push_back(std::move(e));
  }
  j["draws"] = std::move(draws);
  j["boosters"] = r.boosters;
  j["environment"] = r.environment;
  j["rig"] = r.rig;
  j["rigName"] = r.rigName;
  j["distance"] = r.distance;
  nlohmann::ordered_json winds = nlohmann::ordered_json::array();
  for (const WindReport& w : r.winds) winds.push_back({{"x", w.x}, {"y", w.y}, {"intensity", w.intensity}});
  j["winds"] = std::move(winds);
  nlohmann::ordered_json shots = nlohmann::ordered_json::array();
  for (const ShotReport& s : r.shots) {
    nlohmann::ordered_json shot;
    shot["ring"] = s.ring;
    shot["aim"] = s.aim;
    shot["points"] = s.points;
    shot["status"] = s.status;
    shot["scoreBonus"] = s.scoreBonus;
    shot["boosters"] = s.boosters;
    shot["wind"] = nullptr;
    if (s.wind) shot["wind"] = {{"x", s.wind->x}, {"y", s.wind->y}, {"intensity", s.wind->intensity}};
    shots.push_back(std::move(shot));
  }
  j["shots"] = std::move(shots);
  j["score"] = r.score;
  j["endStatus"] = r.endStatus;
  j["finished"] = r.finished;
  j["frames"] = r.frames;
  return j.dump();
}

std::string ToText(const MatchReport& r, int matchNumber) {
  std::string out;
  char line[256];
  std::snprintf(line, sizeof line, "match %d: level %d%s, tournament seed %llu, environment %d, rig %s, distance %d\n",
                matchNumber, r.level, r.cash ? " (cash)" : "", static_cast<unsigned long long>(r.seed), r.environment,
                r.rigName.empty() ? "none" : r.rigName.c_str(), r.distance);
  out += line;
  auto list = [](const std::vector<std::string>& names) {
    std::string joined;
    for (const std::string& name : names) joined += (joined.empty() ? "" : ", ") + name;
    return joined;
  };
  if (!r.boosters.empty()) out += "  boosters won: " + list(r.boosters) + "\n";
  for (size_t i = 0; i < r.shots.size(); ++i) {
    const ShotReport& s = r.shots[i];
    const std::string used = s.boosters.empty() ? std::string() : ", boosters " + list(s.boosters);
    std::snprintf(line, sizeof line, "  shot %zu: ring %d, aim %.2f, %d points, status \"%s\"%s, wind %.2f\n", i + 1,
                  s.ring, s.aim, s.points, s.status.c_str(), used.c_str(), s.wind ? s.wind->intensity : 0.0f);
    out += line;
  }
  std::snprintf(line, sizeof line, "  score %d: %s%s\n", r.score, r.endStatus.c_str(),
                r.finished ? "" : " (the match could not be completed)");
  out += line;
  return out;
}

}  // namespace sim
