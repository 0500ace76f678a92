/*
 * Keeps the running counters of one match and the per-round results of the two-player mode. The
 * constructor takes a level, and the time and goal queries work from that level on each call, so
 * they fall back to 0 or false once it is gone. Kills reach the kill goal through AddKillTarget,
 * while registered characters sit in lists by type that the alert, run and run-out methods walk.
 * Round access in ShootingPlayer is range-checked, so a bad index changes nothing.
 */
#include "shooting/gaming_data.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/world.h"

// kill goal

void GamingData::GamingKillGoalData::Copy(const GameLevelKillGoalData& goal) {
  m_characters = goal.m_characters;
  m_isFixedOrgan = goal.m_isFixedOrgan;
  m_fixedOrgan = goal.m_fixedOrgan;
  // Copying a goal also restarts its count, so a second Copy in mid-match would drop the kills so
  // far.
  m_killCount = 0;
}

void GamingData::GamingKillGoalData::AddKillCount(const ShootingCharacters* characters,
                                                  ShootingOrganTargetType organTargetType) {
  if (!characters || !m_characters) return;
  // Matching is by object name, not identity, so several characters with the template's name all
  // count.
  if (characters->gameObject().name() != m_characters->name()) return;
  if (m_isFixedOrgan && organTargetType != m_fixedOrgan) return;
  ++m_killCount;
}

// the record

GamingData::GamingData(GameLevel* setGameLevel) : gameLevel(setGameLevel) {
  if (setGameLevel && setGameLevel->goalType() == ShootingGameGoalType::Kill)
    killGoalData.Copy(setGameLevel->killGoalData());
}

int GamingData::gameTime() const { return static_cast<int>(gameTimeFloat); }

int GamingData::gameTimeLeft() const {
  if (!gameLevel) return 0;
  // Whole seconds are cut off before subtracting, so the result rounds up: with a limit of 60 and
  // 59.5 s played this gives 1, while gameTimeFloatLeft gives 0.5.
  return std::max(gameLevel->timeLimit() - gameTime(), 0);
}

float GamingData::gameTimeFloatLeft() const {
  if (!gameLevel) return 0;
  return std::max(static_cast<float>(gameLevel->timeLimit()) - gameTimeFloat, 0.0f);
}

bool GamingData::meetMinGoal() const {
  if (!gameLevel) return false;
  switch (gameLevel->goalType()) {
    case ShootingGameGoalType::Score: return gameScore >= 0;
    case ShootingGameGoalType::Kill: return killGoalData.killCount() >= 0;
  }
  // Reached only by a goal type with no case above.
  return false;
}

int GamingData::roundLeft() const { return std::max(3 - roundCount, 0); }

bool GamingData::enemyRunOut() const {
  for (const auto& [type, list] : inGameCharacters)
    for (const auto& character : list)
      if (character && !character->isDead && !character->isRunOut) return false;
  return true;
}

void GamingData::AddKillTarget(const ShootingCharacters* characters, ShootingOrganTargetType organTargetType) {
  killGoalData.AddKillCount(characters, organTargetType);
}

void GamingData::AddCharacterToGame(ShootingCharacters* characters) {
  if (!characters) return;
  inGameCharacters[characters->characterType].push_back(characters);
}

void GamingData::EnemyAlert() {
  for (auto& [type, list] : inGameCharacters)
    for (auto& character : list)
      if (character) character->Alert();
}

void GamingData::EnemyRun() {
  for (auto& [type, list] : inGameCharacters)
    for (auto& character : list)
      if (character) character->Run();
}

// the two-player record

ShootingPlayer::RoundData* ShootingPlayer::GetRoundData(int index) {
  // Must come before the cast below, which would turn -1 into a huge index.
  if (index < 0 || index >= kRounds) return nullptr;
  return &rounds[static_cast<size_t>(index)];
}

bool ShootingPlayer::GetRoundWin(int roundCount) const {
  // The range tests come first, so && stops before the array is read out of bounds.
  return roundCount >= 0 && roundCount < kRounds && rounds[static_cast<size_t>(roundCount)].isWin;
}

void ShootingPlayer::SetRoundWin(int roundCount) {
  if (RoundData* round = GetRoundData(roundCount)) round->isWin = true;
}

void ShootingPlayer::SetRoundScore(int roundCount, int score) {
  // Adds rather than replaces: calls with 7 and then 9 leave 16.
  if (RoundData* round = GetRoundData(roundCount)) round->score += score;
}

const std::array<const char*, 30>& ShootingPlayer::RandomNames() {
  static const std::array<const char*, 30> names = {"Alex",  "Bruno",   "Carla", "Dmitri", "Elena", "Felix",
                                                    "Greta", "Hugo",    "Ines",  "Jonas",  "Katya", "Liam",
                                                    "Mara",  "Nikolai", "Olga",  "Pablo",  "Quinn", "Rosa",
                                                    "Sven",  "Tanya",   "Umar",  "Vera",   "Wes",   "Xenia",
                                                    "Yuri",  "Zoe",     "Anton", "Bea",    "Cyril", "Dana"};
  return names;
}

void ShootingPlayer::SetRandomName() {
  engine::World* world = engine::World::Current();
  if (!world) return;
  // The upper bound is exclusive and follows the table's size. Nothing rules out repeats, so two
  // players can get the same name.
  const int index = world->random().Range(0, static_cast<int>(RandomNames().size()));
  playerName = RandomNames()[static_cast<size_t>(index)];
}
