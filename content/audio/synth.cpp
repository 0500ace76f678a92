/*
 * Builds mono sounds by adding notes, FM tones, noise and drums into a Buffer, then shaping it
 * with echoes, fades, saturation and loudness levelling. The current thread's Session decides how
 * an operation runs: while sketching it folds its name and parameters into a digest and computes
 * no samples, otherwise it renders. The same recipe code therefore yields both a fingerprint and a
 * sound. Order matters, as effects act on what the buffer already holds; Level belongs near the
 * end, since later changes shift the loudness and peak it set.
 */
#include "audio/synth.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <numbers>

#include "audio/loudness.h"

namespace synth {
namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr float kDt = 1.0f / static_cast<float>(kSampleRate);

/// xorshift32: tiny, deterministic, good enough for noise.
class Noise {
 public:
  // A zero state would stay zero through every shift and xor, so a zero seed is swapped for a
  // fixed non-zero one.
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
  // Only the sample within one step of the phase wrap, on either side, is corrected. At t = 0 this
  // gives -1 and just below t = 1 it gives +1, so a saw, which subtracts it, passes through 0 on
  // both sides of its jump.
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

// Phase is in cycles, 0 to 1, and dt is the phase step per sample. The triangle has no jump, so it
// goes without step correction; noise ignores the phase and advances the generator by one draw.
float Oscillator(Wave wave, float phase, float dt, Noise& noise) {
  switch (wave) {
    case Wave::Sine: return std::sin(kTwoPi * phase);
    case Wave::Triangle: return 4.0f * std::fabs(phase - 0.5f) - 1.0f;
    case Wave::Square: {
      float v = phase < 0.5f ? 1.0f : -1.0f;
      v += PolyBlep(phase, dt);
      // The falling edge sits at phase 0.5, so the correction is read half a cycle on and with the
      // opposite sign.
      v -= PolyBlep(std::fmod(phase + 0.5f, 1.0f), dt);
      return v;
    }
    case Wave::Saw: return 2.0f * phase - 1.0f - PolyBlep(phase, dt);
    case Wave::Noise: return noise.Next();
  }
  return 0.0f;
}

size_t Index(double seconds) { return seconds <= 0 ? 0 : static_cast<size_t>(std::llround(seconds * kSampleRate)); }

// Used as y += a * (x - y). The result nears 1 as the cutoff rises, and callers pass exactly 1 to
// leave the signal unfiltered.
float OnePoleCoefficient(float cutoff) { return 1.0f - std::exp(-kTwoPi * cutoff * kDt); }

// One per thread, so a clip rendered on one thread is unaffected by a sketch on another.
thread_local Session* g_session = nullptr;

/// The session when it sketches (the caller folds its parameters and returns), else null after
/// a stop check.
Session* Sketching() {
  // Null also means that no session is open: the operation then renders with no stop check.
  Session* s = g_session;
  if (!s) return nullptr;
  if (s->sketching()) return s;
  s->CheckStop();
  return nullptr;
}

void CheckStop() {
  if (g_session) g_session->CheckStop();
}

// A new envelope field must be folded here too, or two recipes that differ only in it get the same
// digest. The same goes for the parameter lists in the operations below.
void FoldEnvelope(Session& s, const Envelope& e) { s.FoldAll("env", e.attack, e.decay, e.sustain, e.release); }

/// Kaiser-windowed sinc low-pass taps (odd count, unity gain at DC); cutoff and transition as
/// fractions of the sample rate.
std::vector<float> LowPassTaps(double cutoff, double transition, double attenuationDb) {
  const double beta = 0.1102 * (attenuationDb - 8.7);
  // Estimates the length from the wanted attenuation and transition width. For 90 dB and
  // 4050/88200 it gives 82 / 0.659, rounded up to 125. Setting the low bit keeps the count odd, so
  // one tap sits exactly in the centre and the delay is a whole number of samples.
  int n = static_cast<int>(std::ceil((attenuationDb - 8.0) / (2.285 * 2.0 * std::numbers::pi * transition)));
  n |= 1;
  // Power series of the modified Bessel function I0, which shapes the Kaiser window.
  auto bessel0 = [](double x) {
    double sum = 1, term = 1;
    for (int i = 1; i < 50; ++i) {
      term *= (x / (2.0 * i)) * (x / (2.0 * i));
      sum += term;
    }
    return sum;
  };
  std::vector<double> h(static_cast<size_t>(n));
  const double centre = (n - 1) / 2.0;
  double sum = 0;
  for (int i = 0; i < n; ++i) {
    const double t = i - centre;
    const double sinc = t == 0 ? 2.0 * cutoff : std::sin(2.0 * std::numbers::pi * cutoff * t) / (std::numbers::pi * t);
    const double r = t / centre;
    h[static_cast<size_t>(i)] = sinc * bessel0(beta * std::sqrt(std::max(0.0, 1.0 - r * r))) / bessel0(beta);
    sum += h[static_cast<size_t>(i)];
  }
  std::vector<float> out(h.size());
  for (size_t i = 0; i < h.size(); ++i) out[i] = static_cast<float>(h[i] / sum);
  return out;
}

}  // namespace

// Sessions nest: the constructor remembers the one it covers and the destructor puts it back, so
// they must end in reverse order of creation, on the thread that made them.
Session::Session(Mode mode, engine::StopToken stop) : mode_(mode), stop_(std::move(stop)), outer_(g_session) {
  g_session = this;
}

Session::~Session() { g_session = outer_; }

Session* Session::Current() { return g_session; }

// Xor followed by multiply makes the digest depend on the order of the bytes, so swapping two
// operations changes it.
void Session::Fold(const void* bytes, size_t count) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  for (size_t i = 0; i < count; ++i) {
    digest_ ^= p[i];
    digest_ *= 0x100000001b3ull;
  }
}

void Session::Record(const FmNote& note) { fmNotes_.push_back(note); }

// Gain at t seconds into a note held for length seconds. The release starts from the level reached
// at length, even in mid-attack or mid-decay, so there is no jump there. It falls as a square:
// halfway through, a quarter of that level is left.
float Envelope::Level(float t, float length) const {
  auto held = [this](float u) {
    if (u < attack) return attack > 0 ? u / attack : 1.0f;
    const float d = std::max(decay, 1e-4f);
    // After one decay time the distance to sustain has shrunk to exp(-5), about 0.7 %. The floor
    // on d avoids dividing by zero.
    return sustain + (1.0f - sustain) * std::exp(-5.0f * (u - attack) / d);
  };
  if (t < 0) return 0;
  if (t < length) return held(t);
  if (release <= 0) return 0;
  const float r = 1.0f - (t - length) / release;
  return r <= 0 ? 0.0f : held(length) * r * r;
}

Buffer::Buffer(double seconds) {
  if (Session* s = Sketching()) {
    s->FoldAll("buffer", seconds);
    return;
  }
  samples_.assign(Index(seconds), 0.0f);
}

// Equal temperament around note 69 at 440 Hz; twelve steps up, 81, gives 880 Hz.
float Midi(float note) { return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f); }

void AddNote(Buffer& buffer, const Note& note) {
  if (Session* s = Sketching()) {
    s->FoldAll("note", note.start, note.length, note.frequency, note.gain, note.wave, note.glideTo, note.vibratoHz,
               note.vibratoDepth, note.lowpass, note.detune);
    FoldEnvelope(*s, note.envelope);
    return;
  }
  const size_t first = Index(note.start);
  const size_t count = Index(note.length + note.envelope.release);
  // Seeded from pitch and start, so a noise note is the same on each render yet differs between
  // notes.
  Noise noise(static_cast<uint32_t>(note.frequency * 977.0f) + static_cast<uint32_t>(first));
  const float detuneRatio = note.detune != 0 ? std::pow(2.0f, note.detune / 1200.0f) : 1.0f;
  const float lowpass = note.lowpass > 0 ? OnePoleCoefficient(note.lowpass) : 1.0f;
  // The second voice starts 0.37 of a cycle away, so a detuned pair does not begin in step.
  float phase = 0, phase2 = 0.37f, filtered = 0;
  for (size_t i = 0; i < count; ++i) {
    const float t = static_cast<float>(i) * kDt;
    float f = note.frequency;
    if (note.glideTo > 0 && note.length > 0) {
      const float k = std::min(t / note.length, 1.0f);
      // Glides by equal ratios, which the ear hears as even: from 190 to 160 Hz the midpoint is
      // about 174 Hz. The pitch then stays at glideTo through the release.
      f = note.frequency * std::pow(note.glideTo / note.frequency, k);
    }
    if (note.vibratoDepth > 0) f *= std::pow(2.0f, note.vibratoDepth / 12.0f * std::sin(kTwoPi * note.vibratoHz * t));
    const float dt = std::min(f * kDt, 0.5f);
    float v = Oscillator(note.wave, phase, dt, noise);
    if (note.detune != 0) v = 0.5f * (v + Oscillator(note.wave, phase2, dt * detuneRatio, noise));
    // Phase is accumulated instead of computed from t, so a changing frequency bends the wave
    // without a jump.
    phase += dt;
    phase -= std::floor(phase);
    phase2 += dt * detuneRatio;
    phase2 -= std::floor(phase2);
    filtered += lowpass * (v - filtered);
    buffer.Add(first + i, filtered * note.gain * note.envelope.Level(t, note.length));
  }
}

// Highest frequency the note produces at an amplitude of at least 1e-4 of the carrier's, used to
// choose the oversampling.
double FmTopPartial(const FmNote& note) {
  // The index moves steadily from index to index * indexEnd, so its largest value is at one of the
  // two ends.
  const double peakIndex = std::fabs(note.index) * std::max(1.0f, note.indexEnd);
  const double fm = std::fabs(static_cast<double>(note.frequency) * note.ratio);
  if (fm == 0) return std::fabs(note.frequency);
  // Sideband k has amplitude |J_k(index)|; past k = index they only shrink.
  int top = 0;
  for (int k = 1; k < 400; ++k) {
    // A Bessel function can cross zero while larger sidebands still follow, so one small amplitude
    // ends the search only once k is past the index.
    const double amplitude = std::fabs(engine::BesselJ(k, peakIndex));
    if (amplitude >= 1e-4)
      top = k;
    else if (k > peakIndex + 1)
      break;
  }
  return std::fabs(note.frequency) + top * fm;
}

// Smallest factor among 1, 2, 4, 8 and 16 whose folding stays out of the output band, with 16 as
// the cap. A top partial at 1.4 fs takes factor 2: it folds to 2 - 1.4 = 0.6 fs, above the
// output's Nyquist frequency of 0.5 fs, where the filter removes it.
int FmOversampling(const FmNote& note) {
  const double top = FmTopPartial(note);
  const double fs = kSampleRate;
  if (top < 0.5 * fs) return 1;
  // At M x the rate a partial above the raised Nyquist folds to M fs - f, which the decimating
  // filter removes as long as it lands above the output's Nyquist frequency.
  for (int m = 2; m < 16; m *= 2)
    if (top <= (m - 0.5) * fs) return m;
  return 16;
}

void AddFm(Buffer& buffer, const FmNote& note) {
  if (Session* s = Sketching()) {
    s->FoldAll("fm", note.start, note.length, note.frequency, note.ratio, note.index, note.indexEnd, note.gain);
    FoldEnvelope(*s, note.envelope);
    s->Record(note);
    return;
  }
  const size_t first = Index(note.start);
  const size_t count = Index(note.length + note.envelope.release);
  const float total = note.length + note.envelope.release;
  const int over = FmOversampling(note);
  const double rate = static_cast<double>(kSampleRate) * over;
  const float dt = static_cast<float>(1.0 / rate);
  std::vector<float> out(count * static_cast<size_t>(over));
  float carrier = 0, modulator = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    const float t = static_cast<float>(static_cast<double>(i) / rate);
    const float k = total > 0 ? t / total : 1.0f;
    // The index changes exponentially over note and release together; the floor keeps an indexEnd
    // of zero from wiping out the modulation at once.
    const float index = note.index * std::pow(std::max(note.indexEnd, 1e-3f), k);
    const float v = std::sin(kTwoPi * carrier + index * std::sin(kTwoPi * modulator));
    carrier += note.frequency * dt;
    carrier -= std::floor(carrier);
    modulator += note.frequency * note.ratio * dt;
    modulator -= std::floor(modulator);
    out[i] = v * note.gain * note.envelope.Level(t, note.length);
  }
  if (over == 1) {
    for (size_t i = 0; i < count; ++i) buffer.Add(first + i, out[i]);
    return;
  }
  // Pass to 18 kHz, stop from the output's Nyquist frequency on: nothing folds back.
  static thread_local std::vector<std::vector<float>> tapsByFactor(17);
  // The taps depend only on the factor, so each thread designs them once per factor. 20025 is the
  // middle of the 18000 to 22050 Hz transition and 4050 its width.
  std::vector<float>& taps = tapsByFactor[static_cast<size_t>(over)];
  if (taps.empty()) taps = LowPassTaps(20025.0 / rate, 4050.0 / rate, 90.0);
  const long half = static_cast<long>(taps.size() / 2);
  const long n = static_cast<long>(out.size());
  for (size_t i = 0; i < count; ++i) {
    const long centre = static_cast<long>(i) * over;
    // The filter runs only at the samples that are kept, and taps reaching past either end are
    // skipped, as if silence lay there.
    const long from = std::max(-half, -centre), to = std::min(half, n - 1 - centre);
    float y = 0;
    for (long j = from; j <= to; ++j) y += taps[static_cast<size_t>(j + half)] * out[static_cast<size_t>(centre + j)];
    buffer.Add(first + i, y);
  }
}

void AddNoise(Buffer& buffer, const NoiseBurst& burst) {
  if (Session* s = Sketching()) {
    s->FoldAll("noise", burst.start, burst.length, burst.gain, burst.centre, burst.sweepTo, burst.resonance,
               burst.seed);
    FoldEnvelope(*s, burst.envelope);
    return;
  }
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
    // The tangent grows without bound towards Nyquist, hence the clamp. It is recomputed per
    // sample because the centre may sweep.
    const float g = std::tan(std::numbers::pi_v<float> * std::clamp(centre, 20.0f, nyquistGuard) * kDt);
    const float a1 = 1.0f / (1.0f + g * (g + k));
    const float a2 = g * a1;
    const float a3 = g * a2;
    const float v3 = noise.Next() - ic2;
    const float v1 = a1 * ic1 + a2 * v3;
    const float v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2.0f * v1 - ic1;
    ic2 = 2.0f * v2 - ic2;
    // The band-pass output peaks at 1/k, so multiplying by k keeps the level at the centre the
    // same whatever the resonance.
    buffer.Add(first + i, v1 * k * burst.gain * burst.envelope.Level(t, burst.length));
  }
}

void AddKick(Buffer& buffer, double start, float gain) {
  if (Session* s = Sketching()) {
    s->FoldAll("kick", start, gain);
    return;
  }
  const size_t first = Index(start);
  const size_t count = Index(0.4);
  float phase = 0;
  for (size_t i = 0; i < count; ++i) {
    const float t = static_cast<float>(i) * kDt;
    // Starts near 230 Hz, so the beat is heard on a small speaker, and drops to a short boom.
    const float f = 50.0f + 180.0f * std::exp(-t / 0.02f);
    phase += f * kDt;
    phase -= std::floor(phase);
    // By the 0.4 s cut-off the body has decayed to about 1 %, so its end makes no audible step.
    const float body = std::sin(kTwoPi * phase) * std::exp(-t / 0.09f);
    const float click = t < 0.004f ? (1.0f - t / 0.004f) * 0.5f : 0.0f;
    buffer.Add(first + i, (body + click) * gain);
  }
}

// Noise for the rattle plus a short falling tone for the drum body. It needs no sketching branch,
// as the two operations it calls fold themselves.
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

// Scales up as well as down so that the largest sample equals peak; a silent buffer is left alone,
// having nothing to divide by.
void Normalize(Buffer& buffer, float peak) {
  if (Session* s = Sketching()) {
    s->FoldAll("normalize", peak);
    return;
  }
  float largest = 0;
  for (float s : buffer.samples()) largest = std::max(largest, std::fabs(s));
  if (largest <= 0) return;
  const float scale = peak / largest;
  for (float& s : buffer.samples()) s *= scale;
}

void FadeEdges(Buffer& buffer, float seconds) {
  if (Session* s = Sketching()) {
    s->FoldAll("fadeEdges", seconds);
    return;
  }
  auto& s = buffer.samples();
  // Capped at half the buffer so the two ramps cannot overlap. With n = 4 the gains from each edge
  // inwards are 0, 0.25, 0.5 and 0.75.
  const size_t n = std::min(Index(seconds), s.size() / 2);
  for (size_t i = 0; i < n; ++i) {
    const float k = static_cast<float>(i) / static_cast<float>(n);
    s[i] *= k;
    s[s.size() - 1 - i] *= k;
  }
}

void FadeOut(Buffer& buffer, float seconds) {
  if (Session* s = Sketching()) {
    s->FoldAll("fadeOut", seconds);
    return;
  }
  auto& s = buffer.samples();
  const size_t n = std::min(Index(seconds), s.size());
  for (size_t i = 0; i < n; ++i) s[s.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(n);
}

// Makes a loop seamless by adding what rings on past its end to its start: with a 2 s loop in a
// 2.5 s buffer, the last 0.5 s lands on the first 0.5 s. A tail longer than the loop wraps
// repeatedly, and a shorter buffer is padded with silence.
void FoldTail(Buffer& buffer, double loopSeconds) {
  if (Session* s = Sketching()) {
    s->FoldAll("foldTail", loopSeconds);
    return;
  }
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
  if (Session* s = Sketching()) {
    s->FoldAll("echo", delay, feedback, mix);
    return;
  }
  auto& s = buffer.samples();
  const size_t d = std::max<size_t>(1, Index(delay));
  std::vector<float> wet(s.size(), 0.0f);
  // Each repeat feeds the next: with mix 0.5 and feedback 0.5 the echoes have gains 0.5, 0.25,
  // 0.125. The delay is at least one sample, so wet[i - d] is already final. Echoes past the
  // buffer's end are lost.
  for (size_t i = d; i < s.size(); ++i) wet[i] = s[i - d] + feedback * wet[i - d];
  for (size_t i = 0; i < s.size(); ++i) s[i] += mix * wet[i];
}

void Reflection(Buffer& buffer, float delay, float gain, float lowpass) {
  if (Session* s = Sketching()) {
    s->FoldAll("reflection", delay, gain, lowpass);
    return;
  }
  auto& s = buffer.samples();
  const size_t d = std::max<size_t>(1, Index(delay));
  // Also keeps the unsigned s.size() - d below from wrapping around.
  if (d >= s.size()) return;
  const float a = lowpass > 0 ? OnePoleCoefficient(lowpass) : 1.0f;
  // Backwards, so each read is of the dry signal.
  std::vector<float> wet(s.size() - d);
  float filtered = 0;
  for (size_t i = 0; i < wet.size(); ++i) {
    filtered += a * (s[i] - filtered);
    wet[i] = filtered;
  }
  for (size_t i = 0; i < wet.size(); ++i) s[i + d] += gain * wet[i];
}

// Only gain and start are folded here, because a source built under the same session has already
// folded its own operations.
void Mix(Buffer& buffer, const Buffer& source, float gain, double start) {
  if (Session* s = Sketching()) {
    s->FoldAll("mix", gain, start);
    return;
  }
  const size_t first = Index(start);
  for (size_t i = 0; i < source.size(); ++i) buffer.Add(first + i, gain * source.samples()[i]);
}

void Saturate(Buffer& buffer, float drive) {
  if (Session* s = Sketching()) {
    s->FoldAll("saturate", drive);
    return;
  }
  float peak = 0;
  for (float v : buffer.samples()) peak = std::max(peak, std::fabs(v));
  if (peak <= 0 || drive <= 0) return;
  // Dividing by tanh(drive) leaves the peak where it was while quieter samples rise. With peak 0.5
  // and drive 2, 0.5 stays 0.5 and 0.25 becomes about 0.40.
  const float k = drive / peak, back = peak / std::tanh(drive);
  for (float& v : buffer.samples()) v = std::tanh(k * v) * back;
}

void HighPass(Buffer& buffer, float cutoff) {
  if (Session* s = Sketching()) {
    s->FoldAll("highPass", cutoff);
    return;
  }
  HighPass(std::span<float>(buffer.samples()), kSampleRate, cutoff);
}

namespace {

/// Pulls the peaks of `s` (their 4x oversampled values) under `ceiling` with a smooth gain:
/// each sample's needed gain, its minimum over +-2 ms (the look-ahead), a 80 ms release, then a
/// +-2 ms average, which never rises above what any sample in reach needs.
void Limit(std::vector<float>& s, float ceiling, bool loop) {
  if (s.empty()) return;
  // A loop is limited with half a second of its other end on either side, so the seam is too.
  const size_t pad = loop ? std::min(s.size(), static_cast<size_t>(kSampleRate / 2)) : 0;
  std::vector<float> x;
  x.reserve(s.size() + 2 * pad);
  x.insert(x.end(), s.end() - static_cast<std::ptrdiff_t>(pad), s.end());
  x.insert(x.end(), s.begin(), s.end());
  x.insert(x.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(pad));
  const std::vector<float> peaks = InterSamplePeaks(x);
  const size_t n = x.size();
  std::vector<float> need(n);
  for (size_t i = 0; i < n; ++i) need[i] = peaks[i] > ceiling ? ceiling / peaks[i] : 1.0f;
  const size_t reach = static_cast<size_t>(0.002 * kSampleRate);
  // Sliding minimum over [i - reach, i + reach].
  std::vector<float> lowest(n);
  std::deque<size_t> window;
  // Runs reach steps past the end, because the minimum for sample i is known only once need[i +
  // reach] has entered the window.
  for (size_t j = 0; j < n + reach; ++j) {
    if (j < n) {
      while (!window.empty() && need[window.back()] >= need[j]) window.pop_back();
      // The window holds indices whose needs increase from front to back, so the front is always
      // the minimum and the whole pass takes linear time.
      window.push_back(j);
    }
    if (j >= reach) {
      const size_t i = j - reach;
      while (window.front() + reach < i) window.pop_front();
      lowest[i] = need[window.front()];
    }
  }
  const float release = 1.0f - std::exp(-1.0f / (0.08f * kSampleRate));
  float held = 1.0f;
  for (size_t i = 0; i < n; ++i) {
    // The gain drops at once but recovers gradually towards 1, and never exceeds the windowed
    // minimum.
    held = std::min(lowest[i], held + (1.0f - held) * release);
    lowest[i] = held;
  }
  double sum = 0;
  const size_t width = 2 * reach + 1;
  // Prefix sums give each average in constant time. Every value averaged for sample i is a minimum
  // over a window that contains i, so the average cannot exceed what i itself needs.
  std::vector<double> prefix(n + 1, 0.0);
  for (size_t i = 0; i < n; ++i) prefix[i + 1] = prefix[i] + lowest[i];
  for (size_t i = pad; i < pad + s.size(); ++i) {
    const size_t from = i >= reach ? i - reach : 0, to = std::min(n, i + reach + 1);
    // Past the ends the gain counts as the end's own, so the average stays under every need.
    sum = prefix[to] - prefix[from] + static_cast<double>(width - (to - from)) * std::min(lowest[from], lowest[to - 1]);
    s[i - pad] = x[i] * static_cast<float>(sum / static_cast<double>(width));
  }
}

}  // namespace

// Brings the buffer to the wanted loudness with plain gain, and calls on the limiter only if that
// puts the true peak over the ceiling. The limiter lowers loudness as well, so the gain is then
// searched for in up to six passes.
void Level(Buffer& buffer, float lufs, Measure measure, float ceilingDb, bool loop) {
  if (Session* s = Sketching()) {
    s->FoldAll("level", lufs, measure, ceilingDb, loop);
    return;
  }
  auto& s = buffer.samples();
  auto loudness = [&] {
    return measure == Measure::Integrated ? IntegratedLufs(s, kSampleRate) : MaxMomentaryLufs(s, kSampleRate);
  };
  auto scale = [&](double db) {
    const float g = static_cast<float>(std::pow(10.0, db / 20.0));
    for (float& v : s) v *= g;
  };
  // Aim the limiter a little under the ceiling: the gain it applies moves the in-between points.
  const float ceiling = static_cast<float>(std::pow(10.0, (ceilingDb - 0.2) / 20.0));
  const double now = loudness();
  // Silence has no finite loudness, so it is left as it is.
  if (!std::isfinite(now)) return;
  double gain = lufs - now;
  scale(gain);
  const double peak = TruePeakDb(s, loop);
  if (peak <= ceilingDb) return;
  // Find the gain that, through one pass of the limiter, lands on the level; never more than
  // kMostLimiting dB of limiting, so a sharp attack keeps its snap over what follows it.
  constexpr double kMostLimiting = 6.0;
  const std::vector<float> dry = s;
  // The gain at which the unlimited peak would stand 6 dB over the ceiling. With gain 6, peak +8
  // and ceiling -1 it is 6 - 9 + 6 = 3 dB.
  const double most = gain + (ceilingDb - peak) + kMostLimiting;
  gain = std::min(gain, most);
  for (int pass = 0; pass < 6; ++pass) {
    CheckStop();
    // Each pass restarts from the unlimited signal, so limiting does not pile up. That signal
    // already carries the first gain, lufs - now, so only the difference is applied.
    s = dry;
    scale(gain - (lufs - now));
    Limit(s, ceiling, loop);
    const double error = lufs - loudness();
    // Ends within 0.05 dB of the target, or when the result is still too quiet but the gain is
    // already at its cap.
    if (std::fabs(error) < 0.05 || (error > 0 && gain >= most)) break;
    gain = std::min(gain + error, most);
  }
  // Whatever is left over the ceiling goes by plain gain; the level then ends a little short.
  const double left = TruePeakDb(s, loop);
  if (left > ceilingDb) scale(ceilingDb - left);
}

std::shared_ptr<engine::AudioClip> ToClip(const std::string& name, const Buffer& buffer) {
  return std::make_shared<engine::AudioClip>(name, kSampleRate, 1, buffer.samples());
}

}  // namespace synth
