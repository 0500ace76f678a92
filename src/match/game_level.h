#pragma once
// The match level: its rules (five shots, a score goal), the target rig picked from TargetPrefs and
// placed at its distance, the speed of the rig's moving parts and the wind range, all generated
// once at match start from the tournament's "level" parameter and random stream (in this order:
// rig index, one factor per active tween runtime in hierarchy order, distance).
//
// The template's level catalogue (stars, best score, unlocking, groups) is kept inert: there is
// one generated level and no progression between levels.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/ref.h"
#include "engine/template.h"
#include "shooting/shooting_target.h"

class GameLevelManager;
class ShootingTargetSetting;

enum class ShootingGameMode { Levels = 0, Battle = 1 };
enum class ShootingGameLimitType { Bullet = 0, Time = 1 };
enum class ShootingGameGoalType { Score = 0, Kill = 1 };

/// Hunting mode: how many copies of a character template a level spawns. Inert in the match.
struct GameLevelSpawnData {
  engine::TemplateRef m_characters;
  int m_spawnCount = 0;

  const engine::TemplateRef& characters() const { return m_characters; }
  int spawnCount() const { return m_spawnCount; }
};

/// Hunting mode: which character (and optionally which organ) counts towards the kill goal.
struct GameLevelKillGoalData {
  engine::TemplateRef m_characters;
  bool m_isFixedOrgan = false;
  ShootingOrganTargetType m_fixedOrgan = ShootingOrganTargetType::Head;

  const engine::TemplateRef& characters() const { return m_characters; }
  bool isFixedOrgan() const { return m_isFixedOrgan; }
  ShootingOrganTargetType fixedOrgan() const { return m_fixedOrgan; }
};

class GameLevel : public engine::Component {
 public:
  // difficulty table: tween factors drawn from [f, 2), distances from [dmin, dmax), wind [0.5, wmax)
  static constexpr float kMaxTweenFactor = 2.0f;
  static constexpr float kMinWindIntensity = 0.5f;

  GameLevel();

  // configured (scene data), in declaration order
  /// The target-rig templates; one is copied per match. Empty: an error is logged and there is no rig.
  std::vector<engine::TemplateRef> TargetPrefs;
  bool m_isUnlock = false;
  bool m_isPlayerUnlock = false;
  ShootingGameMode m_gameMode = ShootingGameMode::Levels;
  ShootingGameLimitType m_limitType = ShootingGameLimitType::Bullet;
  ShootingGameGoalType m_goalType = ShootingGameGoalType::Score;
  /// Not read.
  std::array<int, 3> starScores{};
  /// Hunting mode data; empty in this game.
  std::vector<GameLevelSpawnData> m_spawnDatas;
  GameLevelKillGoalData m_killGoalData;
  engine::Ref<GameLevelManager> m_levelManager;
  int m_myGroupID = 0;
  int m_levelID = 0;
  int m_levelInGroupID = 0;
  int m_bestScore = 0;
  int getStarCount = 0;
  engine::Ref<GameLevel> m_unlockPremise;
  std::string m_levelName;
  std::string m_sceneName;
  /// Shots per match (5 once generated).
  int m_bulletLimit = 0;
  /// Seconds; not the match clock (that is Magistrate::StartTime).
  int m_timeLimit = 60;
  /// Scene units; the rig stands at z = 0.75 x this.
  int m_targetDistance = 20;
  /// The rig copied for this match; empty before generation, with no TargetPrefs, or when the copied
  /// template has no ShootingTargetSetting.
  engine::Ref<ShootingTargetSetting> m_targetSetting;
  bool m_haveWind = false;
  float m_minWindIntensity = 0.5f;
  float m_maxWindIntensity = 1.0f;

  // read-only properties
  ShootingGameMode gameMode() const { return m_gameMode; }
  ShootingGameLimitType limitType() const { return m_limitType; }
  ShootingGameGoalType goalType() const { return m_goalType; }
  const GameLevelKillGoalData& killGoalData() const { return m_killGoalData; }
  int bestScore() const { return m_bestScore; }
  engine::Ref<GameLevel> unlockPremise() const { return m_unlockPremise; }
  const std::string& levelName() const { return m_levelName; }
  int bulletLimit() const { return m_bulletLimit; }
  int timeLimit() const { return m_timeLimit; }
  int targetDistance() const { return m_targetDistance; }
  engine::Ref<ShootingTargetSetting> targetSetting() const { return m_targetSetting; }
  bool haveWind() const { return m_haveWind; }
  float minWindIntensity() const { return m_minWindIntensity; }
  float maxWindIntensity() const { return m_maxWindIntensity; }
  int myGroupID() const { return m_myGroupID; }
  void SetMyGroupID(int id) { m_myGroupID = id; }
  int levelID() const { return m_levelID; }
  void SetLevelID(int id) { m_levelID = id; }
  int levelInGroupID() const { return m_levelInGroupID; }
  void SetLevelInGroupID(int id) { m_levelInGroupID = id; }
  int starCount() const { return getStarCount; }
  int spawnDataCount() const { return static_cast<int>(m_spawnDatas.size()); }
  bool isUnlock() const { return true; }
  std::string groupSceneName() const { return ""; }
  std::string loadSceneName() const { return "Game"; }
  /// The root object of the copied rig (what is placed at the distance); empty before generation.
  engine::GameObject* rigObject() const { return rigObject_.get(); }

  // operations
  /// m_isPlayerUnlock := true, best score and stars := 0, then GenerateLevel().
  void LoadData();
  /// Builds the level: rules; rig (one draw); "level" 10, 11 or 12: one factor draw per active tween
  /// runtime of the rig (hierarchy order), one distance draw, wind on; the cash counter; placement.
  /// Call once per match (each call copies another rig).
  void GenerateLevel();

  // inert template operations, with their fixed results
  int GetStarScore(int star) const;
  GameLevel* GetNextLevel() const { return nullptr; }
  const GameLevelSpawnData* GetSpawnData(int index) const;
  void UnlockNextLevel() {}
  void SetStar(int starC);
  void Unlock() {}
  int GetStar();
  bool GetUnlock();
  int GetBestScore();
  bool SetBestScore(int setBestScore);

 private:
  engine::Ref<engine::GameObject> rigObject_;
};

/// A group of levels of the template's level menus. Inert in the match.
struct GameLevelGroup {
  std::string name;
  engine::Ref<GameLevelManager> m_levelManager;
  int m_ID = 0;
  std::vector<engine::Ref<GameLevel>> m_levels;
  std::string m_sceneName;
  bool m_isInGame = true;

  int levelCount() const { return static_cast<int>(m_levels.size()); }
  const std::string& sceneName() const { return m_sceneName; }
  bool isInGame() const { return m_isInGame; }
  /// True when the group holds a level; asking loads (regenerates) its first level.
  bool isUnlock();
  /// Appends when not yet present.
  void AddLevel(GameLevel* level);
  /// Removes when present.
  void RemoveLevel(GameLevel* level);
  /// Only for an index below levelCount.
  void RemoveLevelAt(int index);
  /// The level, or nullptr unless 0 <= index < levelCount.
  GameLevel* GetLevel(int index) const;
  bool Contains(const GameLevel* level) const;
};

/// The template's level catalogue. Inert in the match.
class GameLevelManager : public engine::Component {
 public:
  std::vector<std::shared_ptr<GameLevelGroup>> m_groups;
  /// Names for the template's battle opponents.
  std::vector<std::string> aiNames;

  int groupCount() const { return static_cast<int>(m_groups.size()); }
  /// One per group; "Unnamed" for a group whose name is empty.
  std::vector<std::string> groupNames() const;
  /// Appends a new group and returns it.
  GameLevelGroup* AddGroup();
  /// Removes it when present.
  void RemoveGroup(const GameLevelGroup* group);
  /// The group, or nullptr unless 0 <= index < groupCount.
  GameLevelGroup* GetGroup(int index) const;
  bool ContainsLevel(const GameLevel* level) const;
};
