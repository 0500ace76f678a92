/*
 * Applies the sound, haptics and language settings to the live manager and plays clips on its
 * channels. The static operations find their target through Live, so Awake has to register the
 * instance before Start or other code can have an effect. Settings travel both ways:
 * Initialization pulls them from SaveManager, while SetLanguage and the volume setters also write
 * them back. Music runs as a single cancellable sequence held in music_, whereas the other
 * channels play one-shots.
 */
#include "audio/sound_manager.h"

#include <algorithm>

#include "app/save_manager.h"
#include "audio/vibration.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/ui/graphics.h"
#include "toolkit/component_singleton.h"

namespace {

constexpr float kFadeStep = 0.025f;
constexpr double kFadeWait = 0.025;  // s of game time between fade steps
// An upper bound only: 100 steps of 0.025 cover a change of 2.5, more than the whole 0..1 range,
// so a fade normally ends earlier by reaching its target.
constexpr int kFadeSteps = 100;

// Does not clamp: 75 gives 0.75, and a percent above 100 gives more than 1, so callers keep to
// 0..100.
float Fraction(int percent) { return static_cast<float>(percent) / 100.0f; }

void SetVolume(const engine::Ref<engine::AudioSource>& source, float volume) {
  if (engine::AudioSource* s = source.get()) s->SetVolume(volume);
}

void SetMute(const engine::Ref<engine::AudioSource>& source, bool mute) {
  if (engine::AudioSource* s = source.get()) s->SetMute(mute);
}

void OneShot(const engine::Ref<engine::AudioSource>& source, std::shared_ptr<engine::AudioClip> clip) {
  if (!clip) return;
  if (engine::AudioSource* s = source.get()) s->PlayOneShot(std::move(clip));
}

// Rich-text widgets carry markup and are built from data at run time; the table never holds them.
bool IsPlainText(const engine::ui::Text& text) {
  // A widget with richText on still counts as plain when stripping changes nothing: "Play" is
  // translated, "<b>Play</b>" is not.
  return !text.richText || engine::ui::StripRichText(text.text) == text.text;
}

}  // namespace

std::optional<std::vector<LocalizeInfo>> LoadLocalization(engine::World& world, std::string* error, bool* missing) {
  const std::shared_ptr<engine::TextAsset> asset = world.resources().Load<engine::TextAsset>("Localization");
  // Both failures return nullopt, so this flag is what tells a missing table from a malformed one.
  // The error text is left untouched when the table is missing.
  if (missing) *missing = !asset;
  if (!asset) return std::nullopt;
  return ParseLocalization(asset->text, error);
}

SoundManager* SoundManager::Live() { return Instance.get(); }

// ---------------------------------------------------------------- lifecycle

void SoundManager::Awake() {
  // With several managers the newest takes over, and from then on the static operations, even when
  // called from an older manager's Start, act on the newest one.
  toolkit::RegisterLastCreated(Instance, this);
  if (!MusicSource) MusicSource = MakeChannel("MusicSource", true);
  if (!EnvironmentSource) EnvironmentSource = MakeChannel("EnvironmentSource", false);
  if (!Environment2Source) Environment2Source = MakeChannel("Environment2Source", false);
  if (!PlayerSource) PlayerSource = MakeChannel("PlayerSource", false);
}

engine::Ref<engine::AudioSource> SoundManager::MakeChannel(const char* name, bool loop) {
  engine::GameObject* child = world().CreateObject(name, &transform());
  auto* source = child->AddComponent<engine::AudioSource>();
  // Playback starts on request only; for music that is the Play call inside MusicSequence.
  source->playOnAwake = false;
  source->loop = loop;
  return source;
}

void SoundManager::Start() {
  SetLanguage(static_cast<LanguageInfo>(SaveManager::Load("Language")));
  Initialization();
  ChangeMusicVolume(50);
  ChangeSoundVolume(75);
  // Comes after the volume calls so that the sequence starts from settled values: channel and
  // target are both at 0.5, which makes about 20 steps down and 20 up, roughly a second in all.
  PlayMusic(nullptr);
}

// ---------------------------------------------------------------- settings

void SoundManager::SetLanguage(LanguageInfo language) {
  SoundManager* self = Live();
  if (!self) return;
  // Set before TranslateAllTexts, which takes the wanted language from this field.
  self->Language = language;
  SaveManager::Save("Language", static_cast<int32_t>(language));
  TranslateAllTexts();
}

void SoundManager::Initialization() {
  if (!Live()) return;
  // A switch is on only when its stored value is exactly 1, so a key never written turns it off.
  MusicOn(SaveManager::Load("Music") == 1);
  SoundOn(SaveManager::Load("Sound") == 1);
  HapticOn(SaveManager::Load("Haptic") == 1);
  ChangeMusicVolume(SaveManager::Load("MusicVolume"));
  ChangeSoundVolume(SaveManager::Load("SoundVolume"));
}

void SoundManager::MusicOn(bool on) {
  SoundManager* self = Live();
  if (!self) return;
  self->Music = on;
  // Muting leaves the volume alone, so switching music back on needs no volume to be restored.
  SetMute(self->MusicSource, !on);
}

void SoundManager::SoundOn(bool on) {
  SoundManager* self = Live();
  if (!self) return;
  self->Sound = on;
  SetMute(self->EnvironmentSource, !on);
  SetMute(self->PlayerSource, !on);
}

void SoundManager::HapticOn(bool on) {
  if (SoundManager* self = Live()) self->Haptic = on;
}

void SoundManager::ChangeMusicVolume(int percent) {
  SoundManager* self = Live();
  if (!self) return;
  self->MusicVolume = Fraction(percent);
  // If a fade-in is running, this jump ends it: with the target moved to 0.8 the channel is set to
  // 0.8, the next step reaches 0.825, and the sequence settles on 0.8.
  SetVolume(self->MusicSource, self->MusicVolume);
  SaveManager::Save("MusicVolume", percent);
}

void SoundManager::ChangeSoundVolume(int percent) {
  SoundManager* self = Live();
  if (!self) return;
  self->SoundVolume = Fraction(percent);
  SetVolume(self->EnvironmentSource, self->SoundVolume);
  SetVolume(self->PlayerSource, self->SoundVolume);
  SaveManager::Save("SoundVolume", percent);
}

// ---------------------------------------------------------------- playing

void SoundManager::PlayMusic(std::shared_ptr<engine::AudioClip> clip) {
  SoundManager* self = Live();
  if (!self) return;
  // The old sequence has to stop first, or two fades would pull the same channel's volume in
  // different directions. The new fade-out starts from whatever volume the old one had reached.
  self->StopSequence(self->music_);
  self->music_ = self->StartSequence(self->MusicSequence(std::move(clip)));
}

engine::Sequence SoundManager::MusicSequence(std::shared_ptr<engine::AudioClip> clip) {
  for (int i = 0; i < kFadeSteps; ++i) {
    // Fetched again after each wait, because the channel may be destroyed while the sequence is
    // suspended.
    engine::AudioSource* source = MusicSource.get();
    if (!source) co_return;
    source->SetVolume(source->volume() - kFadeStep);
    if (source->volume() <= 0) break;
    co_await engine::WaitSeconds(kFadeWait);
  }

  engine::AudioSource* source = MusicSource.get();
  if (!source) co_return;
  source->Stop();
  // The clip is swapped only after Stop, when the fade-out is over, so the change is not heard as
  // a cut.
  if (clip) source->clip = std::move(clip);
  source->Play();

  for (int i = 0; i < kFadeSteps; ++i) {
    source = MusicSource.get();
    if (!source) co_return;
    // Read the target each step: ChangeMusicVolume may move it during the fade.
    source->SetVolume(source->volume() + kFadeStep);
    if (source->volume() >= MusicVolume) {
      // Steps rarely land exactly on the target, so the overshoot is trimmed: for a target of
      // 0.51, a step to 0.525 is set back to 0.51.
      source->SetVolume(MusicVolume);
      break;
    }
    co_await engine::WaitSeconds(kFadeWait);
  }
}

void SoundManager::PlayPlayerSound(std::shared_ptr<engine::AudioClip> clip) {
  if (SoundManager* self = Live()) OneShot(self->PlayerSource, std::move(clip));
}

void SoundManager::PlayEnvironmentSound(std::shared_ptr<engine::AudioClip> clip) {
  if (SoundManager* self = Live()) OneShot(self->EnvironmentSource, std::move(clip));
}

void SoundManager::PlayEnvironment2Sound(std::shared_ptr<engine::AudioClip> clip) {
  if (SoundManager* self = Live()) OneShot(self->Environment2Source, std::move(clip));
}

void SoundManager::Vibrate(int64_t milliseconds) {
  SoundManager* self = Live();
  if (self && self->Haptic) Vibration::Vibrate(milliseconds);
}

// ---------------------------------------------------------------- translation

void SoundManager::TranslateAllTexts() {
  SoundManager* self = Live();
  if (!self) return;
  std::string error;
  bool missing = false;
  const auto entries = LoadLocalization(self->world(), &error, &missing);
  if (missing) return;
  if (!entries) {
    engine::Log::Error("Localization: " + error + "; no text was translated");
    return;
  }
  for (engine::ui::Text* widget : self->world().FindObjectsOfType<engine::ui::Text>(true)) {
    if (!IsPlainText(*widget)) continue;
    // The widget's current text is the lookup key, whichever language it is in, so no original has
    // to be kept and the language can be changed repeatedly. Text that matches no entry stays as
    // it is.
    widget->text = TranslateText(*entries, self->Language, widget->text);
  }
}
