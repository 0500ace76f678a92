#pragma once
// The engine's audio backend on SDL2_mixer: one mixer channel per voice, clips converted once to
// the device format and kept while anyone holds them.
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include <SDL2/SDL_mixer.h>

#include "engine/audio.h"

namespace sdl {

/// Opens the SDL2_mixer device (16-bit stereo at 44.1 kHz unless the driver insists otherwise)
/// for as long as it lives; SDL's audio subsystem must be initialised. Only one may be open.
class MixerDevice {
 public:
  /// Channels the mixer offers at once (more voices than this end early: IsPlaying answers false).
  static constexpr int kChannels = 32;
  /// Frames in one device buffer asked of the driver (the device may choose otherwise).
  static constexpr int kBufferFrames = 512;

  MixerDevice();
  ~MixerDevice();
  MixerDevice(const MixerDevice&) = delete;
  MixerDevice& operator=(const MixerDevice&) = delete;

  /// False when the device could not be opened (error() says why); nothing plays then.
  bool open() const { return open_; }
  const std::string& error() const { return error_; }
  int frequency() const { return frequency_; }
  uint16_t format() const { return format_; }
  int channels() const { return channels_; }

 private:
  bool open_ = false;
  std::string error_;
  int frequency_ = 0;
  uint16_t format_ = 0;
  int channels_ = 0;
};

/// Plays the engine's voices. Needs an open MixerDevice for its whole life; calls for unknown or
/// ended voices are ignored. Main thread only.
class MixerBackend : public engine::AudioBackend {
 public:
  explicit MixerBackend(const MixerDevice& device);
  /// Halts its channels and frees every converted clip.
  ~MixerBackend() override;
  MixerBackend(const MixerBackend&) = delete;
  MixerBackend& operator=(const MixerBackend&) = delete;

  void Play(const engine::VoiceStart& start) override;
  void Stop(engine::VoiceId voice) override;
  void SetVolume(engine::VoiceId voice, float volume) override;
  void Pause(engine::VoiceId voice) override;
  void Resume(engine::VoiceId voice) override;
  /// True while the voice's channel still plays it (paused included).
  std::optional<bool> IsPlaying(engine::VoiceId voice) const override;

  /// The mixer channel playing a voice, or -1.
  int ChannelOf(engine::VoiceId voice) const;
  /// Clips held in device format.
  size_t convertedClips() const { return clips_.size(); }

 private:
  struct Converted {
    std::shared_ptr<const engine::AudioClip> clip;
    std::vector<uint8_t> bytes;  // device format, whole device frames
  };
  struct Voice {
    int channel = -1;
    std::shared_ptr<Converted> data;
    std::vector<uint8_t> ownBytes;  // set when the voice starts part-way into its clip
    Mix_Chunk chunk{};              // points into data->bytes or ownBytes, never owns them
  };
  std::shared_ptr<Converted> Convert(const std::shared_ptr<const engine::AudioClip>& clip);
  void Forget(engine::VoiceId voice);
  void DropUnusedClips();
  int frameBytes() const;

  const MixerDevice& device_;
  std::unordered_map<const engine::AudioClip*, std::shared_ptr<Converted>> clips_;
  std::unordered_map<engine::VoiceId, std::unique_ptr<Voice>> voices_;
  std::vector<engine::VoiceId> channelVoice_;  // which voice owns each channel (0: none)
};

}  // namespace sdl
