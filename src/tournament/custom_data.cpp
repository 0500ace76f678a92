/*
 * Keeps the progression elements in step with two sources. Awake claims the single-record slot and
 * installs a hook, through which saved values reach WriteFromClient; values read from the service
 * arrive in WriteToClient, which updates both the elements and the store. Keys and Info supply the
 * names to ask for and the values to send.
 */
#include "tournament/custom_data.h"

#include <algorithm>

#include "app/save_manager.h"
#include "engine/log.h"
#include "engine/store.h"
#include "engine/world.h"
#include "toolkit/component_singleton.h"

namespace {

// What SaveManager::Save talks to. It reaches the record through its checked handle, so it can
// stay installed for the whole run whatever happens to the record's object.
class CustomDataHook final : public ProgressionHook {
 public:
  // Looked up on each call, so a client set or cleared later counts without reinstalling the hook.
  bool ClientPresent() const override { return tournament::TournamentClient::Current() != nullptr; }
  void WriteFromClient(const std::string& key, int32_t value) override {
    if (CustomData* record = CustomData::Instance().get()) record->WriteFromClient(key, value);
  }
};

// SaveManager is handed this object's address, so it has static storage rather than belonging to a
// record.
CustomDataHook g_hook;

}  // namespace

std::vector<std::string> CustomData::Keys() const {
  std::vector<std::string> keys;
  for (const ProgressionElement& element : _progressionElements)
    if (std::find(keys.begin(), keys.end(), element.Name()) == keys.end()) keys.push_back(element.Name());
  return keys;
}

tournament::ProgressionUpdates CustomData::Info() const {
  tournament::ProgressionUpdates info;
  // Elements A=1, B=2, A=3 give A=1, B=2: the second A is already in the list and is passed over.
  for (const ProgressionElement& element : _progressionElements) {
    const bool seen =
        std::any_of(info.begin(), info.end(), [&](const auto& entry) { return entry.first == element.Name(); });
    if (!seen) info.emplace_back(element.Name(), element.CurrentValue);
  }
  return info;
}

void CustomData::WriteFromClient(const std::string& name, int32_t value) {
  for (ProgressionElement& element : _progressionElements)
    if (element.Name() == name) element.CurrentValue = value;
}

void CustomData::WriteToClient(const tournament::ProgressionData& data) {
  for (const auto& [key, record] : data) {
    const bool known = std::any_of(_progressionElements.begin(), _progressionElements.end(),
                                   [&id = key](const ProgressionElement& element) { return element.Name() == id; });
    // Keys nobody tracks must not reach the store: the service may hold keys of other games.
    if (!known) continue;
    // Parsed before anything is changed, so a bad value leaves elements and store as they were and
    // the loop goes on to the next key.
    const std::optional<int32_t> value = tournament::ParseDecimalInt32(record.value);
    if (!value) {
      engine::Log::Warning("Progression value for \"" + key + "\" is not a decimal 32-bit integer (\"" + record.value +
                           "\"); keeping the local value");
      continue;
    }
    for (ProgressionElement& element : _progressionElements)
      if (element.Name() == key) element.CurrentValue = *value;
    world().store().SetInt(key, *value);
  }
}

void CustomData::Awake() {
  if (!toolkit::RegisterFirstCreated(_instance, this)) {
    // A duplicate must return here, before it is kept across scene loads.
    world().Destroy(&gameObject());
    return;
  }
  gameObject().DontDestroyOnLoad();
  SaveManager::SetProgressionHook(&g_hook);
}
