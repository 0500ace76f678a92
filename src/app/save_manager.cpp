/*
 * Reads and writes named integers in the current world's store and forwards writes to the
 * progression hook while its client is present. Increment and the first-run defaults both go
 * through Save, so they reach the hook as well.
 */
#include "app/save_manager.h"

#include <limits>
#include <utility>

#include "engine/log.h"
#include "engine/store.h"
#include "engine/world.h"
#include "toolkit/component_singleton.h"

namespace {

engine::KeyValueStore* CurrentStore() {
  engine::World* world = engine::World::Current();
  if (!world) {
    engine::Log::Error("SaveManager: no running world, nothing is stored");
    return nullptr;
  }
  return &world->store();
}

}  // namespace

void SaveManager::Save(const std::string& parameterID, int32_t value) {
  // The two writes are independent: without a running world the store is skipped, but a present
  // client still gets the value.
  if (engine::KeyValueStore* store = CurrentStore()) store->SetInt(parameterID, value);
  if (progressionHook_ && progressionHook_->ClientPresent()) progressionHook_->WriteFromClient(parameterID, value);
}

int32_t SaveManager::Load(const std::string& parameterID) {
  engine::KeyValueStore* store = CurrentStore();
  return store ? store->GetInt(parameterID, 0) : 0;
}

void SaveManager::Increment(const std::string& parameterID) {
  const int32_t value = Load(parameterID);
  // Tested before adding, since signed overflow is undefined: 2147483646 becomes 2147483647, which
  // is then saved again unchanged.
  Save(parameterID, value < std::numeric_limits<int32_t>::max() ? value + 1 : value);
}

bool SaveManager::ChangesPlay(std::string_view parameterID) {
  static constexpr std::string_view kFeelOnly[] = {"Music",       "Sound",    "Haptic",  "MusicVolume",
                                                   "SoundVolume", "Language", "DemoRuns"};
  // Names must match exactly, so an unlisted key counts as changing play.
  for (std::string_view key : kFeelOnly)
    if (parameterID == key) return false;
  return true;
}

void SaveManager::Awake() {
  // A duplicate leaves here, before it can touch the device settings or the stored defaults.
  if (!toolkit::RegisterFirstCreated(Instance, this)) {
    world().Destroy(&gameObject());
    return;
  }

  engine::DeviceSettings& device = world().device();
  device.neverSleep = true;
  device.vSyncCount = 0;
  device.targetFrameRate = 60;
  device.runInBackground = false;

  // A key never written loads as 0, so a fresh store gets the defaults; once "FirstPlay" is 1 the
  // player's own values are kept.
  if (Load("FirstPlay") != 1) WriteFirstRunDefaults();
  gameObject().DontDestroyOnLoad();
}

void SaveManager::WriteFirstRunDefaults() {
  // "FirstPlay" goes last, so a first run cut short writes every default again next time.
  static const std::pair<const char*, int32_t> kDefaults[] = {
      {"Language", 0},      {"Music", 1},         {"Sound", 1},           {"Haptic", 1},
      {"MusicVolume", 100}, {"SoundVolume", 100}, {"Weapon_0_Opened", 1}, {"RedDot_0_Opened", 1},
      {"Weapon", 0},        {"RedDot", 0},        {"FirstPlay", 1},
  };
  for (const auto& [key, value] : kDefaults) Save(key, value);
}
