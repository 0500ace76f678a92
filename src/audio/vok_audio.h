#pragma once
// The template toolkit's audio façade. Everything it plays goes to the sound manager's environment
// channel; its music requests and play options are kept only for the callers' sake.
#include <memory>
#include <string>

#include "engine/audio.h"
#include "engine/component.h"
#include "engine/ref.h"
#include "engine/ui/widgets.h"

/// One sound as the template's components configure it.
struct Vok_AudioSetting {
  std::shared_ptr<engine::AudioClip> audioClip;
  bool isOnlyOnePlay = false;
  bool isMusic = false;
};

class Vok_AudioManager : public engine::Component {
 public:
  /// The scene's façade: the last one created. Calls through the façade need one.
  static inline engine::Ref<Vok_AudioManager> Instance;

  /// Play(setting.audioClip, setting.isMusic, false, 0).
  void Play(const Vok_AudioSetting& setting);
  /// A non-music clip goes to SoundManager::PlayEnvironmentSound; music requests are dropped;
  /// isOnlyOne and waitTime have no effect. A null clip does nothing.
  void Play(std::shared_ptr<engine::AudioClip> clip, bool isMusic, bool isOnlyOne, float waitTime);
  /// The clip resource "Sound/" + name ("Music/" + name when isMusic), played as above; an
  /// unknown name does nothing.
  void Play(const std::string& name, bool isMusic = false, bool isOnlyOne = false);

 protected:
  void Awake() override;
};

/// Plays its clip through the façade on request.
class Vok_PlayAudio : public engine::Component {
 public:
  std::shared_ptr<engine::AudioClip> audioClip;

  /// Vok_AudioManager::Instance->Play(audioClip, false, false, 0); logged and skipped without a façade.
  void Play();
};

/// Plays its clip through the façade whenever the button on its object is clicked.
class GUI_ButtonPlaySound : public engine::Component {
 public:
  std::shared_ptr<engine::AudioClip> audioClip;

 protected:
  /// Hooks the click of the button on this object (nothing without one).
  void Start() override;
  void OnDestroy() override;

 private:
  engine::Ref<engine::ui::Button> button_;
  engine::ListenerId listener_ = 0;
};
