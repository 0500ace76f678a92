#include "sdl/mixer.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/log.h"

namespace sdl {
namespace {

int MixVolume(float volume) {
  const float v = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
  return static_cast<int>(std::lround(v * MIX_MAX_VOLUME));
}

}  // namespace

// ---------------------------------------------------------------- device

MixerDevice::MixerDevice() {
  // SDL's audio thread sleeps two device buffers before a close returns, so the buffer is also
  // what quitting waits for: 512 frames (11.6 ms) keep that short and shots sound sooner.
  // The sound bank synthesises at 44.1 kHz: keep the mix at that rate whatever the hardware wants
  // (SDL converts the finished mix once) so no clip is resampled and loop seams stay clean.
  if (Mix_OpenAudioDevice(44100, AUDIO_S16SYS, 2, kBufferFrames, nullptr, SDL_AUDIO_ALLOW_CHANNELS_CHANGE) != 0) {
    error_ = std::string("could not open the audio device: ") + Mix_GetError();
    return;
  }
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&frequency, &format, &channels);
  frequency_ = frequency;
  format_ = format;
  channels_ = channels;
  Mix_AllocateChannels(kChannels);
  open_ = true;
}

MixerDevice::~MixerDevice() {
  if (!open_) return;
  // Silence first, so the buffers SDL plays out while closing hold no sound.
  Mix_HaltChannel(-1);
  Mix_CloseAudio();
}

// ---------------------------------------------------------------- backend

MixerBackend::MixerBackend(const MixerDevice& device) : device_(device) {
  channelVoice_.assign(static_cast<size_t>(std::max(Mix_AllocateChannels(-1), 0)), 0);
}

MixerBackend::~MixerBackend() {
  for (auto& [id, voice] : voices_)
    if (voice->channel >= 0) Mix_HaltChannel(voice->channel);
}

int MixerBackend::frameBytes() const { return (SDL_AUDIO_BITSIZE(device_.format()) / 8) * device_.channels(); }

std::shared_ptr<MixerBackend::Converted> MixerBackend::Convert(const std::shared_ptr<const engine::AudioClip>& clip) {
  if (auto it = clips_.find(clip.get()); it != clips_.end()) return it->second;
  auto out = std::make_shared<Converted>();
  out->clip = clip;
  const bool isFloat = clip->format() == engine::SampleFormat::Float32;
  const size_t samples = clip->frames() * static_cast<size_t>(clip->channels());
  const size_t inBytes = samples * (isFloat ? sizeof(float) : sizeof(int16_t));
  SDL_AudioCVT cvt;
  const int built = SDL_BuildAudioCVT(&cvt, isFloat ? AUDIO_F32SYS : AUDIO_S16SYS, static_cast<Uint8>(clip->channels()),
                                      clip->sampleRate(), device_.format(), static_cast<Uint8>(device_.channels()),
                                      device_.frequency());
  if (built < 0) {
    engine::Log::Error("audio: cannot convert clip '" + clip->name() + "': " + SDL_GetError());
  } else if (inBytes > 0) {
    std::vector<uint8_t> buffer(inBytes * static_cast<size_t>(std::max(cvt.len_mult, 1)));
    if (isFloat) {
      // Out-of-range samples would wrap in the integer conversion.
      auto* dst = reinterpret_cast<float*>(buffer.data());
      const auto src = clip->floatSamples();
      for (size_t i = 0; i < samples; ++i) dst[i] = std::isnan(src[i]) ? 0.0f : std::clamp(src[i], -1.0f, 1.0f);
    } else {
      std::memcpy(buffer.data(), clip->int16Samples().data(), inBytes);
    }
    cvt.buf = buffer.data();
    cvt.len = static_cast<int>(inBytes);
    if (built == 0 || SDL_ConvertAudio(&cvt) == 0) {
      const size_t produced = built == 0 ? inBytes : static_cast<size_t>(cvt.len_cvt);
      const size_t whole = produced - produced % static_cast<size_t>(frameBytes());
      buffer.resize(whole);
      out->bytes = std::move(buffer);
    } else {
      engine::Log::Error("audio: converting clip '" + clip->name() + "' failed: " + SDL_GetError());
    }
  }
  clips_.emplace(clip.get(), out);
  return out;
}

void MixerBackend::DropUnusedClips() {
  // A clip nobody else holds (only this cache and no voice) will never be asked for again.
  std::erase_if(clips_,
                [](const auto& entry) { return entry.second.use_count() == 1 && entry.second->clip.use_count() == 1; });
}

void MixerBackend::Play(const engine::VoiceStart& start) {
  if (!start.clip || voices_.count(start.voice)) return;
  DropUnusedClips();
  auto voice = std::make_unique<Voice>();
  voice->data = Convert(start.clip);
  const std::vector<uint8_t>& all = voice->data->bytes;
  const size_t frame = static_cast<size_t>(frameBytes());
  size_t skip = 0;
  if (start.offset > 0 && !all.empty()) {
    skip = static_cast<size_t>(static_cast<double>(start.offset) * device_.frequency()) * frame;
    if (start.loop) skip %= all.size();
  }
  if (skip > 0 && skip < all.size()) {
    if (start.loop) {
      // A looping voice resumed part-way loops the whole clip: play it rotated to start there.
      voice->ownBytes.assign(all.begin() + static_cast<std::ptrdiff_t>(skip), all.end());
      voice->ownBytes.insert(voice->ownBytes.end(), all.begin(), all.begin() + static_cast<std::ptrdiff_t>(skip));
    } else {
      voice->ownBytes.assign(all.begin() + static_cast<std::ptrdiff_t>(skip), all.end());
    }
    voice->chunk.abuf = voice->ownBytes.data();
    voice->chunk.alen = static_cast<Uint32>(voice->ownBytes.size());
  } else if (skip == 0) {
    voice->chunk.abuf = const_cast<uint8_t*>(all.data());
    voice->chunk.alen = static_cast<Uint32>(all.size());
  }
  voice->chunk.allocated = 0;
  voice->chunk.volume = MIX_MAX_VOLUME;

  if (voice->chunk.alen > 0) {
    // Pick the channel first so its volume is right before the first sample mixes.
    const int channel = Mix_GroupAvailable(-1);
    if (channel >= 0 && static_cast<size_t>(channel) < channelVoice_.size()) {
      Mix_Volume(channel, MixVolume(start.volume));
      if (Mix_PlayChannel(channel, &voice->chunk, start.loop ? -1 : 0) == channel) {
        if (engine::VoiceId previous = channelVoice_[static_cast<size_t>(channel)]; previous != 0)
          if (auto it = voices_.find(previous); it != voices_.end()) it->second->channel = -1;
        channelVoice_[static_cast<size_t>(channel)] = start.voice;
        voice->channel = channel;
      }
    }
    if (voice->channel < 0) engine::Log::Warning("audio: no free mixer channel for '" + start.clip->name() + "'");
  }
  voices_.emplace(start.voice, std::move(voice));
}

void MixerBackend::Forget(engine::VoiceId id) {
  auto it = voices_.find(id);
  if (it == voices_.end()) return;
  const int channel = it->second->channel;
  if (channel >= 0) {
    Mix_HaltChannel(channel);  // the chunk memory goes with the voice
    channelVoice_[static_cast<size_t>(channel)] = 0;
  }
  voices_.erase(it);
}

void MixerBackend::Stop(engine::VoiceId voice) { Forget(voice); }

void MixerBackend::SetVolume(engine::VoiceId voice, float volume) {
  if (int channel = ChannelOf(voice); channel >= 0) Mix_Volume(channel, MixVolume(volume));
}

void MixerBackend::Pause(engine::VoiceId voice) {
  if (int channel = ChannelOf(voice); channel >= 0) Mix_Pause(channel);
}

void MixerBackend::Resume(engine::VoiceId voice) {
  if (int channel = ChannelOf(voice); channel >= 0) Mix_Resume(channel);
}

std::optional<bool> MixerBackend::IsPlaying(engine::VoiceId voice) const {
  auto it = voices_.find(voice);
  if (it == voices_.end()) return false;
  const int channel = it->second->channel;
  return channel >= 0 && Mix_Playing(channel) != 0;
}

int MixerBackend::ChannelOf(engine::VoiceId voice) const {
  auto it = voices_.find(voice);
  if (it == voices_.end()) return -1;
  const int channel = it->second->channel;
  return channel >= 0 && channelVoice_[static_cast<size_t>(channel)] == voice ? channel : -1;
}

}  // namespace sdl
