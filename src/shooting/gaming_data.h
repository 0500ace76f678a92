#pragma once
// Per-match records: the counters of one match (GamingData), and the two player records of the
// template's round-based mode (ShootingPlayer). The hunting-mode parts (characters, kill goal) are
// kept for the template's vocabulary and stay empty in a tournament match.
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/ui/graphics.h"
#include "match/game_level.h"

/// A character of the template's hunting mode. The match spawns none; only the states the
/// per-match record reads are kept.
class ShootingCharacters : public engine::Component {
 public:
  /// Which list of GamingData::inGameCharacters it belongs to.
  int characterType = 0;
  bool isDead = false;
  /// Left its area.
  bool isRunOut = false;
  bool isAlert = false;
  bool isRunning = false;

  void Alert() { isAlert = true; }
  void Run() { isRunning = true; }
};

class ShootingPlayer;

class GamingData {
 public:
  /// The hunting mode's kill goal: the level's goal fields plus the count.
  class GamingKillGoalData : public GameLevelKillGoalData {
   public:
    int killCount() const { return m_killCount; }
    /// The three goal fields copied from the level's goal, count := 0.
    void Copy(const GameLevelKillGoalData& goal);
    /// +1 when the killed character and the goal's template both exist with the same object name
    /// (and, for a fixed organ, the struck organ is that organ).
    void AddKillCount(const ShootingCharacters* characters, ShootingOrganTargetType organTargetType);

   private:
    int m_killCount = 0;
  };

  /// Stores the level; for a Kill goal the kill goal copies the level's.
  explicit GamingData(GameLevel* setGameLevel);

  // fields, in declaration order
  engine::Ref<GameLevel> gameLevel;
  int starLevel = 0;
  /// Running score; the game controller adds each shot's points when its flight ends.
  int gameScore = 0;
  /// Shots fired (one per shooter fire event).
  int fireCount = 0;
  int m_rewardCoin = 0;
  int m_rewardExp = 0;
  /// Seconds; nothing in the match advances it (the referee keeps the clock).
  float gameTimeFloat = 0;
  /// Game clock (s) when the controller entered Gaming.
  float gamingStartTime = 0;
  std::map<int, std::vector<engine::Ref<ShootingCharacters>>> inGameCharacters;
  GamingKillGoalData killGoalData;
  /// Finished shot rounds (GameController::NextRound adds 1).
  int roundCount = 0;
  bool isNewBestScore = false;
  std::shared_ptr<ShootingPlayer> currentPlayer;
  int setFireCount = 0;

  // properties
  int rewardCoin() const { return m_rewardCoin; }
  void SetRewardCoin(int value) { m_rewardCoin = value; }
  int rewardExp() const { return m_rewardExp; }
  void SetRewardExp(int value) { m_rewardExp = value; }
  /// gameTimeFloat truncated towards zero.
  int gameTime() const;
  /// max(level's time limit - gameTime, 0); 0 without a level.
  int gameTimeLeft() const;
  float gameTimeFloatLeft() const;
  /// Score goal: gameScore >= 0; Kill goal: kill count >= 0; otherwise (or without a level) false.
  bool meetMinGoal() const;
  bool goalSuccess() const { return meetMinGoal(); }
  int curKillCout() const { return killGoalData.killCount(); }
  int maxKillCount() const { return 0; }
  /// max(3 - roundCount, 0).
  int roundLeft() const;
  /// Every registered live character is dead or has run out (true when none are registered).
  bool enemyRunOut() const;

  // hunting mode
  void AddKillTarget(const ShootingCharacters* characters, ShootingOrganTargetType organTargetType);
  /// Appends to the list of its type (created on first use); a null character is ignored.
  void AddCharacterToGame(ShootingCharacters* characters);
  void EnemyAlert();
  void EnemyRun();
};

/// One side of the template's two-player round mode.
class ShootingPlayer {
 public:
  struct RoundData {
    int score = 0;
    bool isWin = false;
  };
  static constexpr int kRounds = 3;

  std::shared_ptr<const engine::ui::Sprite> playerIcon;
  std::string playerName;
  std::array<RoundData, kRounds> rounds{};
  bool isWin = false;

  /// The round, or nullptr unless 0 <= index < 3.
  RoundData* GetRoundData(int index);
  /// roundCount < 3 and that round was won.
  bool GetRoundWin(int roundCount) const;
  void SetRoundWin(int roundCount);
  /// Adds score to that round's score (rounds 0..2 only).
  void SetRoundScore(int roundCount, int score);
  /// playerName := one of 30 fixed names, by an integer in [0, 30) from the engine generator of the
  /// current world (unchanged without a world).
  void SetRandomName();
  /// The 30 names SetRandomName picks from.
  static const std::array<const char*, 30>& RandomNames();
};
