/*
 * Maps a booster kind to a store key and keeps its count there. Load has to run before
 * ChangeCount, or the change is applied to the initial 0 and Save overwrites the stored count.
 */
#include "boost_hud/shooting_game_booster.h"

#include <limits>

#include "engine/store.h"
#include "engine/world.h"

const char* ShootingGameBooster::Name(BoosterType type) {
  switch (type) {
    case BoosterType::MaxZoom: return "MaxZoom";
    case BoosterType::ScoreBouns: return "ScoreBouns";
    case BoosterType::ClearWind: break;
  }
  return "ClearWind";
}

void ShootingGameBooster::Load() { m_count = world().store().GetInt(Key(type), 0); }

void ShootingGameBooster::Save() { world().store().SetInt(Key(type), m_count); }

void ShootingGameBooster::ChangeCount(int changeValue) {
  // Widened so a large change saturates instead of wrapping.
  const long long next = static_cast<long long>(m_count) + changeValue;
  // A count of 3 changed by -5 gives -2 and is kept as 0.
  m_count = next < 0                                 ? 0
            : next > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                     : static_cast<int>(next);
  Save();
}
