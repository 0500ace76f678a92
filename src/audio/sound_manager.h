#pragma once
// The sound manager: four audio channels (music, environment, ambience, player and interface
// sounds), the music, sound and haptics switches, the music cross-fade, the interface language and
// the translation of on-screen texts. Every class-wide operation works on the live Instance and
// does nothing when there is none.
//
// Channel rules: MusicSource plays at MusicVolume, muted while Music is off. EnvironmentSource and
// PlayerSource play at SoundVolume, muted while Sound is off. Environment2Source (ambience) is
// neither managed nor muted by a switch.
#include <cstdint>
#include <memory>
#include <string>

#include "audio/localization.h"
#include "engine/audio.h"
#include "engine/component.h"
#include "engine/ref.h"
#include "engine/world.h"

class SoundManager : public engine::Component {
 public:
  // configured (scene data)
  LanguageInfo Language = LanguageInfo::EN;
  /// True until the stored settings are applied.
  bool Music = true;
  bool Sound = true;
  bool Haptic = true;
  /// The channels. One left unset is made at creation as a child object of the same name.
  engine::Ref<engine::AudioSource> MusicSource;
  engine::Ref<engine::AudioSource> EnvironmentSource;
  engine::Ref<engine::AudioSource> Environment2Source;
  engine::Ref<engine::AudioSource> PlayerSource;
  /// Fractions 0..1: the music fade's target and the effects volume.
  float MusicVolume = 1;
  float SoundVolume = 1;
  /// Played on the player channel when a press-animated button is released (UIButton).
  std::shared_ptr<engine::AudioClip> btnClick;
  /// Played by the score counter for each step.
  std::shared_ptr<engine::AudioClip> tickSound;

  /// The live manager: the last one created. Not cleared when it is destroyed; the operations test it.
  static inline engine::Ref<SoundManager> Instance;

  // settings (class-wide)
  /// Language := language, saved as "Language", then TranslateAllTexts().
  static void SetLanguage(LanguageInfo language);
  /// Applies the stored "Music", "Sound", "Haptic", "MusicVolume" and "SoundVolume", in that order.
  static void Initialization();
  /// Music := on; the music channel is muted while off.
  static void MusicOn(bool on);
  /// Sound := on; the environment and player channels are muted while off.
  static void SoundOn(bool on);
  static void HapticOn(bool on);
  /// Percent 0..100: sets the music channel's volume at once (also during a fade, whose target it
  /// moves) and saves "MusicVolume".
  static void ChangeMusicVolume(int percent);
  /// Percent 0..100: the environment and player channels; saves "SoundVolume".
  static void ChangeSoundVolume(int percent);

  // playing (class-wide)
  /// Cancels the running music sequence and starts a new one: fade out, switch to clip (null
  /// restarts the current clip), fade in to MusicVolume, in steps of 0.025 every 0.025 s of game time.
  static void PlayMusic(std::shared_ptr<engine::AudioClip> clip);
  /// One-shots on a channel; a null clip is ignored.
  static void PlayPlayerSound(std::shared_ptr<engine::AudioClip> clip);
  static void PlayEnvironmentSound(std::shared_ptr<engine::AudioClip> clip);
  static void PlayEnvironment2Sound(std::shared_ptr<engine::AudioClip> clip);
  /// Vibrates the device for this long while Haptic is on.
  static void Vibrate(int64_t milliseconds);

  /// Translates every plain text widget loaded now, shown or hidden, into Language using the
  /// "Localization" text resource. A malformed table changes nothing (the reason is logged as an
  /// error); a missing one is skipped. Widgets holding rich-text markup are left alone.
  static void TranslateAllTexts();

 protected:
  /// Registers (last created wins) and makes missing channels.
  void Awake() override;
  /// Applies the stored language and settings, then the fixed start volumes 50 / 75, then PlayMusic(none).
  void Start() override;

 private:
  static SoundManager* Live();
  engine::Sequence MusicSequence(std::shared_ptr<engine::AudioClip> clip);
  engine::Ref<engine::AudioSource> MakeChannel(const char* name, bool loop);

  engine::SequenceHandle music_;
};

/// The "Localization" table of the world, parsed; nullopt when it is missing (*missing set) or
/// malformed (the reason in *error).
std::optional<std::vector<LocalizeInfo>> LoadLocalization(engine::World& world, std::string* error = nullptr,
                                                          bool* missing = nullptr);
