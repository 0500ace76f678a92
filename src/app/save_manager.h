#pragma once
// The saved-values facade: named 32-bit integers in the device's persistent store, each write also
// copied into the progression record that is synchronised with the tournament service.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/game_object.h"
#include "engine/ref.h"

/// Where saved values go besides the store. The tournament layer implements it.
class ProgressionHook {
 public:
  virtual ~ProgressionHook() = default;
  /// The tournament client's receiver exists in the running scenes.
  virtual bool ClientPresent() const = 0;
  /// Copies the value into every progression element of that name.
  virtual void WriteFromClient(const std::string& key, int32_t value) = 0;
};

class SaveManager : public engine::Component {
 public:
  /// The live facade. First created wins and survives scene loads; later ones remove themselves.
  static inline engine::Ref<SaveManager> Instance;

  /// Stores the integer, then passes it to the progression record when the client is present.
  static void Save(const std::string& parameterID, int32_t value);
  /// The stored integer; 0 when never written.
  static int32_t Load(const std::string& parameterID);
  /// Saves the stored integer plus one; a counter at the largest 32-bit value stays there.
  static void Increment(const std::string& parameterID);
  /// False for the values that only change how the game sounds, reads or feels (music, sound,
  /// haptics and their volumes, language, the demo's run count): a match never reads them.
  static bool ChangesPlay(std::string_view parameterID);

  /// The progression record that Save feeds (not owned; nullptr for none).
  static void SetProgressionHook(ProgressionHook* hook) { progressionHook_ = hook; }

 protected:
  void Awake() override;

 private:
  static void WriteFirstRunDefaults();
  static inline ProgressionHook* progressionHook_ = nullptr;
};
