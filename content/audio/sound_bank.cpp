#include "audio/sound_bank.h"

#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "audio/synth.h"

namespace content {
namespace {

using synth::AddFm;
using synth::AddNote;
using synth::AddNoise;
using synth::Buffer;
using synth::Envelope;
using synth::FmNote;
using synth::Midi;
using synth::Note;
using synth::NoiseBurst;
using synth::Wave;

// ---------------------------------------------------------------- music helpers

struct Song {
  float bpm = 100;
  int bars = 8;
  double beat() const { return 60.0 / bpm; }
  double bar() const { return 4 * beat(); }
  double length() const { return bars * bar(); }
};

/// A melody note in beats from the start of the song.
struct Step {
  float beat;
  float beats;
  int midi;
};

using Chord = std::vector<int>;

void Drums(Buffer& b, const Song& s, int bar, const std::vector<float>& kicks, const std::vector<float>& snares,
           float hatEvery, float kickGain, float snareGain, float hatGain, uint32_t seed) {
  const double base = bar * s.bar();
  for (float k : kicks) synth::AddKick(b, base + k * s.beat(), kickGain);
  for (float n : snares) synth::AddSnare(b, base + n * s.beat(), snareGain, seed + static_cast<uint32_t>(n * 7));
  int i = 0;
  for (float h = 0; h < 4.0f - 1e-4f; h += hatEvery, ++i) {
    const bool open = h + hatEvery >= 4.0f - 1e-4f;  // an open hat leads into the next bar
    const float accent = i % 2 == 0 ? 1.0f : 0.7f;
    synth::AddHat(b, base + h * s.beat(), hatGain * accent, open, seed * 31 + static_cast<uint32_t>(i));
  }
}

void Melody(Buffer& b, const Song& s, const std::vector<Step>& steps, const Note& voice) {
  for (const Step& step : steps) {
    Note n = voice;
    n.start = step.beat * s.beat();
    n.length = static_cast<float>(step.beats * s.beat() * 0.9);
    n.frequency = Midi(static_cast<float>(step.midi));
    AddNote(b, n);
  }
}

void Bells(Buffer& b, const Song& s, const std::vector<Step>& steps, const FmNote& voice) {
  for (const Step& step : steps) {
    FmNote n = voice;
    n.start = step.beat * s.beat();
    n.length = static_cast<float>(step.beats * s.beat() * 0.6);
    n.frequency = Midi(static_cast<float>(step.midi));
    AddFm(b, n);
  }
}

/// Mixes the loop's tails back onto its start and levels it.
void FinishLoop(Buffer& b, const Song& s, float echoBeats, float feedback, float mix) {
  synth::Echo(b, static_cast<float>(echoBeats * s.beat()), feedback, mix);
  synth::FoldTail(b, s.length());
  synth::Normalize(b, 0.8f);
}

// ---------------------------------------------------------------- music

Buffer MenuTheme() {
  const Song s{96, 8};
  const std::vector<Chord> chords = {{57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {55, 59, 62},
                                     {57, 60, 64}, {53, 57, 60}, {55, 59, 62}, {52, 56, 59}};  // Am F C G Am F G E
  const std::vector<int> roots = {45, 41, 48, 43, 45, 41, 43, 40};
  Buffer b(s.length() + 3);
  for (int bar = 0; bar < s.bars; ++bar) {
    const double base = bar * s.bar();
    const Chord& chord = chords[static_cast<size_t>(bar)];
    for (int n : chord) {
      Note pad;
      pad.start = base;
      pad.length = static_cast<float>(s.bar() * 0.95);
      pad.frequency = Midi(static_cast<float>(n));
      pad.gain = 0.05f;
      pad.wave = Wave::Saw;
      pad.envelope = {0.25f, 0.6f, 0.75f, 0.5f};
      pad.lowpass = 1300;
      pad.detune = 9;
      AddNote(b, pad);
    }
    const float bassBeats[] = {0, 1.5f, 2, 3.5f};
    const float bassLengths[] = {1.2f, 0.4f, 1.2f, 0.4f};
    for (int i = 0; i < 4; ++i) {
      Note bass;
      bass.start = base + bassBeats[i] * s.beat();
      bass.length = static_cast<float>(bassLengths[i] * s.beat());
      bass.frequency = Midi(static_cast<float>(roots[static_cast<size_t>(bar)]));
      bass.gain = 0.24f;
      bass.wave = Wave::Triangle;
      bass.envelope = {0.005f, 0.25f, 0.6f, 0.08f};
      bass.lowpass = 700;
      AddNote(b, bass);
    }
    const int arp[] = {chord[0], chord[1], chord[2], chord[0] + 12, chord[2], chord[1], chord[0] + 12, chord[2]};
    for (int i = 0; i < 8; ++i) {
      FmNote pluck;
      pluck.start = base + i * 0.5 * s.beat();
      pluck.length = 0.06f;
      pluck.frequency = Midi(static_cast<float>(arp[i] + 12));
      pluck.ratio = 2;
      pluck.index = 2.5f;
      pluck.indexEnd = 0.05f;
      pluck.gain = 0.06f;
      pluck.envelope = {0.002f, 0.25f, 0.0f, 0.25f};
      AddFm(b, pluck);
    }
    Drums(b, s, bar, {0, 2}, {1, 3}, 0.5f, 0.5f, 0.14f, 0.045f, 11u + static_cast<uint32_t>(bar));
  }
  Note lead;
  lead.wave = Wave::Triangle;
  lead.gain = 0.17f;
  lead.envelope = {0.01f, 0.3f, 0.6f, 0.15f};
  lead.vibratoHz = 5;
  lead.vibratoDepth = 0.12f;
  lead.lowpass = 3000;
  Melody(b, s,
         {{0, 1, 76},    {1, 0.5f, 72},   {1.5f, 0.5f, 74}, {2, 1.5f, 76},  {3.5f, 0.5f, 72}, {4, 1, 77},
          {5, 0.5f, 76}, {5.5f, 0.5f, 74}, {6, 2, 72},       {8, 1, 79},     {9, 0.5f, 76},   {9.5f, 0.5f, 72},
          {10, 1.5f, 74}, {11.5f, 0.5f, 76}, {12, 1.5f, 74}, {13.5f, 0.5f, 71}, {14, 2, 67},   {16, 1, 76},
          {17, 0.5f, 72}, {17.5f, 0.5f, 74}, {18, 1, 76},    {19, 1, 81},    {20, 1, 84},     {21, 0.5f, 81},
          {21.5f, 0.5f, 77}, {22, 2, 81},   {24, 1, 79},     {25, 0.5f, 77}, {25.5f, 0.5f, 74}, {26, 1, 71},
          {27, 1, 74},   {28, 1.5f, 76},  {29.5f, 0.5f, 80}, {30, 2, 76}},
         lead);
  FinishLoop(b, s, 0.75f, 0.3f, 0.2f);
  return b;
}

Buffer GameTheme() {
  const Song s{128, 8};
  const std::vector<Chord> chords = {{50, 53, 57}, {50, 53, 57}, {46, 50, 53}, {48, 52, 55},
                                     {50, 53, 57}, {50, 53, 57}, {46, 50, 53}, {45, 49, 52}};  // Dm Dm Bb C Dm Dm Bb A
  const std::vector<int> roots = {38, 38, 34, 36, 38, 38, 34, 33};
  Buffer b(s.length() + 3);
  for (int bar = 0; bar < s.bars; ++bar) {
    const double base = bar * s.bar();
    const Chord& chord = chords[static_cast<size_t>(bar)];
    for (int i = 0; i < 8; ++i) {
      Note bass;
      bass.start = base + i * 0.5 * s.beat();
      bass.length = static_cast<float>(0.4 * s.beat());
      bass.frequency = Midi(static_cast<float>(roots[static_cast<size_t>(bar)] + (i % 4 == 3 ? 12 : 0)));
      bass.gain = 0.2f;
      bass.wave = Wave::Saw;
      bass.envelope = {0.003f, 0.12f, 0.5f, 0.03f};
      bass.lowpass = 520;
      AddNote(b, bass);
    }
    for (int i = 0; i < 4; ++i)
      for (int n : chord) {
        Note stab;
        stab.start = base + (i + 0.5) * s.beat();
        stab.length = static_cast<float>(0.15 * s.beat());
        stab.frequency = Midi(static_cast<float>(n + 12));
        stab.gain = 0.04f;
        stab.wave = Wave::Square;
        stab.envelope = {0.002f, 0.08f, 0.3f, 0.06f};
        stab.lowpass = 2000;
        AddNote(b, stab);
      }
    if (bar < 4)
      for (int i = 0; i < 4; ++i) {
        FmNote pluck;
        pluck.start = base + i * s.beat();
        pluck.length = 0.05f;
        pluck.frequency = Midi(static_cast<float>(chord[static_cast<size_t>(i % 3)] + 24));
        pluck.ratio = 3;
        pluck.index = 3;
        pluck.indexEnd = 0.05f;
        pluck.gain = 0.05f;
        pluck.envelope = {0.002f, 0.3f, 0.0f, 0.3f};
        AddFm(b, pluck);
      }
    Drums(b, s, bar, {0, 1, 2, 3}, {1, 3}, 0.25f, 0.55f, 0.3f, 0.05f, 101u + static_cast<uint32_t>(bar));
  }
  Note lead;
  lead.wave = Wave::Square;
  lead.gain = 0.08f;
  lead.envelope = {0.005f, 0.2f, 0.6f, 0.1f};
  lead.vibratoHz = 6;
  lead.vibratoDepth = 0.1f;
  lead.lowpass = 2500;
  Melody(b, s,
         {{16, 0.5f, 74}, {16.5f, 0.5f, 77}, {17, 0.5f, 81}, {17.5f, 0.5f, 77}, {18, 1, 74},   {19, 0.5f, 72},
          {19.5f, 0.5f, 74}, {20, 0.5f, 77}, {20.5f, 0.5f, 81}, {21, 1, 84},    {22, 1, 81},   {23, 1, 77},
          {24, 0.5f, 82}, {24.5f, 0.5f, 81}, {25, 0.5f, 77}, {25.5f, 0.5f, 74}, {26, 1.5f, 77}, {27.5f, 0.5f, 74},
          {28, 1, 76},    {29, 1, 73},       {30, 2, 69}},
         lead);
  FinishLoop(b, s, 0.75f, 0.25f, 0.15f);
  return b;
}

Buffer LoadTheme() {
  const Song s{84, 8};
  const std::vector<Chord> chords = {{48, 52, 55, 59}, {45, 48, 52, 55}, {41, 45, 48, 52}, {43, 47, 50, 53},
                                     {48, 52, 55, 59}, {45, 48, 52, 55}, {50, 53, 57, 60}, {43, 47, 50, 55}};
  const std::vector<int> roots = {36, 33, 41, 43, 36, 33, 38, 43};  // C Am F G C Am Dm G
  Buffer b(s.length() + 3);
  for (int bar = 0; bar < s.bars; ++bar) {
    const double base = bar * s.bar();
    for (float at : {0.0f, 2.5f})
      for (int n : chords[static_cast<size_t>(bar)]) {
        FmNote piano;
        piano.start = base + at * s.beat();
        piano.length = static_cast<float>((at == 0 ? 1.4 : 1.0) * s.beat());
        piano.frequency = Midi(static_cast<float>(n + 12));
        piano.ratio = 1;
        piano.index = 1.8f;
        piano.indexEnd = 0.15f;
        piano.gain = 0.055f;
        piano.envelope = {0.005f, 0.8f, 0.3f, 0.4f};
        AddFm(b, piano);
      }
    for (float at : {0.0f, 2.5f}) {
      Note bass;
      bass.start = base + at * s.beat();
      bass.length = static_cast<float>((at == 0 ? 1.5 : 1.0) * s.beat());
      bass.frequency = Midi(static_cast<float>(roots[static_cast<size_t>(bar)]));
      bass.gain = 0.28f;
      bass.envelope = {0.01f, 0.3f, 0.7f, 0.1f};
      AddNote(b, bass);
    }
    Drums(b, s, bar, {0, 2.5f}, {1, 3}, 0.5f, 0.35f, 0.09f, 0.035f, 211u + static_cast<uint32_t>(bar));
  }
  FmNote bell;
  bell.ratio = 3.5f;
  bell.index = 2;
  bell.indexEnd = 0.1f;
  bell.gain = 0.09f;
  bell.envelope = {0.002f, 0.6f, 0.0f, 0.6f};
  Bells(b, s,
        {{0, 1, 76},  {1, 1, 79},       {2, 1.5f, 83}, {3.5f, 0.5f, 81}, {4, 1.5f, 79}, {5.5f, 0.5f, 76},
         {6, 2, 72},  {8, 1, 77},       {9, 1, 81},    {10, 1, 84},      {11, 1, 81},   {12, 1, 79},
         {13, 0.5f, 77}, {13.5f, 0.5f, 74}, {14, 2, 71}, {16, 1, 76},    {17, 1, 79},   {18, 1.5f, 84},
         {19.5f, 0.5f, 83}, {20, 1, 81},  {21, 1, 79},   {22, 2, 76},      {24, 1, 77},   {25, 0.5f, 76},
         {25.5f, 0.5f, 74}, {26, 1, 72},  {27, 1, 74},   {28, 2, 71},      {30, 1, 74},   {31, 1, 79}},
        bell);
  FinishLoop(b, s, 0.5f, 0.35f, 0.25f);
  return b;
}

// ---------------------------------------------------------------- effects

/// Levels a one-shot and softens its end (every envelope already starts from silence).
Buffer Finish(Buffer b, float peak = 0.9f) {
  synth::Normalize(b, peak);
  synth::FadeOut(b, 0.005f);
  return b;
}

Buffer Click() {
  Buffer b(0.08);
  AddFm(b, {0, 0.01f, 1800, 1.5f, 3, 0.1f, 0.5f, {0.001f, 0.03f, 0.0f, 0.03f}});
  AddNoise(b, {0, 0.003f, 0.3f, 5000, 0, 0.3f, {0.0005f, 0.01f, 0.0f, 0.01f}, 7});
  return Finish(std::move(b), 0.7f);
}

Buffer Tick() {
  Buffer b(0.06);
  AddFm(b, {0, 0.008f, 1250, 2.0f, 2.5f, 0.05f, 0.5f, {0.0005f, 0.02f, 0.0f, 0.025f}});
  AddNote(b, {.length = 0.004f, .frequency = 2500, .gain = 0.15f, .wave = Wave::Triangle,
              .envelope = {0.0005f, 0.01f, 0.0f, 0.01f}});
  return Finish(std::move(b), 0.6f);
}

Buffer Shot() {
  Buffer b(1.1);
  AddNoise(b, {0, 0.004f, 0.9f, 6000, 0, 0.2f, {0.0005f, 0.02f, 0.0f, 0.02f}, 3});         // crack
  AddNoise(b, {0, 0.05f, 0.8f, 1800, 250, 0.15f, {0.001f, 0.25f, 0.0f, 0.35f}, 5});        // blast
  AddNote(b, {.length = 0.05f, .frequency = 120, .gain = 0.8f, .envelope = {0.001f, 0.18f, 0.0f, 0.2f},
              .glideTo = 45});  // thump
  synth::Echo(b, 0.11f, 0.35f, 0.3f);  // the slap back from the range's far end
  return Finish(std::move(b), 0.95f);
}

Buffer BulletFly() {
  Buffer b(1.6);
  AddNoise(b, {0, 1.1f, 0.6f, 500, 2600, 0.6f, {0.35f, 0.5f, 0.8f, 0.4f}, 17});
  AddNote(b, {.length = 1.1f, .frequency = 180, .gain = 0.06f, .envelope = {0.3f, 0.5f, 0.8f, 0.4f},
              .glideTo = 260});  // hum
  return Finish(std::move(b), 0.7f);
}

Buffer Hit() {
  Buffer b(1.3);
  AddFm(b, {0, 0.02f, 880, 1.41f, 4, 0.05f, 0.5f, {0.001f, 0.6f, 0.0f, 0.9f}});
  AddFm(b, {0, 0.02f, 2350, 1.0f, 1, 0.2f, 0.15f, {0.001f, 0.3f, 0.0f, 0.4f}});
  synth::AddKick(b, 0, 0.5f);
  AddNoise(b, {0, 0.01f, 0.4f, 3000, 0, 0.3f, {0.0005f, 0.04f, 0.0f, 0.05f}, 23});
  return Finish(std::move(b));
}

Buffer Bullseye() {
  Buffer b(1.6);
  Buffer hit = Hit();
  for (size_t i = 0; i < hit.size(); ++i) b.Add(i, 0.7f * hit.samples()[i]);
  const int notes[] = {88, 92, 95, 100};  // E6 G#6 B6 E7
  for (int i = 0; i < 4; ++i)
    AddFm(b, {0.08 + 0.07 * i, 0.05f, Midi(static_cast<float>(notes[i])), 3.5f, 1.5f, 0.1f, 0.2f,
              {0.001f, 0.4f, 0.0f, 0.5f}});
  return Finish(std::move(b));
}

Buffer Miss() {
  Buffer b(0.7);
  AddNoise(b, {0, 0.08f, 0.7f, 420, 140, 0.2f, {0.002f, 0.3f, 0.0f, 0.3f}, 29});
  AddNote(b, {.length = 0.1f, .frequency = 300, .gain = 0.45f, .envelope = {0.002f, 0.2f, 0.0f, 0.2f},
              .glideTo = 90});  // thud
  return Finish(std::move(b), 0.8f);
}

Buffer Reload() {
  Buffer b(0.55);
  for (double at : {0.0, 0.24}) {
    AddNoise(b, {at, 0.004f, 0.7f, 2600, 0, 0.4f, {0.0005f, 0.03f, 0.0f, 0.03f}, 31 + static_cast<uint32_t>(at * 100)});
    AddFm(b, {at, 0.005f, 1500, 2.7f, 3, 0.05f, 0.35f, {0.0005f, 0.04f, 0.0f, 0.05f}});
  }
  AddNoise(b, {0.03, 0.18f, 0.25f, 1200, 2200, 0.5f, {0.02f, 0.1f, 0.6f, 0.04f}, 37});  // the bolt sliding
  return Finish(std::move(b), 0.8f);
}

Buffer Zoom() {
  Buffer b(0.25);
  AddNote(b, {.length = 0.12f, .frequency = 500, .gain = 0.4f, .envelope = {0.01f, 0.1f, 0.5f, 0.08f},
              .glideTo = 900});  // rise
  AddNoise(b, {0, 0.12f, 0.2f, 1500, 3000, 0.5f, {0.02f, 0.1f, 0.4f, 0.08f}, 41});
  return Finish(std::move(b), 0.5f);
}

Buffer ReelSpin() {
  // 24 ticks over 1.5 s: a whole number of ticks, so the clip loops without a stumble.
  const double length = 1.5;
  Buffer b(length + 0.1);
  for (int i = 0; i < 24; ++i)
    AddFm(b, {i * length / 24, 0.004f, 1600 + 40.0f * static_cast<float>(i % 3), 2.0f, 2, 0.1f, 0.35f,
              {0.0005f, 0.02f, 0.0f, 0.02f}});
  AddNoise(b, {0, static_cast<float>(length), 0.08f, 300, 0, 0.6f, {0.0f, 0.1f, 1.0f, 0.0f}, 43});
  synth::FoldTail(b, length);
  synth::Normalize(b, 0.7f);
  return b;
}

Buffer ReelStop() {
  Buffer b(0.4);
  AddNote(b, {.length = 0.03f, .frequency = 220, .gain = 0.6f, .envelope = {0.001f, 0.12f, 0.0f, 0.12f},
              .glideTo = 80});  // clunk
  AddNoise(b, {0, 0.01f, 0.5f, 900, 0, 0.3f, {0.0005f, 0.06f, 0.0f, 0.06f}, 47});
  AddFm(b, {0.01, 0.005f, 1400, 2.0f, 2, 0.1f, 0.3f, {0.0005f, 0.03f, 0.0f, 0.03f}});
  return Finish(std::move(b), 0.8f);
}

Buffer BoostWin() {
  Buffer b(1.2);
  const int notes[] = {72, 76, 79, 84};
  for (int i = 0; i < 4; ++i) {
    Note n;
    n.start = 0.08 * i;
    n.length = i == 3 ? 0.35f : 0.07f;
    n.frequency = Midi(static_cast<float>(notes[i]));
    n.gain = 0.3f;
    n.wave = Wave::Square;
    n.envelope = {0.003f, 0.1f, 0.6f, 0.2f};
    n.lowpass = 3000;
    AddNote(b, n);
    AddFm(b, {0.08 * i, 0.05f, Midi(static_cast<float>(notes[i] + 24)), 3.5f, 1.2f, 0.1f, 0.1f,
              {0.001f, 0.3f, 0.0f, 0.3f}});
  }
  return Finish(std::move(b), 0.8f);
}

Buffer Warning() {
  Buffer b(0.5);
  for (double at : {0.0, 0.2}) {
    Note beep;
    beep.start = at;
    beep.length = 0.12f;
    beep.frequency = 880;
    beep.gain = 0.4f;
    beep.wave = Wave::Square;
    beep.envelope = {0.003f, 0.05f, 0.8f, 0.03f};
    beep.lowpass = 3000;
    AddNote(b, beep);
  }
  return Finish(std::move(b), 0.7f);
}

Buffer TimeUp() {
  Buffer b(1.4);
  const int notes[] = {67, 63, 60};  // G Eb C, falling
  for (int i = 0; i < 3; ++i) {
    Note n;
    n.start = 0.2 * i;
    n.length = i == 2 ? 0.5f : 0.17f;
    n.frequency = Midi(static_cast<float>(notes[i]));
    n.glideTo = i == 2 ? Midi(55) : 0;
    n.gain = 0.3f;
    n.wave = Wave::Saw;
    n.detune = 10;
    n.envelope = {0.005f, 0.2f, 0.6f, 0.3f};
    n.lowpass = 1800;
    AddNote(b, n);
  }
  return Finish(std::move(b), 0.8f);
}

Buffer LevelComplete() {
  Buffer b(2.0);
  const int notes[] = {72, 76, 79};
  for (int i = 0; i < 3; ++i) {
    Note n;
    n.start = 0.12 * i;
    n.length = 0.1f;
    n.frequency = Midi(static_cast<float>(notes[i]));
    n.gain = 0.3f;
    n.wave = Wave::Square;
    n.envelope = {0.003f, 0.1f, 0.6f, 0.1f};
    n.lowpass = 3500;
    AddNote(b, n);
  }
  for (int n : {60, 64, 67, 72, 84}) {
    Note chord;
    chord.start = 0.36;
    chord.length = 0.8f;
    chord.frequency = Midi(static_cast<float>(n));
    chord.gain = 0.12f;
    chord.wave = Wave::Saw;
    chord.detune = 8;
    chord.envelope = {0.01f, 0.4f, 0.6f, 0.6f};
    chord.lowpass = 2500;
    AddNote(b, chord);
  }
  AddFm(b, {0.36, 0.2f, Midi(96), 3.5f, 1.5f, 0.1f, 0.15f, {0.001f, 0.6f, 0.0f, 0.6f}});
  return Finish(std::move(b), 0.85f);
}

Buffer Collect() {
  Buffer b(1.0);
  AddFm(b, {0, 0.06f, Midi(83), 3.5f, 1.5f, 0.1f, 0.4f, {0.001f, 0.4f, 0.0f, 0.4f}});
  AddFm(b, {0.1, 0.1f, Midi(88), 3.5f, 1.5f, 0.1f, 0.4f, {0.001f, 0.5f, 0.0f, 0.5f}});
  return Finish(std::move(b), 0.8f);
}

Buffer Swoosh() {
  Buffer b(0.4);
  AddNoise(b, {0, 0.22f, 0.6f, 700, 3200, 0.55f, {0.05f, 0.15f, 0.5f, 0.1f}, 53});
  return Finish(std::move(b), 0.5f);
}

Buffer Wind() {
  Buffer b(5.0);
  AddNoise(b, {0, 2.2f, 0.6f, 260, 620, 0.75f, {1.2f, 1.0f, 0.8f, 0.6f}, 59});
  AddNoise(b, {2.0, 2.0f, 0.5f, 620, 240, 0.75f, {0.6f, 1.0f, 0.8f, 0.9f}, 61});
  return Finish(std::move(b), 0.6f);
}

Buffer Birds() {
  Buffer b(2.2);
  const double starts[] = {0.0, 0.12, 0.24, 0.9, 1.0, 1.55};
  for (int i = 0; i < 6; ++i) {
    Note chirp;
    chirp.start = starts[i];
    chirp.length = 0.06f;
    chirp.frequency = 2900 + 150.0f * static_cast<float>(i % 3);
    chirp.glideTo = chirp.frequency * 1.4f;
    chirp.gain = 0.25f;
    chirp.vibratoHz = 30;
    chirp.vibratoDepth = 0.5f;
    chirp.envelope = {0.005f, 0.04f, 0.5f, 0.03f};
    AddNote(b, chirp);
  }
  synth::Echo(b, 0.18f, 0.3f, 0.25f);
  return Finish(std::move(b), 0.45f);
}

const std::vector<std::pair<std::string, std::function<Buffer()>>>& Recipes() {
  static const std::vector<std::pair<std::string, std::function<Buffer()>>> recipes = {
      {"Music/LoadTheme", LoadTheme},
      {"Music/MenuTheme", MenuTheme},
      {"Music/GameTheme", GameTheme},
      {"Sound/Click", Click},
      {"Sound/Tick", Tick},
      {"Sound/Shot", Shot},
      {"Sound/BulletFly", BulletFly},
      {"Sound/Hit", Hit},
      {"Sound/Bullseye", Bullseye},
      {"Sound/Miss", Miss},
      {"Sound/Reload", Reload},
      {"Sound/Zoom", Zoom},
      {"Sound/ReelSpin", ReelSpin},
      {"Sound/ReelStop", ReelStop},
      {"Sound/BoostWin", BoostWin},
      {"Sound/Warning", Warning},
      {"Sound/TimeUp", TimeUp},
      {"Sound/LevelComplete", LevelComplete},
      {"Sound/Collect", Collect},
      {"Sound/Swoosh", Swoosh},
      {"Sound/Wind", Wind},
      {"Sound/Birds", Birds},
  };
  return recipes;
}

}  // namespace

const std::vector<std::string>& SoundPaths() {
  static const std::vector<std::string> paths = [] {
    std::vector<std::string> out;
    for (const auto& [path, recipe] : Recipes()) out.push_back(path);
    return out;
  }();
  return paths;
}

std::shared_ptr<engine::AudioClip> SynthesiseClip(const std::string& path) {
  // Clips are immutable, so one synthesis serves every world of the process.
  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<engine::AudioClip>> cache;
  std::lock_guard lock(mutex);
  if (auto it = cache.find(path); it != cache.end()) return it->second;
  for (const auto& [recipePath, recipe] : Recipes()) {
    if (recipePath != path) continue;
    const std::string name = path.substr(path.find('/') + 1);
    auto clip = synth::ToClip(name, recipe());
    cache.emplace(path, clip);
    return clip;
  }
  return nullptr;
}

void RegisterSounds(engine::World& world) {
  for (const std::string& path : SoundPaths())
    world.resources().AddLoader<engine::AudioClip>(path, [path] { return SynthesiseClip(path); });
}

void WarmSounds() {
  // Make the cache and the list before the joiner below, so they are destroyed after the worker
  // has finished.
  SynthesiseClip("");
  SoundPaths();
  struct Worker {
    std::thread thread;
    ~Worker() {
      if (thread.joinable()) thread.join();
    }
  };
  static Worker worker;
  if (worker.thread.joinable()) return;  // already warming or warm
  worker.thread = std::thread([] {
    for (const std::string& path : SoundPaths()) SynthesiseClip(path);
  });
}

}  // namespace content
