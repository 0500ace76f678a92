/*
 * Runs one match from its opening scenery to the exit to the lobby scene, driven by two flags:
 * gameStarted_ lets Update run the clock and refresh the display, gameEnded_ closes the match for
 * good. StartGame sets the first flag, and the windows clear it while open. A match ends through
 * EndGame, whose timed GameEnder sequence calls LevelComplete; Submit then reports the score and
 * LeaveMatch changes scene. Points are not counted here: UpdateUI copies the game controller's
 * record into score_ and FireInfo, which the finish window and both ways of handing over the score
 * rely on. The file-local helpers keep failed submissions alive across scenes.
 */
#include "match/magistrate.h"

#include <algorithm>
#include <cstdio>

#include "app/load_manager.h"
#include "app/save_manager.h"
#include "audio/random_sounds_controller.h"
#include "audio/sound_manager.h"
#include "boost_hud/counter.h"
#include "engine/animation.h"
#include "engine/log.h"
#include "engine/render.h"
#include "engine/world.h"
#include "match/game_controller.h"
#include "match/game_level.h"
#include "progression/customize_controller.h"
#include "shooting/shooting_gun.h"
#include "shooting/shooting_player_controller.h"
#include "shooting/shooting_target_setting.h"
#include "toolkit/vok_tween_runtime.h"
#include "tournament/tournament_client.h"
#include "tournament/zobrix_controller.h"
#include "tutorial/tutorial_controller.h"

namespace {

// Sizes FireInfo and bounds the finish-window lines. The number of shots allowed and the icons
// shown come from the level's bulletLimit instead, so the two must agree.
constexpr int kShots = 5;
constexpr int kStartMusicVolume = 35;
constexpr int kMatchMusicVolume = 40;
constexpr double kEndStepSeconds = 1.0;
constexpr double kLeaveDelaySeconds = 5.0;

struct ScoreBand {
  int score;
  const char* key;
};
// The bands add up: a final score of 7200 saves the 5k, 6k and 7k keys, not just the highest one.
constexpr ScoreBand kScoreBands[] = {{5000, "Score_5k_Target"},
                                     {6000, "Score_6k_Target"},
                                     {7000, "Score_7k_Target"},
                                     {8000, "Score_8k_Target"},
                                     {9000, "Score_9k_Target"}};

// Missing tournament client: said once per match, not once per draw.
bool noClientLogged = false;

// The flag keeps a missing client to one logged error; Awake clears it, so the next match can
// report again.
tournament::TournamentClient* ClientForDraw() {
  tournament::TournamentClient* client = tournament::TournamentClient::Current();
  if (!client && !noClientLogged) {
    noClientLogged = true;
    engine::Log::Error("Magistrate: no tournament client; match draws return their minimum");
  }
  return client;
}

// Declared ahead because the retry is a cycle: SubmitWithRetry, on failure
// SubmissionRetries::NextFrame, then SubmitNextFrame, which calls SubmitWithRetry again.
void SubmitWithRetry(int score, engine::Ref<Magistrate> referee);

// Both parameters are taken by value so that the suspended sequence owns its copies; references
// could dangle by the next frame.
engine::Sequence SubmitNextFrame(int score, engine::Ref<Magistrate> referee) {
  co_await engine::NextFrame();
  SubmitWithRetry(score, referee);
}

// Holds the submission retries between frames on an object of its own that survives scene loads:
// a retry pending when the referee's scene is left (and the referee destroyed) still happens.
class SubmissionRetries final : public engine::Component {
 public:
  static void NextFrame(int score, engine::Ref<Magistrate> referee) {
    engine::World* world = engine::World::Current();
    SubmissionRetries* holder = instance_.get();
    if (holder && &holder->world() != world) holder = nullptr;  // left over from an older world
    // One holder serves all retries in a world and is created on the first failure. It is marked
    // to survive scene loads, since the scene change would otherwise destroy it along with its
    // waiting sequence.
    if (!holder && world) {
      engine::GameObject* object = world->CreateObject("ScoreSubmissionRetries");
      object->DontDestroyOnLoad();
      holder = object->AddComponent<SubmissionRetries>();
      instance_ = holder;
    }
    if (!holder) {
      engine::Log::Error("Magistrate: no world to submit the score " + std::to_string(score) + " again in");
      return;
    }
    holder->StartSequence(SubmitNextFrame(score, referee));
  }

 private:
  static inline engine::Ref<SubmissionRetries> instance_;
};

// A failed submission is made again on the next frame, not from inside its failure notification: a
// client that fails inside the call would nest every further attempt one level deeper until the
// stack runs out. The first attempt is made at once, so a quitting app still submits. The retries
// outlive the referee: the score is captured, only Submitted needs the live referee.
void SubmitWithRetry(int score, engine::Ref<Magistrate> referee) {
  tournament::TournamentClient* client = tournament::TournamentClient::Current();
  // Without a current client the attempt is dropped and no retry is scheduled, because retries
  // start only from the client's failure callback.
  if (!client) return;
  client->SubmitScore(
      score,
      [referee] {
        if (Magistrate* live = referee.get()) live->Submitted = true;
      },
      [score, referee](const std::string& /*reason*/) { SubmissionRetries::NextFrame(score, referee); });
}

ShootingPlayerController* Shooter() {
  GameController* game = GameController::instance().get();
  return game ? game->playerController.get() : nullptr;
}

}  // namespace

// class-wide

int Magistrate::ZobrixRandom(int min, int max) {
  // The fallback to min keeps the callers going: StartGame, for instance, then picks environment
  // 0.
  tournament::TournamentClient* client = ClientForDraw();
  return client ? client->RandomInt(min, max) : min;
}

float Magistrate::ZobrixRandom(float min, float max) {
  tournament::TournamentClient* client = ClientForDraw();
  return client ? client->RandomFloat(min, max) : min;
}

// Minutes are not wrapped into hours: 125 gives "02:05" and 3725 gives "62:05".
std::string Magistrate::ClockText(int seconds) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02d:%02d", seconds / 60, seconds % 60);
  return buffer;
}

// hooks

void Magistrate::Awake() {
  Instance = this;
  noClientLogged = false;
  // The callback looks the referee up through Instance on each call instead of capturing this, so
  // it answers false once the referee is gone.
  RandomSoundsController::GameStarted = [] {
    Magistrate* live = Instance.get();
    return live && live->GameStarted();
  };
  ZobrixController::WriteFromServer();
}

// Runs its body once. Hiding the environments again on a later enable would remove the scenery
// StartGame has chosen.
void Magistrate::OnEnable() {
  if (!firstEnable_) return;
  firstEnable_ = false;
  for (EnvironmentInfo& environment : Environments) SetShown(environment.Environment, false);
  SoundManager::ChangeMusicVolume(kStartMusicVolume);
}

void Magistrate::Update() {
  if (gameEnded_ || !gameStarted_) return;
  // The clock may step below zero here; UpdateUI then clamps it to 0, and the next Update takes
  // the other branch and ends the match. "00:00" is therefore shown for one frame before the end
  // sequence starts.
  if (GameTimer > 0) {
    GameTimer -= world().time().deltaTime;
  } else {
    EndGame("Time is up!");
    if (GameController* game = GameController::instance().get()) game->SetStatus(GameController::GameStatus::LevelLose);
    SoundManager::PlayPlayerSound(TimeOutSound);
  }
  UpdateUI();
}

void Magistrate::OnApplicationFocus(bool focused) {
  if (focused) return;
  const bool settingsShown = SettingsWindow && SettingsWindow->activeSelf();
  if (gameStarted_ && !_gameEnder && !settingsShown) OpenSettings(true);
}

void Magistrate::OnApplicationQuit() { SubmitScore(""); }

// the match

void Magistrate::StartGame() {
  // 1. scenery: the match's first draw after the boost machine
  if (!Environments.empty()) {
    const int count = static_cast<int>(Environments.size());
    // An empty list skips the draw altogether, which shifts the draws that follow in the stream.
    // It also keeps the clamp valid, as its upper bound would otherwise be -1. The draw must stay
    // ahead of Initialization below, which takes the level's draws from the same stream.
    const int i = std::clamp(ZobrixRandom(0, count), 0, count - 1);
    const EnvironmentInfo& chosen = Environments[static_cast<size_t>(i)];
    SetShown(chosen.Environment, true);
    world().service<engine::RenderSettings>().fogColor = chosen.FogColor;
  }
  // 2-3. overlay, then the level's draws and the shooter
  SetShown(RedDotCanvas, true);
  if (GameController* game = GameController::instance().get()) game->Initialization();
  // 4-6. display
  for (auto& icon : Bullets)
    if (icon) icon->gameObject().SetActive(true);
  // Zero stands for a shot without points. UpdateUI writes an entry only when the score changes,
  // so a missed shot keeps its zero and is listed as "MISS" at the end.
  FireInfo.assign(kShots, 0);
  GameTimer = static_cast<float>(StartTime);
  SetStatus("Let's Start!");
  if (ScoreText) ScoreText->text = std::to_string(score_);
  // 7. the customisation window's novelty check (the window is usually closed, so inactive ones count)
  if (CustomizeWindow)
    if (auto* customize = CustomizeWindow->GetComponentInChildren<CustomizeController>(true)) customize->CheckNovelty();
  // 8. music
  if (SoundManager* sound = SoundManager::Instance.get()) {
    engine::AudioSource* music = sound->MusicSource.get();
    if (GameMusic) {
      if (!music || music->clip != GameMusic) {
        SoundManager::PlayEnvironment2Sound(GameMusic);
        SoundManager::PlayMusic(mainCLIPP);
        SoundManager::ChangeMusicVolume(kMatchMusicVolume);
      }
    } else if (music) {
      music->clip = nullptr;
    }
  }
  // 9. ambience
  if (RandomSoundsController* ambience = RandomSoundsController::Instance.get()) ambience->StartPlaying();
  gameStarted_ = true;
}

// _gameEnder is never reset, so whichever cause ends the match first decides the status text and
// later calls do nothing.
void Magistrate::EndGame(const std::string& statusText) {
  if (_gameEnder) return;
  OpenSettings(false);
  // Must follow OpenSettings(false), which sets gameStarted_ to true; in the other order the clock
  // would go on running during the end sequence.
  gameStarted_ = false;
  if (UIRaycaster) UIRaycaster->SetEnabled(false);
  SetGunAnimatorBool("End", true);
  _gameEnder = StartSequence(GameEnder(statusText));
}

// The text is taken by value because the sequence uses it a second after EndGame, and the string
// passed there, has gone.
engine::Sequence Magistrate::GameEnder(std::string statusText) {
  co_await engine::WaitSeconds(kEndStepSeconds);
  SetStatus(statusText);
  co_await engine::WaitSeconds(kEndStepSeconds);
  // The raycaster was disabled by EndGame to block input during the two waits; the finish window
  // needs it back.
  if (UIRaycaster) UIRaycaster->SetEnabled(true);
  LevelComplete();
}

void Magistrate::SetStatus(const std::string& status) {
  if (!StatusText) return;
  StatusText->text = status;
  if (engine::Transform* parent = StatusText->transform().parent()) RestartClip(&parent->gameObject(), popClip);
}

void Magistrate::UpdateUI() {
  // 1-2. clock
  if (GameTimer < 0) GameTimer = 0;
  // Rounding up shows a second until it has fully passed: 9.2 s left reads as 10, and zero appears
  // only when the time is really gone. The comparison with LastGameTimer makes each warning fire
  // once per shown second instead of once per frame. From 10 down to 1 the text pulses every
  // second; at 0 the GameTimer test suppresses it.
  const int s = engine::math::CeilToInt(GameTimer);
  // 3. warnings, on the frame the shown seconds change
  if (s != LastGameTimer && (s == 60 || s == 30 || (s <= 10 && GameTimer > 0))) {
    if (s <= 10 && TimerText) TimerText->color = kWarningColor;
    if (s == 30) SetStatus("30 seconds left!");
    if (s == 10) {
      SetStatus("10 seconds left!");
      SoundManager::PlayPlayerSound(TimeSound);
    }
    if (TimerText) RestartClip(&TimerText->gameObject(), pulseClip);
  }
  // 4.
  if (TimerText) TimerText->text = ClockText(s);
  LastGameTimer = s;

  GameController* game = GameController::instance().get();
  const GamingData* record = game ? game->gamingData() : nullptr;
  // 5. score: the change since the last refresh is the latest shot's points
  if (record && score_ != record->gameScore) {
    // Example: the first shot brings gameScore to 900, so FireInfo[0] becomes 900 - 0. A second
    // one bringing it to 1750 stores 850 in FireInfo[1]. The fireCount test is needed because a
    // score change before any shot would give index -1.
    const int index = record->fireCount - 1;
    if (record->fireCount > 0 && index < static_cast<int>(FireInfo.size()))
      FireInfo[static_cast<size_t>(index)] = record->gameScore - score_;
    score_ = record->gameScore;
    if (ScoreText) {
      ScoreText->text = std::to_string(score_);
      RestartClip(&ScoreText->gameObject(), pulseClip);
    }
  }
  // 6. shot icons
  if (record && game->gameLevel) {
    // With a limit of 5 and 2 shots fired, left is 3, so icons 0 to 2 stay visible and the later
    // ones are hidden.
    const int left = game->gameLevel->bulletLimit() - record->fireCount;
    for (size_t i = 0; i < Bullets.size(); ++i)
      if (Bullets[i]) Bullets[i]->gameObject().SetActive(static_cast<int>(i) < left);
  }
  // 7. wind
  const std::shared_ptr<ShootingWind> wind = game ? game->gameWind() : nullptr;
  if (wind) {
    // The angle from straight up carries no side, so the sign comes from x. A wind along +x gives
    // 90 and turns the arrow by -90, to the right; one along -x turns it by +90.
    const float a = engine::math::Angle(engine::Vec3(0, 1, 0), wind->direction);
    if (WindArrow) WindArrow->transform().SetLocalEulerAngles(engine::Vec3(0, 0, wind->direction.x > 0 ? -a : a));
    if (WindText) WindText->text = "Wind: " + engine::math::Format2(wind->intensity);
  } else {
    if (WindArrow) WindArrow->transform().SetLocalEulerAngles(engine::Vec3(0));
    if (WindText) WindText->text = "Wind: 0.00";
  }
}

// Order matters. Both windows are closed first, because they ignore calls once gameEnded_ is set,
// and gameStarted_ is cleared after them, because closing sets it. UpdateUI then takes over the
// last shot's points before the bands and the finish lines read score_ and FireInfo.
void Magistrate::LevelComplete() {
  if (gameEnded_) return;
  for (EnvironmentInfo& environment : Environments) SetShown(environment.Environment, false);
  OpenCustomize(false);
  OpenSettings(false);
  gameStarted_ = false;
  gameEnded_ = true;
  UpdateUI();

  for (const ScoreBand& band : kScoreBands)
    if (score_ >= band.score) SaveManager::Save(band.key, 1);

  for (size_t i = 0; i < ShootsInfo.size(); ++i) {
    engine::ui::Text* line = ShootsInfo[i].get();
    if (!line) continue;
    if (i >= static_cast<size_t>(kShots)) {
      line->text = "0";
      continue;
    }
    // FireInfo is empty until StartGame has run, so a missing entry counts as 0 and shows as a
    // miss.
    const int points = i < FireInfo.size() ? FireInfo[i] : 0;
    if (points >= 1) {
      line->text = std::to_string(points);
    } else {
      line->color = kMissColor;
      line->text = "MISS";
    }
  }

  // Zeroed before the window appears, so that it does not open on an old total; counting up to
  // score_ starts once it is shown.
  if (Counter* counter = TotalScoreCounter.get()) {
    if (counter->TargetText) counter->TargetText->text = "0";
  }
  SetShown(FinishWindow, true);
  if (Counter* counter = TotalScoreCounter.get()) counter->Count(score_);
  ZobrixController::WriteToServer();
}

// leaving

void Magistrate::Submit() {
  // The flag is shared with SubmitScore: once a submission there has succeeded, this control does
  // nothing. It is set before the work below, so a second press during the five-second wait cannot
  // report or leave twice.
  if (Submitted) return;
  Submitted = true;
  if (SoundManager* sound = SoundManager::Instance.get()) {
    if (sound->EnvironmentSource) sound->EnvironmentSource->Stop();
    if (sound->Environment2Source) sound->Environment2Source->Stop();
    if (engine::AudioSource* music = sound->MusicSource.get()) {
      music->clip = LoadTheme;
      music->Play();
    }
    if (sound->PlayerSource) sound->PlayerSource->Stop();
  }
  if (_hideImage) _hideImage->gameObject().SetActive(true);
  // Without a client the report is skipped, but the match is still left.
  if (tournament::TournamentClient* client = tournament::TournamentClient::Current()) client->ReportFinalScore(score_);
  StartSequence(LeaveMatch());
}

engine::Sequence Magistrate::LeaveMatch() {
  co_await engine::WaitSeconds(kLeaveDelaySeconds);
  BLYAT();
}

// The argument is ignored; the score sent is the one last copied by UpdateUI. The referee goes
// along as a Ref, so that a late success can test whether it still exists.
void Magistrate::SubmitScore(const std::string& /*nul*/) { SubmitWithRetry(score_, engine::Ref<Magistrate>(this)); }

void Magistrate::BLYAT() { LoadManager::LoadScene("EmptyRoom", false); }

void Magistrate::StartTutorial() { TutorialController::StartTutorial(); }

// windows

void Magistrate::OpenSettings(bool verity) {
  if (gameEnded_) return;
  gameStarted_ = !verity;
  if (ShootingPlayerController* shooter = Shooter()) shooter->SetGamingStatus(PlayerGamingStatus::Wait);
  SetGunAnimatorBool("Aim", false);
  PauseRig(verity);
  SetShown(SettingsWindow, verity);
  SetShown(ExitWindow, false);
}

void Magistrate::OpenCustomize(bool verity) {
  if (gameEnded_) return;
  gameStarted_ = !verity;
  ShootingPlayerController* shooter = Shooter();
  if (shooter) shooter->SetGamingStatus(PlayerGamingStatus::Wait);
  SetGunAnimatorBool("Aim", false);
  PauseRig(verity);
  if (StatusText)
    if (engine::Transform* parent = StatusText->transform().parent())
      if (auto* pop = parent->gameObject().GetComponent<engine::ClipPlayer>(); pop && pop->IsPlaying())
        RestartClip(&parent->gameObject(), popClip);
  if (UIRaycaster) UIRaycaster->gameObject().SetActive(!verity);
  if (shooter) {
    // The shooter's object is inactive while the window is open. On closing it is activated first,
    // then its weapon is rebuilt and the player reset.
    shooter->gameObject().SetActive(!verity);
    // the window may have changed the saved weapon or sight
    if (!verity) {
      shooter->InitializeWeapon();
      shooter->ResetPlayer();
    }
  }
  SetShown(CustomizeRoom, verity);
}

// Stops or resumes the rig's moving parts by each runtime's own clock. Closing a window that was
// not open is harmless to the timing: with no noted entry the start time is left alone and the
// runtime is just enabled.
void Magistrate::PauseRig(bool pause) {
  GameController* game = GameController::instance().get();
  GameLevel* level = game ? game->gameLevel.get() : nullptr;
  engine::GameObject* rig = level ? level->rigObject() : nullptr;
  if (!rig) return;
  for (Vok_TweenRuntime* runtime : rig->GetComponentsInChildren<Vok_TweenRuntime>()) {
    auto paused = std::find_if(pausedRuntimes_.begin(), pausedRuntimes_.end(),
                               [runtime](const PausedRuntime& p) { return p.runtime == runtime; });
    if (pause) {
      // Noted only once, so opening a second window over the first keeps the earlier stop time and
      // the whole pause is made up for on resuming.
      if (paused == pausedRuntimes_.end()) pausedRuntimes_.push_back({runtime, runtime->clock()});
      runtime->SetEnabled(false);
    } else {
      // The pass's start moves by the time the window was open, so the target resumes where it halted.
      if (paused != pausedRuntimes_.end()) runtime->playTimeNote += runtime->clock() - paused->stoppedAt;
      runtime->SetEnabled(true);
    }
  }
  // An entry left behind would be found again at the next pause, and its old stop time would make
  // the shift include time the target was actually moving.
  if (!pause) pausedRuntimes_.clear();
}

// helpers

void Magistrate::SetGunAnimatorBool(const char* name, bool value) {
  // Any link from the game controller to the animator may be absent, and the parameter is checked
  // by name, so a gun whose animator lacks it is left unchanged.
  ShootingPlayerController* shooter = Shooter();
  ShootingGun* gun = shooter ? shooter->gunController() : nullptr;
  engine::Animator* animator = gun ? gun->ControllingAnimator.get() : nullptr;
  if (animator && animator->HasParameter(name)) animator->SetBool(name, value);
}

void Magistrate::RestartClip(engine::GameObject* object, const std::string& clip) {
  if (!object) return;
  auto* player = object->GetComponent<engine::ClipPlayer>();
  if (!player) return;
  // Stopped first so that a clip still playing starts over, as when the clock pulses every second.
  player->Stop();
  if (player->HasClip(clip))
    player->Play(clip);
  else
    player->Play();
}

void Magistrate::SetShown(const engine::Ref<engine::GameObject>& object, bool shown) { SetShown(object.get(), shown); }

void Magistrate::SetShown(engine::GameObject* object, bool shown) {
  if (object) object->SetActive(shown);
}
