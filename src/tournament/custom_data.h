#pragma once
// The progression record: the player's progression elements, mirrored in the tournament service's
// "PlayerData" store and fed by every saved value of the same name. One per run: the first created
// wins and survives scene loads; a later duplicate destroys its own object at creation.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/game_object.h"
#include "engine/ref.h"
#include "progression/progression_element.h"
#include "tournament/tournament_client.h"

class CustomData : public engine::Component {
 public:
  /// Scene data: the elements in list order. Several may share a name.
  std::vector<ProgressionElement> _progressionElements;

  /// The live record; empty before one is created (test it before use).
  static engine::Ref<CustomData> Instance() { return _instance; }

  /// The element list (read by the badge screens).
  const std::vector<ProgressionElement>& ProgressionElements() const { return _progressionElements; }
  /// The distinct element names, in list order (first occurrence kept).
  std::vector<std::string> Keys() const;
  /// Name -> CurrentValue, one entry per distinct name in list order; a repeated name gives its
  /// first element's value.
  tournament::ProgressionUpdates Info() const;
  /// A saved value: every element of that name takes it; others, and unknown names, change nothing.
  void WriteFromClient(const std::string& name, int32_t value);
  /// Values read from the service, applied key by key in the data's order: every element of the
  /// key's name takes the value and the key is written straight to the store (not through
  /// SaveManager::Save, so it is not mirrored back). Keys without an element are ignored; a value
  /// that is not a decimal 32-bit integer is skipped with a logged warning.
  void WriteToClient(const tournament::ProgressionData& data);

 protected:
  /// Registers (first created wins), survives scene loads and plugs itself into SaveManager::Save.
  void Awake() override;

 private:
  static inline engine::Ref<CustomData> _instance;
};
