#include "audio/synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace synth {
namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr float kDt = 1.0f / static_cast<float>(kSampleRate);

/// xorshift32: tiny, deterministic, good enough for noise.
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed ? seed : 0x9e3779b9u) {}
  float Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_) / 2147483648.0f - 1.0f;
  }

 private:
  uint32_t state_;
};

// Band-limited step correction, so saw and square waves do not alias into harsh whistles.
float PolyBlep(float t, float dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0f;
  }
  if (t > 1.0f - dt) {
    t = (t - 1.0f) / dt;
    return t * t + t + t + 1.0f;
  }
  return 0.0f;
}

float Oscillator(Wave wave, float phase, float dt, Noise& noise) {
  switch (wave) {
    case Wave::Sine: return std::sin(kTwoPi * phase);
    case Wave::Triangle: return 4.0f * std::fabs(phase - 0.5f) - 1.0f;
    case Wave::Square: {
      float v = phase < 0.5f ? 1.0f : -1.0f;
      v += PolyBlep(phase, dt);
      v -= PolyBlep(std::fmod(phase + 0.5f, 1.0f), dt);
      return v;
    }
    case Wave::Saw: return 2.0f * phase - 1.0f - PolyBlep(phase, dt);
    case Wave::Noise: return noise.Next();
  }
  return 0.0f;
}

size_t Index(double seconds) { return seconds <= 0 ? 0 : static_cast<size_t>(std::llround(seconds * kSampleRate)); }

float OnePoleCoefficient(float cutoff) { return 1.0f - std::exp(-kTwoPi * cutoff * kDt); }

}  // namespace

float Envelope::Level(float t, float length) const {
  auto held = [this](float u) {
    if (u < attack) return attack > 0 ? u / attack : 1.0f;
    const float d = std::max(decay, 1e-4f);
    return sustain + (1.0f - sustain) * std::exp(-5.0f * (u - attack) / d);
  };
  if (t < 0) return 0;
  if (t < length) return held(t);
  if (release <= 0) return 0;
  const float r = 1.0f - (t - length) / release;
  return r <= 0 ? 0.0f : held(length) * r * r;
}

Buffer::Buffer(double seconds) : samples_(Index(seconds), 0.0f) {}

float Midi(float note) { return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f); }

void AddNote(Buffer& buffer, const Note& note) {
  const size_t first = Index(note.start);
  const size_t count = Index(note.length + note.envelope.release);
  Noise noise(static_cast<uint32_t>(note.frequency * 977.0f) + static_cast<uint32_t>(first));
  const float detuneRatio = note.detune != 0 ? std::pow(2.0f, note.detune / 1200.0f) : 1.0f;
  const float lowpass = note.lowpass > 0 ? OnePoleCoefficient(note.lowpass) : 1.0f;
  float phase = 0, phase2 = 0.37f, filtered = 0;
  for (size_t i = 0; i < count; ++i) {
    const float t = static_cast<float>(i) * kDt;
    float f = note.frequency;
    if (note.glideTo > 0 && note.length > 0) {
      const float k = std::min(t / note.length, 1.0f);
      f = note.frequency * std::pow(note.glideTo / note.frequency, k);
    }
    if (note.vibratoDepth > 0) f *= std::pow(2.0f, note.vibratoDepth / 12.0f * std::sin(kTwoPi * note.vibratoHz * t));
    const float dt = std::min(f * kDt, 0.5f);
    float v = Oscillator(note.wave, phase, dt, noise);
    if (note.detune != 0) v = 0.5f * (v + Oscillator(note.wave, phase2, dt * detuneRatio, noise));
    phase += dt;
    phase -= std::floor(phase);
    phase2 += dt * detuneRatio;
    phase2 -= std::floor(phase2);
    filtered += lowpass * (v - filtered);
    buffer.Add(first + i, filtered * note.gain * note.envelope.Level(t, note.length));
  }
}

void AddFm(Buffer& buffer, const FmNote& note) {
  const size_t first = Index(note.start);
  const size_t count = Index(note.length + note.envelope.release);
  const float total = note.length + note.envelope.release;
  float carrier = 0, modulator = 0;
  for (size_t i = 0; i < count; ++i) {
    const float t = static_cast<float>(i) * kDt;
    const float k = total > 0 ? t / total : 1.0f;
    const float index = note.index * std::pow(std::max(note.indexEnd, 1e-3f), k);
    const float v = std::sin(kTwoPi * carrier + index * std::sin(kTwoPi * modulator));
    carrier += note.frequency * kDt;
    carrier -= std::floor(carrier);
    modulator += note.frequency * note.ratio * kDt;
    modulator -= std::floor(modulator);
    buffer.Add(first + i, v * note.gain * note.envelope.Level(t, note.length));
  }
}

void AddNoise(Buffer& buffer, const NoiseBurst& burst) {
  const size_t first = Index(burst.start);
  const size_t count = Index(burst.length + burst.envelope.release);
  Noise noise(burst.seed);
  // Trapezoidal state-variable filter: stable at every cutoff below Nyquist, unlike the classic form.
  const float k = std::clamp(2.0f * (1.0f - burst.resonance), 0.1f, 2.0f);
  const float nyquistGuard = 0.45f * static_cast<float>(kSampleRate);
  float ic1 = 0, ic2 = 0;
  for (size_t i = 0; i < count; ++i) {
    const float t = static_cast<float>(i) * kDt;
    float centre = burst.centre;
    if (burst.sweepTo > 0 && burst.length > 0)
      centre = burst.centre * std::pow(burst.sweepTo / burst.centre, std::min(t / burst.length, 1.0f));
    const float g = std::tan(std::numbers::pi_v<float> * std::clamp(centre, 20.0f, nyquistGuard) * kDt);
    const float a1 = 1.0f / (1.0f + g * (g + k));
    const float a2 = g * a1;
    const float a3 = g * a2;
    const float v3 = noise.Next() - ic2;
    const float v1 = a1 * ic1 + a2 * v3;
    const float v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2.0f * v1 - ic1;
    ic2 = 2.0f * v2 - ic2;
    buffer.Add(first + i, v1 * k * burst.gain * burst.envelope.Level(t, burst.length));
  }
}

void AddKick(Buffer& buffer, double start, float gain) {
  const size_t first = Index(start);
  const size_t count = Index(0.4);
  float phase = 0;
  for (size_t i = 0; i < count; ++i) {
    const float t = static_cast<float>(i) * kDt;
    const float f = 45.0f + 110.0f * std::exp(-t / 0.03f);
    phase += f * kDt;
    phase -= std::floor(phase);
    const float body = std::sin(kTwoPi * phase) * std::exp(-t / 0.12f);
    const float click = t < 0.004f ? (1.0f - t / 0.004f) * 0.5f : 0.0f;
    buffer.Add(first + i, (body + click) * gain);
  }
}

void AddSnare(Buffer& buffer, double start, float gain, uint32_t seed) {
  NoiseBurst rattle;
  rattle.start = start;
  rattle.length = 0.02f;
  rattle.gain = gain * 1.6f;
  rattle.centre = 3200;
  rattle.resonance = 0.2f;
  rattle.envelope = {0.001f, 0.15f, 0.0f, 0.12f};
  rattle.seed = seed;
  AddNoise(buffer, rattle);
  Note body;
  body.start = start;
  body.length = 0.01f;
  body.frequency = 190;
  body.glideTo = 160;
  body.gain = gain * 0.7f;
  body.envelope = {0.001f, 0.06f, 0.0f, 0.06f};
  AddNote(buffer, body);
}

void AddHat(Buffer& buffer, double start, float gain, bool open, uint32_t seed) {
  NoiseBurst hat;
  hat.start = start;
  hat.length = 0.005f;
  hat.gain = gain;
  hat.centre = 7500;
  hat.resonance = 0.3f;
  hat.envelope = {0.001f, open ? 0.22f : 0.035f, 0.0f, open ? 0.18f : 0.03f};
  hat.seed = seed;
  AddNoise(buffer, hat);
}

void Normalize(Buffer& buffer, float peak) {
  float largest = 0;
  for (float s : buffer.samples()) largest = std::max(largest, std::fabs(s));
  if (largest <= 0) return;
  const float scale = peak / largest;
  for (float& s : buffer.samples()) s *= scale;
}

void FadeEdges(Buffer& buffer, float seconds) {
  auto& s = buffer.samples();
  const size_t n = std::min(Index(seconds), s.size() / 2);
  for (size_t i = 0; i < n; ++i) {
    const float k = static_cast<float>(i) / static_cast<float>(n);
    s[i] *= k;
    s[s.size() - 1 - i] *= k;
  }
}

void FadeOut(Buffer& buffer, float seconds) {
  auto& s = buffer.samples();
  const size_t n = std::min(Index(seconds), s.size());
  for (size_t i = 0; i < n; ++i) s[s.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(n);
}

void FoldTail(Buffer& buffer, double loopSeconds) {
  auto& s = buffer.samples();
  const size_t loop = Index(loopSeconds);
  if (loop == 0 || loop >= s.size()) {
    s.resize(loop);
    return;
  }
  for (size_t i = loop; i < s.size(); ++i) s[i % loop] += s[i];
  s.resize(loop);
}

void Echo(Buffer& buffer, float delay, float feedback, float mix) {
  auto& s = buffer.samples();
  const size_t d = std::max<size_t>(1, Index(delay));
  std::vector<float> wet(s.size(), 0.0f);
  for (size_t i = d; i < s.size(); ++i) wet[i] = s[i - d] + feedback * wet[i - d];
  for (size_t i = 0; i < s.size(); ++i) s[i] += mix * wet[i];
}

std::shared_ptr<engine::AudioClip> ToClip(const std::string& name, const Buffer& buffer) {
  return std::make_shared<engine::AudioClip>(name, kSampleRate, 1, buffer.samples());
}

}  // namespace synth
