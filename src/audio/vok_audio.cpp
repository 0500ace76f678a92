/*
 * Funnels every request into one Play overload, which hands non-null, non-music clips to the sound
 * manager. The settings and name overloads only prepare its arguments. The two components look
 * Instance up anew at each request, so they follow whichever façade was created last.
 */
#include "audio/vok_audio.h"

#include "audio/sound_manager.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/world.h"
#include "toolkit/component_singleton.h"

void Vok_AudioManager::Awake() { toolkit::RegisterLastCreated(Instance, this); }

void Vok_AudioManager::Play(const Vok_AudioSetting& setting) { Play(setting.audioClip, setting.isMusic, false, 0); }

void Vok_AudioManager::Play(std::shared_ptr<engine::AudioClip> clip, bool isMusic, bool /*isOnlyOne*/,
                            float /*waitTime*/) {
  // The sound manager owns the music channel; the template's music requests would fight it.
  if (!clip || isMusic) return;
  SoundManager::PlayEnvironmentSound(std::move(clip));
}

void Vok_AudioManager::Play(const std::string& name, bool isMusic, bool isOnlyOne) {
  // The folder follows isMusic: "Hit" loads "Sound/Hit", or "Music/Hit" when it is set. A music
  // clip is loaded too, and only then dropped by the overload above.
  auto clip = world().resources().Load<engine::AudioClip>((isMusic ? "Music/" : "Sound/") + name);
  Play(std::move(clip), isMusic, isOnlyOne, 0);
}

namespace {

// Vok_PlayAudio and GUI_ButtonPlaySound play through the scene's façade, which must exist.
void PlayThroughFacade(const std::shared_ptr<engine::AudioClip>& clip, const char* caller) {
  Vok_AudioManager* facade = Vok_AudioManager::Instance.get();
  if (!facade) {
    engine::Log::Error(std::string(caller) + ": no Vok_AudioManager in the scene; the sound is skipped");
    return;
  }
  facade->Play(clip, false, false, 0);
}

}  // namespace

void Vok_PlayAudio::Play() { PlayThroughFacade(audioClip, "Vok_PlayAudio"); }

void GUI_ButtonPlaySound::Start() {
  engine::ui::Button* button = gameObject().GetComponent<engine::ui::Button>();
  if (!button) return;
  button_ = button;
  listener_ = button->onClick.Subscribe([this] { PlayThroughFacade(audioClip, "GUI_ButtonPlaySound"); });
}

void GUI_ButtonPlaySound::OnDestroy() {
  // The listener captures this component, so it must not outlive it. The reference is empty when
  // Start found no button.
  if (engine::ui::Button* button = button_.get()) button->onClick.Unsubscribe(listener_);
}
