#pragma once
// A small offline synthesiser for the game's sounds and music: oscillators, envelopes, filters
// and drum voices mixed into a mono float buffer, then turned into an engine AudioClip.
// Deterministic: the same calls give the same samples on every build.
//
// Every operation can also run as a sketch (see Session): instead of rendering it folds its
// parameters into a digest, so a recipe can be fingerprinted in microseconds and a cached
// rendering of it recognised without making it again.
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/audio.h"
#include "engine/compat.h"

namespace synth {

/// Samples per second of every generated clip: the rate the mixer opens at, so no clip is
/// resampled on its way out (a resampler would round off loop seams and lift peaks).
inline constexpr int kSampleRate = 44100;

/// Thrown by an operation when its session's stop was requested; the clip being made is
/// abandoned whole.
class Cancelled : public std::runtime_error {
 public:
  Cancelled() : std::runtime_error("synthesis stopped") {}
};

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

/// A mono buffer of samples in seconds of time (empty while sketching).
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
  double start = 0;     // s
  float length = 0.2f;  // s held (release comes after)
  float frequency = 440;
  float gain = 0.3f;
  Wave wave = Wave::Sine;
  Envelope envelope;
  float glideTo = 0;       // Hz; 0 = no glide
  float vibratoHz = 0;     // pitch wobble rate
  float vibratoDepth = 0;  // in semitones
  float lowpass = 0;       // Hz cutoff of a gentle one-pole filter; 0 = off
  float detune = 0;        // cents of a second, detuned copy (chorus); 0 = none
};
void AddNote(Buffer& buffer, const Note& note);

/// Two-operator FM: a sine carrier modulated by a sine at carrier x ratio; the modulation index
/// decays from index to index x indexEnd over the note (bells, plucks, electric piano).
/// Its partials lie at |frequency + k x frequency x ratio|; a note whose audible partials reach
/// past the Nyquist frequency is rendered oversampled and filtered, so none folds back.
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
/// Highest partial of an FM note at least 80 dB under full scale (Hz), from its peak index.
double FmTopPartial(const FmNote& note);
/// The oversampling factor AddFm renders the note at (1 = none).
int FmOversampling(const FmNote& note);

/// Filtered noise: a band between lowCut and highCut Hz (state-variable filter), optionally
/// sweeping its centre to sweepTo Hz.
struct NoiseBurst {
  double start = 0;
  float length = 0.1f;
  float gain = 0.3f;
  float centre = 2000;     // Hz
  float sweepTo = 0;       // Hz; 0 = fixed
  float resonance = 0.7f;  // 0 (wide) .. 0.95 (narrow)
  Envelope envelope;
  uint32_t seed = 1;
};
void AddNoise(Buffer& buffer, const NoiseBurst& burst);

/// What the operations on this thread do while it lives: render (optionally stoppable), or
/// sketch. Sessions nest; without one, operations render and cannot be stopped.
class Session {
 public:
  enum class Mode { Render, Sketch };
  explicit Session(Mode mode, engine::StopToken stop = {});
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  /// 64-bit FNV-1a of every sketched operation's parameters, in call order.
  uint64_t digest() const { return digest_; }
  /// The FM notes the sketched recipe plays, as given (for checks of their spectra).
  const std::vector<FmNote>& fmNotes() const { return fmNotes_; }

  // Used by the operations.
  static Session* Current();
  bool sketching() const { return mode_ == Mode::Sketch; }
  void Fold(const void* bytes, size_t count);
  /// Folds an operation's name and its scalar parameters (never whole structs: their padding
  /// bytes are undefined).
  template <typename... T>
  void FoldAll(std::string_view op, const T&... values) {
    static_assert(std::conjunction_v<std::bool_constant<std::is_arithmetic_v<T> || std::is_enum_v<T>>...>);
    Fold(op.data(), op.size());
    (Fold(&values, sizeof(T)), ...);
  }
  void Record(const FmNote& note);
  /// Throws Cancelled once a stop is requested.
  void CheckStop() const {
    if (stop_.stop_requested()) throw Cancelled();
  }

 private:
  Mode mode_;
  engine::StopToken stop_;
  uint64_t digest_ = 0xcbf29ce484222325ull;
  std::vector<FmNote> fmNotes_;
  Session* outer_;
};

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
/// One reflection: the buffer delayed by `delay` s, through a one-pole low-pass at `lowpass` Hz
/// (0 = none), added at `gain` (a slap-back from one far wall).
void Reflection(Buffer& buffer, float delay, float gain, float lowpass);
/// Adds source x gain into buffer, starting `start` s in.
void Mix(Buffer& buffer, const Buffer& source, float gain, double start = 0);
/// Soft clipping: tanh(drive x / peak), scaled back to the old peak. Thickens a transient's body
/// against its first spike (a recorded shot is clipped just so).
void Saturate(Buffer& buffer, float drive);
/// A second-order high-pass at `cutoff` Hz (takes rumble no speaker plays out of a voice).
void HighPass(Buffer& buffer, float cutoff);

/// How a clip's loudness is measured for levelling.
enum class Measure {
  Loudest400ms,  // the loudest 400 ms window: short effects
  Integrated,    // gated integrated loudness: music
};
/// Scales the buffer to `lufs` by the chosen measure, keeping the true peak at or under
/// `ceilingDb` dBTP: where the peaks would pass it, a look-ahead peak limiter (on the 4x
/// oversampled signal) takes them down and the level is trimmed again. A loop is measured and
/// limited across its seam.
void Level(Buffer& buffer, float lufs, Measure measure, float ceilingDb, bool loop);

std::shared_ptr<engine::AudioClip> ToClip(const std::string& name, const Buffer& buffer);

}  // namespace synth
