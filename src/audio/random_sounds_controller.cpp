/*
 * Loops as a sequence: wait a random delay, ask MayPlay, then hand a random clip to SoundManager.
 */
#include "audio/random_sounds_controller.h"

#include "audio/sound_manager.h"
#include "engine/world.h"
#include "toolkit/component_singleton.h"

void RandomSoundsController::Awake() { toolkit::RegisterLastCreated(Instance, this); }

void RandomSoundsController::StartPlaying() { StartSequence(Ambience()); }

bool RandomSoundsController::MayPlay() const {
  if (!GameStarted || !GameStarted()) return false;
  SoundManager* manager = SoundManager::Instance.get();
  return manager && manager->Music && world().timeScale() == 1.0f && !Sounds.empty();
}

engine::Sequence RandomSoundsController::Ambience() {
  for (;;) {
    co_await engine::WaitSeconds(world().random().Range(MinSoundDelay, MaxSoundDelay));
    // Asked after the wait, so a refusal costs only this turn and the cycle goes on. It also keeps
    // the pick below from running on an empty list.
    if (!MayPlay()) continue;
    // Relies on the upper bound being excluded: three sounds give 0, 1 or 2.
    const int pick = world().random().Range(0, static_cast<int>(Sounds.size()));
    SoundManager::PlayEnvironment2Sound(Sounds[static_cast<size_t>(pick)]);
  }
}
