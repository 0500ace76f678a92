#pragma once
// Sound: PCM clips, audio sources on scene objects, and the per-world audio system that drives a
// platform mixer through a small voice-level backend interface.
//
// Audio runs on the real clock: a paused or slowed game (time scale 0 or 0.001) does not slow a
// sound, so a clip stops "playing" once its length of real time has passed.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/component.h"
#include "engine/time.h"

namespace engine {

enum class SampleFormat { Float32, Int16 };

/// A PCM buffer made in code, registered as a resource by path ("Sound/...", "Music/...") with
/// world.resources().Add<AudioClip>(path, clip). Immutable once built; share it freely.
class AudioClip {
 public:
  /// Interleaved float samples in -1..1 (frame-major: L R L R ... for stereo).
  /// A sample rate or channel count below 1 is logged as an error and leaves the clip empty.
  AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples);
  /// Interleaved signed 16-bit samples; same rules.
  AudioClip(std::string name, int sampleRate, int channels, std::vector<int16_t> samples);

  const std::string& name() const { return name_; }
  /// Frames per second (at least 1).
  int sampleRate() const { return sampleRate_; }
  /// Samples per frame (at least 1).
  int channels() const { return channels_; }
  SampleFormat format() const { return format_; }
  /// Whole frames held; a trailing partial frame is ignored.
  size_t frames() const;
  /// Seconds: frames / sample rate.
  float length() const;
  /// The samples as given; the span of the other format is empty.
  std::span<const float> floatSamples() const { return floatSamples_; }
  std::span<const int16_t> int16Samples() const { return int16Samples_; }
  /// One sample as a float in -1..1 (int16 scaled by 1/32768); 0 outside the clip.
  float Sample(size_t frame, int channel) const;
  /// Every sample as signed 16-bit (floats clamped to -1..1, scaled by 32767, rounded): what a
  /// 16-bit mixer wants.
  std::vector<int16_t> ToInt16() const;

 private:
  std::string name_;
  int sampleRate_ = 1;
  int channels_ = 1;
  SampleFormat format_ = SampleFormat::Float32;
  std::vector<float> floatSamples_;
  std::vector<int16_t> int16Samples_;
};

/// Names one playing sound; unique within an audio system, never reused.
using VoiceId = uint64_t;

/// Everything a backend needs to start a voice.
struct VoiceStart {
  VoiceId voice = 0;
  std::shared_ptr<const AudioClip> clip;  // never null
  float volume = 0;                       // effective volume 0..1 (mute and master volume applied)
  bool loop = false;
  float offset = 0;        // seconds into the clip to start from (0 except when moved between backends)
  bool oneShot = false;    // started by PlayOneShot
  std::string sourceName;  // the source's object name, for records and logs
};

/// What a platform implements to make sound. The engine decides when voices start and end
/// (from the real clock); a backend only mixes. Calls for unknown or ended voices must be ignored.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;

  /// Starts a new voice.
  virtual void Play(const VoiceStart& start) = 0;
  /// Ends a voice at once: an explicit stop, or the engine's clock says the clip is over.
  virtual void Stop(VoiceId voice) = 0;
  /// New effective volume (0..1) of a playing or paused voice.
  virtual void SetVolume(VoiceId voice, float volume) = 0;
  /// Holds a voice where it is / continues it.
  virtual void Pause(VoiceId voice) = 0;
  virtual void Resume(VoiceId voice) = 0;
  /// Whether the mixer still has the voice (true while paused); nullopt when it cannot tell. A
  /// false answer ends the voice early (e.g. the mixer had no free channel).
  virtual std::optional<bool> IsPlaying(VoiceId voice) const {
    (void)voice;
    return std::nullopt;
  }
  /// The engine frame the following calls belong to; called when it changes. For records; a mixer may ignore it.
  virtual void SetFrame(uint64_t frame) { (void)frame; }
};

/// One voice as the recording backend saw it.
struct PlayRecord {
  VoiceId voice = 0;
  std::string clipName;
  std::string sourceName;
  float volume = 0;  // effective volume when it started
  bool loop = false;
  bool oneShot = false;
  float offset = 0;         // start position in the clip, s
  uint64_t frame = 0;       // engine frame it started in
  float currentVolume = 0;  // effective volume after the latest change
  bool paused = false;
  bool stopped = false;
  uint64_t stopFrame = 0;  // engine frame it was stopped in (explicitly or at its end), when stopped
};

/// One backend call, in call order.
struct AudioCall {
  enum class Kind { Play, Stop, SetVolume, Pause, Resume };
  Kind kind = Kind::Play;
  VoiceId voice = 0;
  float volume = 0;  // Play and SetVolume
  uint64_t frame = 0;
};

/// The headless backend: mixes nothing, records every call so tests can assert sounds.
class RecordingAudioBackend : public AudioBackend {
 public:
  /// Every voice started, in start order.
  std::vector<PlayRecord> plays;
  /// Every call, in call order.
  std::vector<AudioCall> calls;

  /// Voices started with this clip name.
  int CountPlays(std::string_view clipName) const;
  /// The latest start of this clip (of any clip when the name is empty), or nullptr.
  const PlayRecord* LastPlay(std::string_view clipName = {}) const;
  /// The record of a voice, or nullptr (also after Clear).
  const PlayRecord* Find(VoiceId voice) const;
  /// Voices started and not stopped, in start order.
  std::vector<const PlayRecord*> Active() const;
  /// Forgets every record and call (voices already playing keep playing).
  void Clear();

  void Play(const VoiceStart& start) override;
  void Stop(VoiceId voice) override;
  void SetVolume(VoiceId voice, float volume) override;
  void Pause(VoiceId voice) override;
  void Resume(VoiceId voice) override;
  void SetFrame(uint64_t frame) override { frame_ = frame; }

 private:
  PlayRecord* FindMutable(VoiceId voice);
  uint64_t frame_ = 0;
};

/// What an audio source asks for when it starts a voice.
struct VoiceRequest {
  std::shared_ptr<const AudioClip> clip;  // null: nothing plays
  float volume = 1;                       // 0..1 (clamped), before mute and master volume
  bool muted = false;
  bool loop = false;
  bool oneShot = false;
  std::string sourceName;
};

/// Per-world audio (world.service<AudioSystem>()): the backend, the master volume and pause, and
/// the clock of every voice. Audio sources use the voice calls; game code rarely needs them.
class AudioSystem {
 public:
  /// Starts with a RecordingAudioBackend.
  AudioSystem();
  /// Stops every voice still playing.
  ~AudioSystem();
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  /// The clock voices run on (its real time) and whose frame numbers the records carry. Audio
  /// sources bind their world's clock; until then voices never advance. Must outlive the system.
  void Bind(const Time& clock) { clock_ = &clock; }

  /// Replaces the backend (null: a fresh recording one). Voices still playing carry on in the new
  /// backend from where they are.
  void SetBackend(std::unique_ptr<AudioBackend> backend);
  AudioBackend& backend() { return *backend_; }
  /// The backend when it is the recording one, else nullptr.
  RecordingAudioBackend* recording();

  /// 0..1 (clamped), multiplies every voice's volume; reaches playing voices at once.
  float masterVolume() const { return masterVolume_; }
  void SetMasterVolume(float volume);
  /// Holds every voice (their clocks stop too); sources keep reporting isPlaying.
  bool paused() const { return paused_; }
  void SetPaused(bool paused);

  // voices
  /// Starts a voice; 0 (and no backend call) when the request has no clip.
  VoiceId Play(const VoiceRequest& request);
  /// Ends a voice; unknown or ended voices are ignored.
  void Stop(VoiceId voice);
  /// New volume (0..1, clamped) and mute of a voice; the backend gets the effective volume.
  void SetVolume(VoiceId voice, float volume, bool muted);
  /// Holds / continues one voice (its clock too).
  void Pause(VoiceId voice);
  void Resume(VoiceId voice);
  /// True until the voice is stopped or its clip has run out (never for a looping one); true while paused.
  bool IsAlive(VoiceId voice);
  /// Alive and not paused by Pause (a master pause does not count).
  bool IsPlaying(VoiceId voice);
  /// Seconds into the clip (wrapped for a looping voice); 0 for an ended voice.
  float Position(VoiceId voice);
  /// Voices alive now.
  size_t voiceCount() const { return voices_.size(); }

 private:
  struct Voice {
    VoiceStart start;  // as first sent (volume and offset updated when re-sent)
    float volume = 1;  // before mute and master
    bool muted = false;
    bool paused = false;   // by its own Pause
    double position = 0;   // seconds played when the clock last counted
    double countedAt = 0;  // real clock then
  };
  double Now() const;
  float Effective(const Voice& voice) const;
  bool Running(const Voice& voice) const { return !voice.paused && !paused_; }
  /// Counts the real time since the voice was last counted.
  void Count(Voice& voice);
  /// Counts, and ends the voice when its clip ran out or the backend lost it; false when ended.
  bool Refresh(VoiceId id);
  void Stamp();
  void End(VoiceId id);
  /// Pause (true) or Resume (false) of one voice.
  void Hold(VoiceId voice, bool paused);

  std::unique_ptr<AudioBackend> backend_;
  const Time* clock_ = nullptr;
  float masterVolume_ = 1;
  bool paused_ = false;
  VoiceId nextVoice_ = 0;
  std::unordered_map<VoiceId, Voice> voices_;
  std::vector<VoiceId> order_;  // voices_ keys in start order, so backend calls are reproducible
  std::optional<uint64_t> stampedFrame_;
};

/// Plays clips from a scene object. Disabling it, deactivating its object or destroying it stops
/// every voice it started.
class AudioSource : public Component {
 public:
  /// Started by Play; read when Play runs (changing it leaves a playing voice alone).
  std::shared_ptr<AudioClip> clip;
  /// Read when Play runs.
  bool loop = false;
  /// Plays clip each time the source becomes enabled on an active object (the first time too).
  bool playOnAwake = true;

  /// 0..1; values outside are clamped. Reaches the playing voices at once (one-shots keep their scale).
  float volume() const { return volume_; }
  void SetVolume(float volume);
  /// A muted source plays at volume 0 (its voices keep running).
  bool mute() const { return mute_; }
  void SetMute(bool mute);

  /// Restarts clip from its beginning and ends a pause (one-shots carry on). Ignored (logged) on a
  /// disabled source or an inactive object; without a clip only the pause ends.
  void Play();
  /// Ends the clip and every one-shot of this source.
  void Stop();
  /// Holds the clip and the one-shots where they are; UnPause continues them.
  void Pause();
  void UnPause();
  /// Plays a clip over whatever plays, at volume x volumeScale (0..1); not affected by Play. A null
  /// clip is ignored; so is a call on a disabled source or an inactive object (logged).
  void PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale = 1);

  /// The clip started by Play is playing (not paused, not stopped, not run out on the real clock).
  bool isPlaying() const;
  /// Paused by Pause with a clip to continue.
  bool isPaused() const;
  /// Seconds into the clip started by Play (wrapped when looping; held while paused); 0 once it
  /// was stopped or ran out.
  float time() const;
  /// One-shots of this source still playing.
  int oneShotCount() const;

 protected:
  void OnEnable() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  struct OneShot {
    VoiceId voice;
    float scale;
  };
  AudioSystem& audio() const;
  bool CanPlay(const char* what) const;
  void StopAll();
  void PushVolume();

  float volume_ = 1;
  bool mute_ = false;
  bool paused_ = false;
  VoiceId voice_ = 0;
  std::vector<OneShot> oneShots_;
  mutable AudioSystem* audio_ = nullptr;
};

}  // namespace engine
