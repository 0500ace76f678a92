/*
 * Builds the level a match is played on and holds the catalogue types that list levels. LoadData
 * resets the progress fields and calls GenerateLevel, which instantiates a target rig, reads the
 * match's difficulty, sets tween speeds, distance and wind range from it, and then places the rig.
 * GameController::UpdateWind later draws its winds from that range. The draws all go through
 * Magistrate::ZobrixRandom, so their order and number are part of the result. Groups and their
 * manager are plain lists in memory.
 */
#include "match/game_level.h"

#include <algorithm>
#include <optional>

#include "app/save_manager.h"
#include "engine/log.h"
#include "engine/world.h"
#include "match/magistrate.h"
#include "shooting/shooting_target_setting.h"
#include "toolkit/vok_tween_runtime.h"
#include "tournament/tournament_client.h"

namespace {

struct Difficulty {
  int level;
  float fastestFactor;           // tween durations are multiplied by a factor drawn from [this, 2)
  int minDistance, maxDistance;  // [min, max)
  float maxWind;                 // wind intensity drawn from [0.5, this)
};

constexpr Difficulty kDifficulties[] = {
    {10, 1.0f, 40, 70, 1.0f},
    {11, 0.75f, 60, 90, 1.5f},
    {12, 0.5f, 80, 110, 2.0f},
};

// Null for an absent level as well as for one that is not in the table; GenerateLevel then skips
// the difficulty settings.
const Difficulty* DifficultyOf(std::optional<int32_t> level) {
  if (!level) return nullptr;
  for (const Difficulty& d : kDifficulties)
    if (d.level == *level) return &d;
  return nullptr;
}

// Turns the drawn distance into the rig's z position: a distance of 40 places it at 30.
constexpr float kRigDepthPerDistance = 0.75f;

}  // namespace

GameLevel::GameLevel() = default;

void GameLevel::LoadData() {
  m_isPlayerUnlock = true;
  m_bestScore = 0;
  getStarCount = 0;
  GenerateLevel();
}

// Random values are drawn in a fixed order: the rig's index, one factor per tween runtime, then
// the distance. A step moved or added between them shifts the values that follow.
void GameLevel::GenerateLevel() {
  // 1. rules
  m_gameMode = ShootingGameMode::Levels;
  m_limitType = ShootingGameLimitType::Bullet;
  m_goalType = ShootingGameGoalType::Score;
  m_isUnlock = true;
  m_levelName = "Level_Zobrix";
  m_bulletLimit = 5;
  m_timeLimit = 3600;

  // 2. rig: nothing to pick from an empty list, so no draw is made for it
  rigObject_ = nullptr;
  m_targetSetting = nullptr;
  if (TargetPrefs.empty()) {
    engine::Log::Error("GameLevel: TargetPrefs is empty; the match has no target rig");
  } else {
    const int count = static_cast<int>(TargetPrefs.size());
    // The clamp keeps the index valid even if the draw returned count itself; with 3 templates it
    // stays within 0 to 2.
    const int i = std::clamp(Magistrate::ZobrixRandom(0, count), 0, count - 1);
    if (const engine::TemplateRef& pref = TargetPrefs[static_cast<size_t>(i)]) {
      rigObject_ = pref->Instantiate(world());
      m_targetSetting = rigObject_->GetComponentInChildren<ShootingTargetSetting>(true);
    } else {
      engine::Log::Error("GameLevel: TargetPrefs[" + std::to_string(i) + "] is empty; the match has no target rig");
    }
  }

  // 3. difficulty; a missing or malformed "level" was already logged by the match receiver
  std::optional<tournament::MatchInfo> info;
  // Without a client info stays empty, so no cash match is counted and no difficulty is applied;
  // distance and wind fields then keep the values they had.
  if (tournament::TournamentClient* client = tournament::TournamentClient::Current()) info = client->GetMatchInfo();
  const std::optional<int32_t> d = info ? tournament::LevelOf(*info) : std::nullopt;

  // 4. cash counter
  if (info && info->cashFlag.value_or(false)) SaveManager::Increment("Cash_Target");

  // 5. difficulty settings
  if (const Difficulty* difficulty = DifficultyOf(d)) {
    // Each runtime gets its own draw, so the parts of one rig move at different speeds. At level
    // 12 a one-second tween ends up between 0.5 and 2 seconds. The factor is applied to the fresh
    // instance, so it does not build up from match to match.
    if (engine::GameObject* rig = rigObject_.get())
      for (Vok_TweenRuntime* runtime : rig->GetComponentsInChildren<Vok_TweenRuntime>())
        runtime->animationTime *= Magistrate::ZobrixRandom(difficulty->fastestFactor, kMaxTweenFactor);
    // Drawn after the tween factors, so its place in the sequence depends on how many runtimes the
    // chosen rig has.
    m_targetDistance = Magistrate::ZobrixRandom(difficulty->minDistance, difficulty->maxDistance);
    m_haveWind = true;
    m_minWindIntensity = kMinWindIntensity;
    m_maxWindIntensity = difficulty->maxWind;
  }

  // 6. placement
  if (engine::GameObject* rig = rigObject_.get())
    rig->transform().SetPosition(engine::Vec3(0, 0, kRigDepthPerDistance * static_cast<float>(m_targetDistance)));
}

// With 0 for every star, GameController::SetStatus finds its first candidate, 3, reached by any
// score that is not negative.
int GameLevel::GetStarScore(int /*star*/) const { return 0; }

const GameLevelSpawnData* GameLevel::GetSpawnData(int /*index*/) const { return nullptr; }

void GameLevel::SetStar(int /*starC*/) {}

// Progress is not kept: SetStar ignores its argument, and this resets the field on each call.
int GameLevel::GetStar() {
  getStarCount = 0;
  return 0;
}

bool GameLevel::GetUnlock() {
  m_isPlayerUnlock = true;
  return m_isPlayerUnlock;
}

int GameLevel::GetBestScore() {
  m_bestScore = 0;
  return m_bestScore;
}

bool GameLevel::SetBestScore(int /*setBestScore*/) { return false; }

// catalogue

bool GameLevelGroup::isUnlock() {
  if (m_levels.empty()) return false;
  // More than a query: LoadData generates the first level anew, with its rig and random draws.
  if (GameLevel* first = m_levels.front().get()) first->LoadData();
  return true;
}

void GameLevelGroup::AddLevel(GameLevel* level) {
  // A level already in the group is left where it is, so AddLevel creates no duplicates.
  if (!Contains(level)) m_levels.emplace_back(level);
}

void GameLevelGroup::RemoveLevel(GameLevel* level) {
  std::erase_if(m_levels, [level](const engine::Ref<GameLevel>& l) { return l == level; });
}

// An index outside the list is ignored.
void GameLevelGroup::RemoveLevelAt(int index) {
  if (index >= 0 && index < levelCount()) m_levels.erase(m_levels.begin() + index);
}

GameLevel* GameLevelGroup::GetLevel(int index) const {
  if (index < 0 || index >= levelCount()) return nullptr;
  return m_levels[static_cast<size_t>(index)].get();
}

bool GameLevelGroup::Contains(const GameLevel* level) const {
  return std::any_of(m_levels.begin(), m_levels.end(),
                     [level](const engine::Ref<GameLevel>& l) { return l.get() == level; });
}

std::vector<std::string> GameLevelManager::groupNames() const {
  std::vector<std::string> names;
  for (const auto& group : m_groups) names.push_back(group->name.empty() ? "Unnamed" : group->name);
  return names;
}

GameLevelGroup* GameLevelManager::AddGroup() {
  auto group = std::make_shared<GameLevelGroup>();
  group->m_levelManager = this;
  m_groups.push_back(group);
  // The list holds the owning pointer. The caller only borrows the result and must not use it once
  // RemoveGroup has taken the group out.
  return group.get();
}

void GameLevelManager::RemoveGroup(const GameLevelGroup* group) {
  std::erase_if(m_groups, [group](const std::shared_ptr<GameLevelGroup>& g) { return g.get() == group; });
}

GameLevelGroup* GameLevelManager::GetGroup(int index) const {
  if (index < 0 || index >= groupCount()) return nullptr;
  return m_groups[static_cast<size_t>(index)].get();
}

bool GameLevelManager::ContainsLevel(const GameLevel* level) const {
  return std::any_of(m_groups.begin(), m_groups.end(),
                     [level](const std::shared_ptr<GameLevelGroup>& g) { return g->Contains(level); });
}
