/*
 * Runs a match as a small state machine: Update moves from Wait to Gaming once the referee has
 * started the match, and to an ending once all bullets are spent and the shooter waits again. A
 * shot passes through twice, first in OnFire, which counts it at launch, then in Fired, which
 * scores it after its flight. NextRound has to come after Fired, because it clears the booster
 * flags that Fired reads from the shooter. Status texts, sounds and the end sequence go through
 * the Magistrate instance, and each use allows for it being null.
 */
#include "match/game_controller.h"

#include <cmath>
#include <string>

#include "app/save_manager.h"
#include "audio/sound_manager.h"
#include "engine/animation.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/world.h"
#include "match/magistrate.h"
#include "shooting/shooting_player_controller.h"
#include "shooting/shooting_target_setting.h"

namespace {

void Increment(const char* key) { SaveManager::Increment(key); }

// One product in 32-bit floats, rounded up. volatile keeps the product a float even where the
// compiler could evaluate in wider precision.
int CeilProduct(int points, float factor) {
  // The width decides the result: 1000 x 1.1f is 1100 as a float, but a wider product keeps a
  // small excess over 1100 and would round up to 1101.
  volatile float product = static_cast<float>(points) * factor;
  return engine::math::CeilToInt(product);
}

// SetStatus stops at the first star whose score is reached, so the order must stay descending.
constexpr int kStarsBestFirst[] = {3, 2, 1};

}  // namespace

// set-up

void GameController::Awake() {
  Vok_ComponentSingletonObject<GameController>::Awake();
  if (ShootingPlayerController* shooterNow = playerController.get()) {
    // Remembered apart from playerController, so that OnDestroy unsubscribes from the same shooter
    // even if that reference has changed since.
    listenedShooter_ = shooterNow;
    fireListener_ = shooterNow->onFire.Subscribe([this](const FireDataPtr& fireData) { OnFire(fireData); });
  }
  // The slot must be applied before the record is made, because the record is built from the
  // level.
  if (selectedLevel) gameLevel = selectedLevel;
  if (GameLevel* level = gameLevel.get()) m_gamingData = std::make_unique<GamingData>(level);
}

void GameController::OnDestroy() {
  if (ShootingPlayerController* listened = listenedShooter_.get()) listened->onFire.Unsubscribe(fireListener_);
  listenedShooter_ = nullptr;
}

void GameController::Initialization() {
  if (GameLevel* level = gameLevel.get()) level->LoadData();
  if (ShootingPlayerController* player = playerController.get()) player->Initialization();
  // The template's hunting (Kill) and Battle branches are never taken by a generated level.
}

ShootingPlayerController* GameController::shooter() const { return playerController.get(); }

bool GameController::haveWind() const { return gameLevel && gameLevel->haveWind() && _gameWind != nullptr; }

void GameController::SetTargetSetting(ShootingTargetSetting* rig) { m_targetSetting = rig; }

// the status

void GameController::Update() {
  switch (gameStatus_) {
    case GameStatus::Wait: {
      Magistrate* referee = Magistrate::Instance.get();
      if (referee && referee->GameStarted() && !referee->GameEnded()) {
        SetStatus(GameStatus::Gaming);
        // Draws the wind for the first shot; the later ones come from NextRound.
        UpdateWind();
      }
      break;
    }
    case GameStatus::Gaming: {
      ShootingPlayerController* player = shooter();
      if (!m_gamingData || !gameLevel || !player) break;
      // Waiting again means the last projectile has landed and the hit view is over.
      if (m_gamingData->fireCount >= gameLevel->bulletLimit() && player->gamingStatus() == PlayerGamingStatus::Wait) {
        player->SetEnabled(false);
        SetStatus(m_gamingData->meetMinGoal() ? GameStatus::LevelComplete : GameStatus::LevelLose);
        // SetStatus resets the player itself only for LevelComplete; this call covers a lost level
        // too.
        player->ResetPlayer();
      }
      break;
    }
    case GameStatus::LevelComplete:
    case GameStatus::LevelLose: break;
  }
}

// The order matters: rating and rewards are in the record before the event is raised, so listeners
// find them complete, and the referee's end sequence comes last. The status is not compared with
// the current one, so every call repeats the entry actions.
void GameController::SetStatus(GameStatus setStatus) {
  if (setStatus == GameStatus::LevelComplete) {
    if (ShootingPlayerController* player = shooter()) player->ResetPlayer();
    GameLevel* level = gameLevel.get();
    if (level && m_gamingData && level->gameMode() == ShootingGameMode::Levels) {
      // The template's star rating: the first star whose score is reached (always 3 here).
      int star = 0;
      for (int s : kStarsBestFirst)
        if (m_gamingData->gameScore >= level->GetStarScore(s)) {
          star = s;
          break;
        }
      m_gamingData->starLevel = star;
      // Pays 100 per star above the level's earlier count, so 3 stars against 0 give 300. It has
      // to be computed before SetStar passes the new rating to the level.
      const int reward = (star - level->starCount()) * 100;
      m_gamingData->SetRewardCoin(reward);
      m_gamingData->SetRewardExp(reward);
      level->SetStar(star);
      level->UnlockNextLevel();
    }
  }
  if (setStatus == GameStatus::Gaming && m_gamingData)
    m_gamingData->gamingStartTime = static_cast<float>(world().time().time);

  // Stored before the event, so a listener that asks gameStatus() gets the new status.
  gameStatus_ = setStatus;
  onGameStatusChange(setStatus);

  if (gameStatus_ == GameStatus::LevelComplete || gameStatus_ == GameStatus::LevelLose) {
    if (Magistrate* referee = Magistrate::Instance.get()) {
      referee->EndGame("Nice Game!");
      SoundManager::PlayPlayerSound(referee->EndGameSound);
    }
  }
}

// shots

void GameController::OnFire(const FireDataPtr& /*fireData*/) {
  // Counts at launch, not at landing. The end check in Update and the wind limit in UpdateWind
  // both rely on this number.
  if (m_gamingData) m_gamingData->fireCount += 1;
}

// Ring 10 at aim value 0.8 with the score bonus goes 1000, 1400, 1681: as a float the second
// product lands just above 1680 and is rounded up. Merging the two factors into one product could
// change such results. An aim value of 0 or less earns no aim factor.
int GameController::ShotPoints(int ring, float aimValue, bool scoreBonus) {
  int p = ring * 100;
  if (aimValue >= 0.75f)
    p = CeilProduct(p, kAimFactor4);
  else if (aimValue >= 0.5f)
    p = CeilProduct(p, kAimFactor3);
  else if (aimValue >= 0.25f)
    p = CeilProduct(p, kAimFactor2);
  else if (aimValue > 0)
    p = CeilProduct(p, kAimFactor1);
  if (scoreBonus) p = CeilProduct(p, kScoreBonusFactor);
  return p;
}

// Aim value and booster flags are taken from the shooter now, not from the shot's record, so they
// must still be those of this shot. The record's own shooter goes first, then the local one; with
// neither, the shot scores its bare ring value.
void GameController::Fired(const FireDataPtr& data) {
  if (!data) return;
  ShootingPlayerController* player = data->firePlayer ? data->firePlayer.get() : shooter();
  const float aim = player ? player->getAimValue() : 0.0f;
  const bool scoreBonus = player && player->useScoreBouns;
  const bool clearWind = player && player->useClearWind;

  const int p = ShotPoints(data->ring, aim, scoreBonus);
  // Depends on the aim value alone, so a shot that misses is counted as well.
  if (aim >= 0.75f) Increment("Shoot_Target");
  if (m_gamingData) m_gamingData->gameScore += p;

  Magistrate* referee = Magistrate::Instance.get();
  auto status = [referee](const std::string& text) {
    if (referee) referee->SetStatus(text);
  };
  // Takes a pointer to member, so the clip is read from the referee only after the null check.
  auto play = [referee](std::shared_ptr<engine::AudioClip> Magistrate::*clip) {
    if (referee) SoundManager::PlayPlayerSound(referee->*clip);
  };

  // A record that is not marked as a miss but has ring 0 is worth 0 points and is treated as one.
  if (data->isMiss() || p < 1) {
    Increment("Miss_Target");
    status("MISS");
    if (referee && !referee->MissSounds.empty()) {
      const int count = static_cast<int>(referee->MissSounds.size());
      SoundManager::PlayPlayerSound(referee->MissSounds[static_cast<size_t>(soundRandom_.Range(0, count))]);
    }
  } else if (data->ring >= 12) {
    Increment("Headshot_Target");
    status("HEADSHOT");
    play(&Magistrate::Hit12Sound);
    StartSequence(HeadshotSequence(p));
  } else if (data->ring == 10) {
    Increment("Point_Target");
    if (scoreBonus) Increment("BonusHit_Target");
    play(&Magistrate::Hit10Sound);
    status(std::to_string(p));
  } else if (data->ring == 9) {
    play(&Magistrate::Hit9Sound);
    status(std::to_string(p));
  } else if (data->ring == 8) {
    play(&Magistrate::Hit8Sound);
    status(std::to_string(p));
  } else if (data->ring == 7) {
    play(&Magistrate::Hit7Sound);
    status(std::to_string(p));
  } else {
    // Rings 1 to 6 and 11 end here: they show their points but have no sound or counter of their
    // own.
    status(std::to_string(p));
  }

  if (clearWind) Increment("Wind_Target");
}

engine::Sequence GameController::HeadshotSequence(int points) {
  // Real time, so the slow motion of the flight does not stretch it.
  co_await engine::WaitRealSeconds(1.0);
  // Looked up again, since the referee may have changed or gone during the wait.
  if (Magistrate* referee = Magistrate::Instance.get()) referee->SetStatus(std::to_string(points));
}

// wind and rounds

void GameController::UpdateWind() {
  ShootingPlayerController* player = shooter();
  if (player && player->useClearWind) {
    // Without a wind record haveWind() is false, whatever the level says.
    _gameWind = nullptr;
    return;
  }
  const int fired = m_gamingData ? m_gamingData->fireCount : 0;
  // With a limit of 4, fire counts 0 to 4 draw the winds of the first five shots; from 5 on
  // nothing is drawn.
  if (fired > kLastWindShot) return;  // the wind of the last shot stays

  auto wind = std::make_shared<ShootingWind>();
  // The draws are made in the order x, y, intensity. Swapping them or adding one changes which
  // value each receives.
  const float x = Magistrate::ZobrixRandom(-1.0f, 1.0f);
  const float y = Magistrate::ZobrixRandom(-1.0f, 1.0f);
  // Only the direction is kept from x and y; the strength comes from the intensity drawn below.
  wind->direction = engine::math::Normalize(engine::Vec3(x, y, 0));
  const float minWind = gameLevel ? gameLevel->minWindIntensity() : 0.5f;
  const float maxWind = gameLevel ? gameLevel->maxWindIntensity() : 1.0f;
  wind->intensity = Magistrate::ZobrixRandom(minWind, maxWind);
  _gameWind = std::move(wind);

  if (Magistrate* referee = Magistrate::Instance.get(); referee && referee->WindArrow) {
    // The animation sits on the arrow's parent, so an arrow without a parent or a ClipPlayer there
    // simply gets no pulse.
    if (engine::Transform* parent = referee->WindArrow->transform().parent())
      if (auto* pulse = parent->gameObject().GetComponent<engine::ClipPlayer>()) {
        pulse->Stop();
        if (pulse->HasClip(referee->pulseClip))
          pulse->Play(referee->pulseClip);
        else
          pulse->Play();
      }
  }
}

// The flags must be cleared before UpdateWind runs. With useClearWind still set it would remove
// the wind for the next shot too.
void GameController::NextRound() {
  if (ShootingPlayerController* player = shooter()) {
    player->useClearWind = false;
    player->useMaxZoom = false;
    player->useScoreBouns = false;
  }
  if (gameStatus_ != GameStatus::LevelComplete) UpdateWind();
  if (m_gamingData) m_gamingData->roundCount += 1;
}

// template modes

void GameController::KillTarget(const ShootingCharacters* characters, ShootingOrganTargetType organTargetType) {
  if (m_gamingData) m_gamingData->AddKillTarget(characters, organTargetType);
}

bool GameController::HavePlayerWin() const {
  if (!mPlayer || !oPlayer) return false;
  int mine = 0, theirs = 0;
  for (int i = 0; i < ShootingPlayer::kRounds; ++i) {
    if (mPlayer->GetRoundWin(i)) ++mine;
    if (oPlayer->GetRoundWin(i)) ++theirs;
  }
  return mine > theirs;
}

// Exactly one of the two is marked as winner. HavePlayerWin needs strictly more rounds, so at 1 to
// 1 the mark goes to oPlayer.
void GameController::SetPlayerWin() {
  if (!mPlayer || !oPlayer) return;
  mPlayer->isWin = HavePlayerWin();
  oPlayer->isWin = !mPlayer->isWin;
}
