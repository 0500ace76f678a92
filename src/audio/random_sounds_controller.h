#pragma once
// Random ambience for the match scene: after a random delay, one of Sounds as a one-shot on the
// sound manager's ambience channel, for as long as the component lives.
#include <functional>
#include <memory>
#include <vector>

#include "engine/audio.h"
#include "engine/component.h"
#include "engine/ref.h"

class RandomSoundsController : public engine::Component {
 public:
  // configured (scene data)
  std::vector<std::shared_ptr<engine::AudioClip>> Sounds;
  /// Seconds of game time between sounds, drawn uniformly from [MinSoundDelay, MaxSoundDelay].
  float MinSoundDelay = 8;
  float MaxSoundDelay = 20;

  /// The live controller: the last one created.
  static inline engine::Ref<RandomSoundsController> Instance;
  /// Whether the match clock runs. Set by the match referee; while it is empty nothing plays
  /// (ambience belongs to a match).
  static inline std::function<bool()> GameStarted;

  /// Starts the ambience cycle (the referee calls it at match start). A second call adds a second cycle.
  void StartPlaying();

 protected:
  void Awake() override;

 private:
  engine::Sequence Ambience();
  /// Match started, a sound manager with Music on, time scale exactly 1, and something to play.
  bool MayPlay() const;
};
