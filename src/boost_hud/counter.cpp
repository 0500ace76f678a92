/*
 * Count computes the step and starts Ticks, which adds it to Score until TargetScore is reached.
 * Both share these fields, so Count stops the running sequence before it resets them.
 */
#include "boost_hud/counter.h"

#include <algorithm>
#include <cmath>

#include "audio/sound_manager.h"
#include "engine/animation.h"
#include "engine/game_object.h"

void Counter::Count(int targetScore) {
  if (count_) StopSequence(count_);
  count_ = {};
  if (targetScore <= 0) {
    SetText(0);
    return;
  }
  Score = 0;
  TargetScore = targetScore;
  // With CountingTime 1, a score of 1030 gives a step of 25; a score of 30 gives 0, raised to 1 so
  // that the count still advances.
  const float step = std::floor(static_cast<float>(targetScore) / CountingTime / kTicks);
  // A NaN or infinite step (CountingTime 0) counts in one tick.
  Value = std::isfinite(step) ? std::max(static_cast<int>(std::min(step, 2147483647.0f)), 1) : targetScore;
  SetText(0);
  count_ = StartSequence(Ticks());
}

engine::Sequence Counter::Ticks() {
  for (;;) {
    if (SoundManager* sound = SoundManager::Instance.get()) SoundManager::PlayPlayerSound(sound->tickSound);
    co_await engine::WaitSeconds(kTickSeconds);
    // For 1030 in steps of 25, 1025 exceeds 1005, so the last tick lands exactly on 1030.
    Score = Score > TargetScore - Value ? TargetScore : Score + Value;  // no overflow near INT_MAX
    if (Score >= TargetScore) {
      Score = TargetScore;
      if (auto* player = gameObject().GetComponent<engine::ClipPlayer>()) {
        player->Stop();
        if (player->HasClip(animationClip))
          player->Play(animationClip);
        else
          player->Play();
      }
      SetText(Score);
      break;
    }
    SetText(Score);
  }
  // Emptying the handle makes counting() false.
  count_ = {};
}

void Counter::SetText(int value) {
  if (engine::ui::Text* text = TargetText.get()) text->text = std::to_string(value);
}
