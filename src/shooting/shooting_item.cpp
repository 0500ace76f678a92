/*
 * Unlocking writes through to the save store at once, so a later Load under the same key restores
 * it.
 */
#include "shooting/shooting_item.h"

#include "app/save_manager.h"
#include "engine/game_object.h"

void ShootingItem::Unlock() {
  playerUnlock = true;
  Save();
}

void ShootingItem::Load() { playerUnlock = SaveManager::Load(saveKey + gameObject().name()) != 0; }

void ShootingItem::Save() { SaveManager::Save(saveKey + gameObject().name(), playerUnlock ? 1 : 0); }
