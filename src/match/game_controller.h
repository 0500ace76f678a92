#pragma once
// The match controller: owns the match status, the per-match record and the wind. It starts playing
// once the referee has started the match, ends it when every shot has landed, turns each finished
// shot into points, a status text, a sound and saved counters, and draws a new wind before every
// shot. The referee owns the clock and the display; this class owns the rules of scoring.
#include <memory>

#include "engine/event.h"
#include "engine/math.h"
#include "engine/random.h"
#include "engine/ref.h"
#include "engine/sequence.h"
#include "engine/template.h"
#include "match/game_level.h"
#include "shooting/fire_data.h"
#include "shooting/gaming_data.h"
#include "shooting/shooting_wind.h"
#include "toolkit/component_singleton.h"

class ShootingCharacters;
class ShootingPlayerController;
class ShootingTargetSetting;

class GameController : public Vok_ComponentSingletonObject<GameController> {
 public:
  enum class GameStatus { Wait = 0, Gaming, LevelComplete, LevelLose };
  /// Template hunting fields; not used.
  enum class KillGameStatus { Hunting = 0, Alert = 1, Run = 2 };

  /// Aim-bonus factors, as the 32-bit floats the score is multiplied by.
  static constexpr float kAimFactor4 = 1.4f;  // aim value >= 0.75
  static constexpr float kAimFactor3 = 1.3f;  // >= 0.5
  static constexpr float kAimFactor2 = 1.2f;  // >= 0.25
  static constexpr float kAimFactor1 = 1.1f;  // > 0
  static constexpr float kScoreBonusFactor = 1.2f;
  /// Shots after which no new wind is drawn.
  static constexpr int kLastWindShot = 4;

  // events; only onGameStatusChange is raised (by SetStatus)
  engine::Event<engine::Vec3, float> onWindUpdate;
  engine::Event<GameStatus> onGameStatusChange;
  engine::Event<const FireDataPtr&> onFired;
  engine::Event<int> onBattleRoundUpdate;
  engine::Event<const std::shared_ptr<ShootingPlayer>&> onPlayerChange;
  engine::Event<> onAlert;

  // class-wide slots of the template's menus; a tournament match leaves them empty
  static inline std::shared_ptr<ShootingPlayer> mPlayer;
  static inline std::shared_ptr<ShootingPlayer> oPlayer;
  static inline engine::Ref<GameLevel> selectedLevel;
  static inline engine::TemplateRef selectedGun;
  static inline engine::TemplateRef selectedBullet;
  static inline engine::TemplateRef selectedRedDot;

  KillGameStatus killGameStatus = KillGameStatus::Hunting;
  float alertTime = 0;

  // configured (scene data)
  /// The match level.
  engine::Ref<GameLevel> gameLevel;
  /// The local shooter.
  engine::Ref<ShootingPlayerController> playerController;

  // properties
  GameStatus gameStatus() const { return gameStatus_; }
  /// The per-match record, or nullptr when the controller was created without a level.
  GamingData* gamingData() { return m_gamingData.get(); }
  const GamingData* gamingData() const { return m_gamingData.get(); }
  /// The current wind, or null.
  const std::shared_ptr<ShootingWind>& gameWind() const { return _gameWind; }
  void SetGameWind(std::shared_ptr<ShootingWind> wind) { _gameWind = std::move(wind); }
  /// The level's haveWind and a wind record exists.
  bool haveWind() const;
  /// Only the template's computer-controlled shots read it; the match rig is the level's.
  engine::Ref<ShootingTargetSetting> targetSetting() const { return m_targetSetting; }
  void SetTargetSetting(ShootingTargetSetting* rig);

  // operations
  /// Generates the level, then initialises the shooter. Called by Magistrate::StartGame.
  void Initialization();
  /// Status change: entry actions, store, event, and for an ending the referee's end sequence.
  void SetStatus(GameStatus setStatus);
  /// The shooter's fire event: fireCount += 1.
  void OnFire(const FireDataPtr& fireData);
  /// Scores a shot whose flight has ended (called by the projectile). A null record is ignored.
  void Fired(const FireDataPtr& data);
  /// Draws the next wind (none with the clear-wind booster; unchanged after the fifth shot).
  void UpdateWind();
  /// After each shot: booster flags off, the next wind unless LevelComplete, roundCount += 1.
  void NextRound();
  void ClearWind() { _gameWind = nullptr; }
  /// Template hunting: forwards to the record.
  void KillTarget(const ShootingCharacters* characters, ShootingOrganTargetType organTargetType);
  /// Template battle mode (never entered by the match).
  bool HavePlayerWin() const;
  void SetPlayerWin();

  /// Points of a shot before any outcome: ring x 100, the aim bonus, then the score bonus, each
  /// product formed in 32-bit floats and rounded up.
  static int ShotPoints(int ring, float aimValue, bool scoreBonus);

 protected:
  /// Registers as instance, listens to the shooter's fire event, takes the template level slot
  /// when set, and makes the record.
  void Awake() override;
  /// The status step.
  void Update() override;
  void OnDestroy() override;

 private:
  engine::Sequence HeadshotSequence(int points);
  ShootingPlayerController* shooter() const;

  GameStatus gameStatus_ = GameStatus::Wait;
  std::unique_ptr<GamingData> m_gamingData;
  std::shared_ptr<ShootingWind> _gameWind;
  engine::Ref<ShootingTargetSetting> m_targetSetting;
  engine::Ref<ShootingPlayerController> listenedShooter_;
  engine::ListenerId fireListener_ = 0;
  // picks miss sounds only, so a sound choice never moves the engine's or the tournament's stream
  engine::Random soundRandom_{0x5eed5011u};
};
