/*
 * Puts together a running match without loading a single asset. Small template helpers turn
 * lambdas into rigs, a bullet and a weapon, and the scene's constructor creates the objects in a
 * world and wires them into the public fields of level, controller and referee. Construction only
 * prepares: a test calls Start(), then moves time with Step() and scores with FireAndLand(). The
 * scripted client is installed as the one current tournament client for the scene's whole life, so
 * two scenes must not be alive together.
 */
#pragma once
// A match scene built by hand: referee with its display, game controller, level with hand-made rig
// templates, a shooter with one weapon, a sound manager, and a scripted tournament client feeding
// a known random stream. Stepped frame by frame at 1/60 s.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/sound_manager.h"
#include "audio/vok_audio.h"
#include "boost_hud/counter.h"
#include "engine/animation.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "engine/store.h"
#include "engine/template.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphics.h"
#include "engine/world.h"
#include "match/game_controller.h"
#include "match/game_level.h"
#include "match/magistrate.h"
#include "shooting/fire_data.h"
#include "shooting/shooting_bullet.h"
#include "shooting/shooting_gun.h"
#include "shooting/shooting_player_controller.h"
#include "shooting/shooting_target.h"
#include "shooting/shooting_target_setting.h"
#include "toolkit/vok_tween_runtime.h"
#include "tournament/tournament_client.h"
#include "tournament_local/scripted_client.h"

namespace match_test {

// Tests count time in these frames: Step(60) is one second of match time, Step(30) half a second.
constexpr double kFrame = 1.0 / 60.0;

// A silent mono clip of 400 samples at 8000 per second, 0.05 s long. The name is what matters,
// since Plays() counts by it.
inline std::shared_ptr<engine::AudioClip> Clip(const std::string& name) {
  return std::make_shared<engine::AudioClip>(name, 8000, 1, std::vector<float>(400, 0.0f));
}

/// A rig: a ShootingTargetSetting root with `runtimes` moving children, each with its own tween
/// runtime of duration 1 + index (so the factor draws can be told apart).
inline engine::TemplateRef RigTemplate(const std::string& name, int runtimes) {
  // The count is captured by value, so the builder does not depend on this function's parameter
  // after it has returned.
  return engine::MakeTemplate(name, [runtimes](engine::GameObject& root) {
    engine::World& world = root.world();
    root.AddComponent<ShootingTargetSetting>();
    for (int i = 0; i < runtimes; ++i) {
      engine::GameObject* mover = world.CreateObject("Mover" + std::to_string(i), &root.transform());
      auto* runtime = mover->AddComponent<Vok_TweenRuntime>();
      runtime->animationTime = static_cast<float>(1 + i);
      runtime->playType = Vok_TweenClock::PlayType::PingPong;
      Vok_Tween slide;
      slide._tweenType = Vok_TweenType::PositionTween;
      // The slide covers 4 units, from x = -2 to x = 2. With mover 0's duration of 1 s that is 4
      // units per second, the speed the pause test reckons with.
      slide._fromVector = engine::Vec3(-2, 0, 0);
      slide._toVector = engine::Vec3(2, 0, 0);
      runtime->tweens.push_back(slide);
    }
  });
}

inline engine::TemplateRef BulletTemplate() {
  return engine::MakeTemplate("Bullet", [](engine::GameObject& root) { root.AddComponent<ShootingBullet>(); });
}

// The gun's object references all point to children made here, so each rifle built is complete in
// itself. The animator's one state does nothing; its parameters are the useful part, as tests read
// "End" to see that the gun was told about the end of the match.
inline engine::TemplateRef WeaponTemplate() {
  return engine::MakeTemplate("Rifle", [](engine::GameObject& root) {
    engine::World& world = root.world();
    auto* gun = root.AddComponent<ShootingGun>();
    auto* animator = root.AddComponent<engine::Animator>();
    animator->AddState("Idle", 1, [](engine::GameObject&, float, float) {});
    animator->AddBool("Aim");
    animator->AddBool("End");
    animator->AddTrigger("Shoot");
    engine::GameObject* muzzle = world.CreateObject("Muzzle", &root.transform());
    muzzle->transform().SetLocalPosition({0, 0, 0.6f});
    gun->bulletPref = BulletTemplate();
    gun->firePosition = muzzle;
    gun->redDotPosition = world.CreateObject("Mount", &root.transform());
    gun->viewOffset = world.CreateObject("Eye", &root.transform());
    gun->ControllingAnimator = animator;
  });
}

// The defaults describe an ordinary two-minute match; a test changes just the field it is about
// before building the scene.
struct SceneOptions {
  std::string level = "11";  // empty: no "level" parameter
  // Two entries make the rig pick a real draw, logged as "RandomInt 0 2". An empty list gives a
  // match without a rig.
  std::vector<engine::TemplateRef> rigs = {RigTemplate("RigA", 1), RigTemplate("RigB", 2)};
  // With 0 the referee's environment list stays empty.
  int environments = 2;
  // In seconds: 120 is shown as 02:00.
  int startTime = 120;
  // When false, shooter stays null, so SetAim() and FireAndLand(), which dereference it, must not
  // be called.
  bool withShooter = true;
  // Copied as it is into the match info, so "not set" stays distinct from false.
  std::optional<bool> cashFlag;
};

// The raw pointers are borrowed from world. They dangle once their objects are destroyed, for
// example when another scene is loaded; a test that goes that far should hold an engine::Ref
// instead.
class MatchScene {
 public:
  engine::World world;
  tournament_local::ScriptedTournamentClient client;
  Magistrate* referee = nullptr;
  GameController* game = nullptr;
  GameLevel* level = nullptr;
  ShootingPlayerController* shooter = nullptr;
  SoundManager* sound = nullptr;
  engine::ui::Text* timerText = nullptr;
  engine::ui::Text* scoreText = nullptr;
  engine::ui::Text* statusText = nullptr;
  engine::ui::Text* windText = nullptr;
  engine::ui::Image* windArrow = nullptr;
  engine::ClipPlayer* windPulse = nullptr;
  engine::ClipPlayer* statusPop = nullptr;
  engine::GameObject* finishWindow = nullptr;
  engine::GameObject* settingsWindow = nullptr;
  Counter* counter = nullptr;
  std::vector<engine::ui::Text*> lines;
  std::vector<engine::ui::Image*> bullets;
  std::vector<engine::GameObject*> environments;

  explicit MatchScene(const SceneOptions& options = {}) {
    // Log settings and records are static and outlive a scene, so what an earlier test logged is
    // dropped here.
    engine::Log::SetEcho(false);
    engine::Log::ClearRecords();
    tournament::MatchInfo info;
    if (!options.level.empty()) info.gameParameters["level"] = options.level;
    info.cashFlag = options.cashFlag;
    client.matchInfo = info;
    // Done before the first component is created, so a lookup of the current client from here on
    // finds this one.
    tournament::TournamentClient::SetCurrent(&client);

    // Stays open until the constructor returns, and so closes only after all the references below
    // have been assigned.
    engine::BuildScope build(world);
    engine::GameObject* soundObject = world.CreateObject("SoundManager");
    sound = soundObject->AddComponent<SoundManager>();

    engine::GameObject* hud = world.CreateObject("HUD");
    // A null parent means directly under the HUD.
    auto text = [&](const char* name, engine::Transform* parent) {
      return world.CreateObject(name, parent ? parent : &hud->transform())->AddComponent<engine::ui::Text>();
    };
    timerText = text("Timer", nullptr);
    timerText->gameObject().AddComponent<engine::ClipPlayer>()->AddClip(engine::clips::Pulse("Pulse", 0.1f, 0.3f));
    scoreText = text("Score", nullptr);
    scoreText->gameObject().AddComponent<engine::ClipPlayer>()->AddClip(engine::clips::Pulse("Pulse", 0.1f, 0.3f));
    engine::GameObject* statusParent = world.CreateObject("StatusPop", &hud->transform());
    statusPop = statusParent->AddComponent<engine::ClipPlayer>();
    // Off, so the pop plays only when asked for.
    statusPop->playAutomatically = false;
    statusPop->AddClip(engine::clips::Pop("Pop", 0.5f, 0.2f, 0.4f));
    statusText = text("Status", &statusParent->transform());
    engine::GameObject* windParent = world.CreateObject("WindPulse", &hud->transform());
    windPulse = windParent->AddComponent<engine::ClipPlayer>();
    windPulse->playAutomatically = false;
    windPulse->AddClip(engine::clips::Pulse("Pulse", 0.2f, 0.5f));
    windArrow = world.CreateObject("WindArrow", &windParent->transform())->AddComponent<engine::ui::Image>();
    windText = text("Wind", nullptr);
    // Five icons to go with the five result lines below, one for each shot of a match. They start
    // hidden.
    for (int i = 0; i < 5; ++i) {
      bullets.push_back(
          world.CreateObject("Bullet" + std::to_string(i), &hud->transform())->AddComponent<engine::ui::Image>());
      bullets.back()->gameObject().SetActive(false);
    }
    auto* raycaster = hud->AddComponent<engine::ui::GraphicRaycaster>();
    finishWindow = world.CreateObject("Finish", &hud->transform());
    // The temporary string behind c_str() lives until the end of the full expression, so the name
    // is valid throughout the call.
    for (int i = 0; i < 5; ++i) lines.push_back(text(("Line" + std::to_string(i)).c_str(), &finishWindow->transform()));
    engine::GameObject* counterObject = world.CreateObject("Total", &finishWindow->transform());
    counter = counterObject->AddComponent<Counter>();
    counter->TargetText = counterObject->AddComponent<engine::ui::Text>();
    // Both windows start closed, so a test that finds one active knows it was opened during the
    // match.
    finishWindow->SetActive(false);
    settingsWindow = world.CreateObject("Settings", &hud->transform());
    settingsWindow->SetActive(false);

    for (int i = 0; i < options.environments; ++i)
      environments.push_back(world.CreateObject("Env" + std::to_string(i)));

    engine::GameObject* levelObject = world.CreateObject("Level");
    level = levelObject->AddComponent<GameLevel>();
    level->TargetPrefs = options.rigs;

    if (options.withShooter) {
      engine::GameObject* shooterObject = world.CreateObject("Shooter");
      shooter = shooterObject->AddComponent<ShootingPlayerController>();
      engine::GameObject* view = world.CreateObject("CameraView", &shooterObject->transform());
      world.CreateObject("Gun", &view->transform());
      shooter->weapons = {WeaponTemplate()};
    }

    engine::GameObject* controllerObject = world.CreateObject("GameController");
    game = controllerObject->AddComponent<GameController>();
    game->gameLevel = level;
    game->playerController = shooter;

    engine::GameObject* refereeObject = world.CreateObject("Magistrate");
    referee = refereeObject->AddComponent<Magistrate>();
    referee->Hit12Sound = Clip("Hit12");
    referee->Hit10Sound = Clip("Hit10");
    referee->Hit9Sound = Clip("Hit9");
    referee->Hit8Sound = Clip("Hit8");
    referee->Hit7Sound = Clip("Hit7");
    referee->MissSounds = {Clip("MissA"), Clip("MissB")};
    referee->EndGameSound = Clip("EndGame");
    referee->TimeOutSound = Clip("TimeOut");
    // Note the clip's name: a test looks for this sound as "TimeTen", not under the field's name.
    referee->TimeSound = Clip("TimeTen");
    referee->LoadTheme = Clip("LoadTheme");
    referee->TimerText = timerText;
    referee->ScoreText = scoreText;
    referee->StatusText = statusText;
    referee->WindArrow = windArrow;
    referee->WindText = windText;
    for (auto* b : bullets) referee->Bullets.emplace_back(b);
    for (auto* l : lines) referee->ShootsInfo.emplace_back(l);
    referee->TotalScoreCounter = counter;
    referee->FinishWindow = finishWindow;
    referee->SettingsWindow = settingsWindow;
    referee->UIRaycaster = raycaster;
    // The environments share one fog colour, so the fog cannot tell which of them was picked.
    for (auto* env : environments) referee->Environments.push_back({env, engine::Color(0.1f, 0.2f, 0.3f, 1)});
    referee->StartTime = options.startTime;
  }
  // Runs before the members are destroyed, so the current client is already cleared when client
  // and then world go away.
  ~MatchScene() { tournament::TournamentClient::SetCurrent(nullptr); }
  MatchScene(const MatchScene&) = delete;
  MatchScene& operator=(const MatchScene&) = delete;

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world.Step(kFrame);
  }
  /// Starts the match and runs the frame in which the controller starts playing (first wind).
  void Start() {
    referee->StartGame();
    Step();
  }
  GamingData& record() { return *game->gamingData(); }
  // A key that was never saved reads as 0, the same as a saved 0.
  int Saved(const char* key) { return world.store().GetInt(key, 0); }
  int Plays(const char* clip) {
    engine::RecordingAudioBackend* rec = world.service<engine::AudioSystem>().recording();
    // Also 0 when the audio system has no recording backend.
    return rec ? rec->CountPlays(clip) : 0;
  }
  /// The shooter's aim value reads v now.
  void SetAim(float v) {
    // Aim falls from 1 to 0 over aimTime, so the start is moved back by the part already used up.
    // With an aimTime of 2 s, v = 0.25 puts it 1.5 s ago; v = 1 means aiming began just now.
    shooter->aimStartTime = static_cast<float>(world.time().time) - (1.0f - v) * shooter->aimTime;
  }
  /// A finished shot: a ring on the rig's first target, or a miss (no target).
  FireDataPtr Shot(int ring, bool miss = false) {
    auto data = std::make_shared<FireData>();
    data->firePlayer = shooter;
    data->ring = ring;
    data->targetPositions.push_back(engine::Vec3(0, 0, 30));
    if (!miss) {
      if (!target_) {
        // Made at the first hit, then reused by later shots. It stands apart from the rig, so hits
        // also work in a match without one.
        engine::GameObject* go = world.CreateObject("Target");
        target_ = go->AddComponent<ShootingTarget>();
      }
      data->targets.emplace_back(target_);
    }
    return data;
  }
  /// One whole shot as the shooter and projectile report it: fire, landing, next round.
  void FireAndLand(int ring, float aim, bool miss = false) {
    // The order matters: the aim is set after the onFire listeners have run, so none of them can
    // overwrite it, and before Fired() takes the shot.
    FireDataPtr data = Shot(ring, miss);
    shooter->onFire.Invoke(data);
    SetAim(aim);
    game->Fired(data);
    game->NextRound();
  }
  // The client logs calls as text, name first and then arguments; the range -1 to 1 singles out
  // the wind among the float draws.
  size_t WindDraws() const { return client.CallCount("RandomFloat -1 1"); }

 private:
  ShootingTarget* target_ = nullptr;
};

}  // namespace match_test
