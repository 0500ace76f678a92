#pragma once
// A small offline synthesiser for the game's sounds and music: oscillators, envelopes, filters
// and drum voices mixed into a mono float buffer, then turned into an engine AudioClip.
// Deterministic: the same calls give the same samples on every build.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio.h"

namespace synth {

/// Samples per second of every generated clip.
inline constexpr int kSampleRate = 22050;

enum class Wave { Sine, Triangle, Square, Saw, Noise };

/// Attack, decay and release in seconds; sustain is a level 0..1. The release starts at the
/// note's end, so a note sounds for its length plus release.
struct Envelope {
  float attack = 0.005f;
  float decay = 0.1f;
  float sustain = 0.7f;
  float release = 0.1f;
  /// Level at t seconds after the note starts, for a note held `length` seconds.
  float Level(float t, float length) const;
};

/// A mono buffer of samples in seconds of time.
class Buffer {
 public:
  explicit Buffer(double seconds);
  size_t size() const { return samples_.size(); }
  double seconds() const { return static_cast<double>(samples_.size()) / kSampleRate; }
  std::vector<float>& samples() { return samples_; }
  const std::vector<float>& samples() const { return samples_; }
  /// Adds into sample i; outside the buffer is dropped.
  void Add(size_t i, float value) {
    if (i < samples_.size()) samples_[i] += value;
  }

 private:
  std::vector<float> samples_;
};

/// A pitched note. frequency in Hz; glide makes it slide to glideTo Hz over the note's length.
struct Note {
  double start = 0;    // s
  float length = 0.2f;  // s held (release comes after)
  float frequency = 440;
  float gain = 0.3f;
  Wave wave = Wave::Sine;
  Envelope envelope;
  float glideTo = 0;      // Hz; 0 = no glide
  float vibratoHz = 0;    // pitch wobble rate
  float vibratoDepth = 0; // in semitones
  float lowpass = 0;      // Hz cutoff of a gentle one-pole filter; 0 = off
  float detune = 0;       // cents of a second, detuned copy (chorus); 0 = none
};
void AddNote(Buffer& buffer, const Note& note);

/// Two-operator FM: a sine carrier modulated by a sine at carrier x ratio; the modulation index
/// decays from index to index x indexEnd over the note (bells, plucks, electric piano).
struct FmNote {
  double start = 0;
  float length = 0.3f;
  float frequency = 440;
  float ratio = 1;
  float index = 2;
  float indexEnd = 0.2f;
  float gain = 0.3f;
  Envelope envelope;
};
void AddFm(Buffer& buffer, const FmNote& note);

/// Filtered noise: a band between lowCut and highCut Hz (state-variable filter), optionally
/// sweeping its centre to sweepTo Hz.
struct NoiseBurst {
  double start = 0;
  float length = 0.1f;
  float gain = 0.3f;
  float centre = 2000;  // Hz
  float sweepTo = 0;    // Hz; 0 = fixed
  float resonance = 0.7f;  // 0 (wide) .. 0.95 (narrow)
  Envelope envelope;
  uint32_t seed = 1;
};
void AddNoise(Buffer& buffer, const NoiseBurst& burst);

// drum voices
void AddKick(Buffer& buffer, double start, float gain);
void AddSnare(Buffer& buffer, double start, float gain, uint32_t seed);
void AddHat(Buffer& buffer, double start, float gain, bool open, uint32_t seed);

/// Frequency of a MIDI note number (69 = A4 = 440 Hz).
float Midi(float note);
/// Scales so the largest magnitude is peak.
void Normalize(Buffer& buffer, float peak);
/// Short linear fades at both ends against clicks.
void FadeEdges(Buffer& buffer, float seconds);
/// A short linear fade at the end only (one-shots whose attack must stay sharp).
void FadeOut(Buffer& buffer, float seconds);
/// Moves everything past loopSeconds back onto the start (reverb and release tails of the last
/// bar), so the loop plays seamlessly, and shortens the buffer to loopSeconds.
void FoldTail(Buffer& buffer, double loopSeconds);
/// A gentle feedback echo (delay s, feedback 0..0.9, mix 0..1).
void Echo(Buffer& buffer, float delay, float feedback, float mix);

std::shared_ptr<engine::AudioClip> ToClip(const std::string& name, const Buffer& buffer);

}  // namespace synth
