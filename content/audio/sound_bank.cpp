/*
 * Synthesises the game's sounds and music, levels them by kind and keeps them in memory and in an
 * optional cache on disk. A table pairs clip paths with recipe functions that draw notes and noise
 * into a buffer; a dry run of a recipe yields a key, so changed parameters lead to a different
 * cache file. Produce is where all requests meet: under the clip's own lock it returns the clip in
 * memory, else reads its file, else renders and writes it. Warming walks the table ahead of
 * demand, on a thread or in slices of the frame loop, and a stop is final for that bank.
 */
#include "audio/sound_bank.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "audio/loudness.h"
#include "audio/synth.h"
#include "engine/log.h"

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
  // Times come out in seconds and a bar is fixed at four beats. At 96 bpm a beat is 0.625 s, a bar
  // 2.5 s and eight bars 20 s.
  float bpm = 100;
  int bars = 8;
  double beat() const { return 60.0 / bpm; }
  double bar() const { return 4 * beat(); }
  double length() const { return bars * bar(); }
};

/// A melody note in beats from the start of the song.
struct Step {
  // Counted across the whole song, not within a bar: beat 16 is the start of the fifth bar.
  float beat;
  float beats;
  int midi;
};

using Chord = std::vector<int>;

// Kicks and snares are given in beats within the bar, 0 up to 4, while hats fill the bar at a
// fixed spacing. Callers pass a different seed per bar so the noise does not repeat from bar to
// bar.
void Drums(Buffer& b, const Song& s, int bar, const std::vector<float>& kicks, const std::vector<float>& snares,
           float hatEvery, float kickGain, float snareGain, float hatGain, uint32_t seed) {
  const double base = bar * s.bar();
  for (float k : kicks) synth::AddKick(b, base + k * s.beat(), kickGain);
  // The beat goes into the seed, so the snares of one bar differ: on beats 1 and 3 they get seed +
  // 7 and seed + 21.
  for (float n : snares) synth::AddSnare(b, base + n * s.beat(), snareGain, seed + static_cast<uint32_t>(n * 7));
  int i = 0;
  // The small tolerance keeps accumulated float error from adding a hat on the next bar's
  // downbeat. A spacing of 0.5 gives 8 hats, 0.25 gives 16.
  for (float h = 0; h < 4.0f - 1e-4f; h += hatEvery, ++i) {
    const bool open = h + hatEvery >= 4.0f - 1e-4f;  // an open hat leads into the next bar
    const float accent = i % 2 == 0 ? 1.0f : 0.7f;
    // Multiplying by 31 keeps the hat seeds of neighbouring bars apart as long as a bar has no
    // more than 31 hats.
    synth::AddHat(b, base + h * s.beat(), hatGain * accent, open, seed * 31 + static_cast<uint32_t>(i));
  }
}

/// A bass note voiced for small speakers: a filtered saw whose harmonics carry the pitch where a
/// phone can play it, doubled an octave up, rather than a bare fundamental under 100 Hz.
void AddBass(Buffer& b, Note n) {
  // The note was passed by value, so it serves as scratch for both layers and the caller's copy
  // keeps its own wave and gain.
  n.wave = Wave::Saw;
  n.lowpass = std::max(n.lowpass, 1400.0f);
  // Kept aside because n.gain is overwritten for the first layer; the octave layer takes 0.3 of
  // the requested gain, not 0.3 of the 0.55 already applied.
  const float gain = n.gain;
  n.gain = gain * 0.55f;
  AddNote(b, n);
  n.frequency *= 2;
  n.wave = Wave::Square;
  n.lowpass = 2400;
  n.detune = 7;
  n.gain = gain * 0.3f;
  AddNote(b, n);
}

// The voice supplies timbre, gain and envelope; its start, length and frequency are replaced for
// each step.
void Melody(Buffer& b, const Song& s, const std::vector<Step>& steps, const Note& voice) {
  for (const Step& step : steps) {
    Note n = voice;
    n.start = step.beat * s.beat();
    // Holding a note for 90 % of its step leaves a gap before the next, so repeated pitches are
    // heard as separate notes. One beat at 96 bpm holds for 0.5625 s of its 0.625 s.
    n.length = static_cast<float>(step.beats * s.beat() * 0.9);
    n.frequency = Midi(static_cast<float>(step.midi));
    AddNote(b, n);
  }
}

void Bells(Buffer& b, const Song& s, const std::vector<Step>& steps, const FmNote& voice) {
  for (const Step& step : steps) {
    FmNote n = voice;
    n.start = step.beat * s.beat();
    // Shorter than in Melody, since a bell rings on in its envelope's tail after the hold.
    n.length = static_cast<float>(step.beats * s.beat() * 0.6);
    n.frequency = Midi(static_cast<float>(step.midi));
    AddFm(b, n);
  }
}

/// Mixes the loop's tails back onto its start (the bank levels it).
void FinishLoop(Buffer& b, const Song& s, float echoBeats, float feedback, float mix) {
  // The order matters: the echo has to be in the buffer before the fold, or its repeats beyond the
  // loop's end would be missing from the loop's start. The buffer must therefore be longer than
  // the song, which is why the themes allocate three extra seconds.
  synth::HighPass(b, 55);  // sub rumble no speaker plays, and that only eats headroom
  synth::Echo(b, static_cast<float>(echoBeats * s.beat()), feedback, mix);
  synth::FoldTail(b, s.length());
}

// ---------------------------------------------------------------- music

Buffer MenuTheme() {
  // Eight bars at 96 bpm make a 20 s loop. The chord and root tables are indexed by bar without a
  // check, so they need at least as many entries as there are bars.
  const Song s{96, 8};
  const std::vector<Chord> chords = {{57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {55, 59, 62},
                                     {57, 60, 64}, {53, 57, 60}, {55, 59, 62}, {52, 56, 59}};  // Am F C G Am F G E
  const std::vector<int> roots = {45, 41, 48, 43, 45, 41, 43, 40};
  // 23 s in all: the loop plus room for releases and echoes that FinishLoop folds back.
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
    // Beats within the bar, paired by index with the lengths below: long notes on beats 0 and 2,
    // short pick-ups half a beat before the next long one.
    const float bassBeats[] = {0, 1.5f, 2, 3.5f};
    const float bassLengths[] = {1.2f, 0.4f, 1.2f, 0.4f};
    for (int i = 0; i < 4; ++i) {
      Note bass;
      bass.start = base + bassBeats[i] * s.beat();
      bass.length = static_cast<float>(bassLengths[i] * s.beat());
      bass.frequency = Midi(static_cast<float>(roots[static_cast<size_t>(bar)]));
      bass.gain = 0.24f;
      bass.envelope = {0.005f, 0.25f, 0.6f, 0.08f};
      AddBass(b, bass);
    }
    // Eight half-beat steps up and down the triad, so a chord needs three notes here. For 57, 60,
    // 64 the row is 57, 60, 64, 69, 64, 60, 69, 64, and it sounds an octave higher because 12 is
    // added below.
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
  // The last step starts at beat 30 and lasts 2, ending on beat 32, which is exactly eight bars. A
  // change of length has to keep the steps, the bar count and the tables in agreement.
  Melody(b, s, {{0, 1, 76},        {1, 0.5f, 72},    {1.5f, 0.5f, 74},  {2, 1.5f, 76},     {3.5f, 0.5f, 72},
                {4, 1, 77},        {5, 0.5f, 76},    {5.5f, 0.5f, 74},  {6, 2, 72},        {8, 1, 79},
                {9, 0.5f, 76},     {9.5f, 0.5f, 72}, {10, 1.5f, 74},    {11.5f, 0.5f, 76}, {12, 1.5f, 74},
                {13.5f, 0.5f, 71}, {14, 2, 67},      {16, 1, 76},       {17, 0.5f, 72},    {17.5f, 0.5f, 74},
                {18, 1, 76},       {19, 1, 81},      {20, 1, 84},       {21, 0.5f, 81},    {21.5f, 0.5f, 77},
                {22, 2, 81},       {24, 1, 79},      {25, 0.5f, 77},    {25.5f, 0.5f, 74}, {26, 1, 71},
                {27, 1, 74},       {28, 1.5f, 76},   {29.5f, 0.5f, 80}, {30, 2, 76}},
         lead);
  FinishLoop(b, s, 0.75f, 0.3f, 0.2f);
  return b;
}

// Eight bars at 128 bpm give a 15 s loop. The first half carries plucked chord notes and the
// second half the lead, over the same bass, stabs and drums.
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
      // The fourth and eighth notes of the bar jump an octave: a root of 38 plays 38, 38, 38, 50,
      // twice.
      bass.frequency = Midi(static_cast<float>(roots[static_cast<size_t>(bar)] + (i % 4 == 3 ? 12 : 0)));
      bass.gain = 0.2f;
      bass.envelope = {0.003f, 0.12f, 0.5f, 0.03f};
      AddBass(b, bass);
    }
    for (int i = 0; i < 4; ++i)
      for (int n : chord) {
        Note stab;
        // The added half beat puts the stabs between the kicks, which fall on all four beats of
        // the bar.
        stab.start = base + (i + 0.5) * s.beat();
        stab.length = static_cast<float>(0.15 * s.beat());
        stab.frequency = Midi(static_cast<float>(n + 12));
        stab.gain = 0.04f;
        stab.wave = Wave::Square;
        stab.envelope = {0.002f, 0.08f, 0.3f, 0.06f};
        stab.lowpass = 2000;
        AddNote(b, stab);
      }
    // The plucks stop after bar 3 because the lead below enters at beat 16, the first beat of bar
    // 4 counting from zero.
    if (bar < 4)
      for (int i = 0; i < 4; ++i) {
        FmNote pluck;
        pluck.start = base + i * s.beat();
        pluck.length = 0.05f;
        // Only the first three chord notes are used, so the fourth pluck returns to the first one,
        // two octaves above the written pitch.
        pluck.frequency = Midi(static_cast<float>(chord[static_cast<size_t>(i % 3)] + 24));
        pluck.ratio = 3;
        pluck.index = 3;
        pluck.indexEnd = 0.05f;
        pluck.gain = 0.05f;
        pluck.envelope = {0.002f, 0.3f, 0.0f, 0.3f};
        AddFm(b, pluck);
      }
    Drums(b, s, bar, {0, 1, 2, 3}, {1, 3}, 0.25f, 0.4f, 0.22f, 0.05f, 101u + static_cast<uint32_t>(bar));
  }
  Note lead;
  lead.wave = Wave::Square;
  lead.gain = 0.08f;
  lead.envelope = {0.005f, 0.2f, 0.6f, 0.1f};
  lead.vibratoHz = 6;
  lead.vibratoDepth = 0.1f;
  lead.lowpass = 2500;
  Melody(b, s,
         {{16, 0.5f, 74},    {16.5f, 0.5f, 77}, {17, 0.5f, 81},    {17.5f, 0.5f, 77}, {18, 1, 74},    {19, 0.5f, 72},
          {19.5f, 0.5f, 74}, {20, 0.5f, 77},    {20.5f, 0.5f, 81}, {21, 1, 84},       {22, 1, 81},    {23, 1, 77},
          {24, 0.5f, 82},    {24.5f, 0.5f, 81}, {25, 0.5f, 77},    {25.5f, 0.5f, 74}, {26, 1.5f, 77}, {27.5f, 0.5f, 74},
          {28, 1, 76},       {29, 1, 73},       {30, 2, 69}},
         lead);
  FinishLoop(b, s, 0.75f, 0.25f, 0.15f);
  return b;
}

// Eight bars at 84 bpm make a loop of about 22.86 s. The chords have four notes, and the piano and
// bass strike together on beats 0 and 2.5 of the bar.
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
        // Comparing a float with 0 is exact here because the value comes straight from the literal
        // list. The strike on beat 0 is held longer than the one on 2.5, which has less of the bar
        // left.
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
      bass.gain = 0.22f;
      bass.envelope = {0.01f, 0.3f, 0.7f, 0.1f};
      AddBass(b, bass);
    }
    Drums(b, s, bar, {0, 2.5f}, {1, 3}, 0.5f, 0.35f, 0.09f, 0.035f, 211u + static_cast<uint32_t>(bar));
  }
  FmNote bell;
  bell.ratio = 3.5f;
  bell.index = 2;
  bell.indexEnd = 0.1f;
  bell.gain = 0.09f;
  bell.envelope = {0.002f, 0.6f, 0.0f, 0.6f};
  // The melody runs to beat 32, and its last bell starts on beat 31, so that bell's ring goes past
  // the loop point and relies on FinishLoop to carry it over to the start.
  Bells(b, s, {{0, 1, 76},        {1, 1, 79},        {2, 1.5f, 83}, {3.5f, 0.5f, 81}, {4, 1.5f, 79}, {5.5f, 0.5f, 76},
               {6, 2, 72},        {8, 1, 77},        {9, 1, 81},    {10, 1, 84},      {11, 1, 81},   {12, 1, 79},
               {13, 0.5f, 77},    {13.5f, 0.5f, 74}, {14, 2, 71},   {16, 1, 76},      {17, 1, 79},   {18, 1.5f, 84},
               {19.5f, 0.5f, 83}, {20, 1, 81},       {21, 1, 79},   {22, 2, 76},      {24, 1, 77},   {25, 0.5f, 76},
               {25.5f, 0.5f, 74}, {26, 1, 72},       {27, 1, 74},   {28, 2, 71},      {30, 1, 74},   {31, 1, 79}},
        bell);
  FinishLoop(b, s, 0.5f, 0.35f, 0.25f);
  return b;
}

// ---------------------------------------------------------------- effects

/// Softens a one-shot's end (every envelope already starts from silence; the bank levels it).
Buffer Finish(Buffer b) {
  // Runs last in a one-shot, after echoes and saturation, so that the fade acts on what is really
  // at the buffer's end. Looping clips use FoldTail instead, because a fade would be heard as a
  // dip at the seam.
  synth::FadeOut(b, 0.005f);
  return b;
}

// The braced lists here and in the recipes below fill FmNote and NoiseBurst by position.
// Reordering the fields of either struct would change the sounds without an error wherever the
// types still fit.
Buffer Click() {
  Buffer b(0.08);
  AddFm(b, {0, 0.01f, 1800, 1.5f, 3, 0.1f, 0.5f, {0.001f, 0.03f, 0.0f, 0.03f}});
  AddNoise(b, {0, 0.003f, 0.3f, 5000, 0, 0.3f, {0.0005f, 0.01f, 0.0f, 0.01f}, 7});
  return Finish(std::move(b));
}

Buffer Tick() {
  Buffer b(0.06);
  AddFm(b, {0, 0.02f, 1250, 2.0f, 2.5f, 0.05f, 0.5f, {0.0005f, 0.05f, 0.0f, 0.03f}});
  AddNote(b, {.length = 0.004f,
              .frequency = 2500,
              .gain = 0.15f,
              .wave = Wave::Triangle,
              .envelope = {0.0005f, 0.01f, 0.0f, 0.01f}});
  return Finish(std::move(b));
}

Buffer Shot() {
  Buffer b(1.0);
  // The crack: a few milliseconds of bright noise, where a phone speaker is at its best.
  AddNoise(b, {0, 0.002f, 0.7f, 2400, 0, 0.05f, {0.0002f, 0.012f, 0.0f, 0.012f}, 3});
  AddNoise(b, {0, 0.001f, 0.3f, 5200, 0, 0.2f, {0.0002f, 0.006f, 0.0f, 0.006f}, 4});
  // The body: the muzzle blast, falling from the upper mids into a short boom.
  AddNoise(b, {0, 0.08f, 1.0f, 1700, 520, 0.35f, {0.0008f, 0.3f, 0.0f, 0.25f}, 5});
  AddNote(b,
          {.length = 0.02f, .frequency = 190, .gain = 0.16f, .envelope = {0.001f, 0.06f, 0.0f, 0.08f}, .glideTo = 90});
  // The lows are removed before the saturation, which would otherwise spend its drive on them and
  // distort the crack along with the boom.
  synth::HighPass(b, 110);
  synth::Saturate(b, 4.0f);
  // One slap-back off the range's far end: later, duller and quieter than the shot.
  synth::Reflection(b, 0.24f, 0.32f, 2200);
  // The reflection was added after Saturate, so the slap-back is a copy of the finished shot and
  // does not get squeezed together with it.
  return Finish(std::move(b));
}

Buffer BulletFly() {
  Buffer b(1.6);
  AddNoise(b, {0, 1.1f, 0.6f, 500, 2600, 0.6f, {0.35f, 0.5f, 0.8f, 0.4f}, 17});
  AddNote(
      b,
      {.length = 1.1f, .frequency = 180, .gain = 0.06f, .envelope = {0.3f, 0.5f, 0.8f, 0.4f}, .glideTo = 260});  // hum
  return Finish(std::move(b));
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
  // Starts from the plain hit at reduced gain, so a change to Hit is heard here too and alters
  // this clip's cache key as well.
  synth::Mix(b, Hit(), 0.7f);
  const int notes[] = {88, 92, 95, 100};  // E6 G#6 B6 E7
  for (int i = 0; i < 4; ++i)
    AddFm(b, {0.08 + 0.07 * i,
              0.05f,
              Midi(static_cast<float>(notes[i])),
              3.5f,
              1.5f,
              0.1f,
              0.2f,
              {0.001f, 0.4f, 0.0f, 0.5f}});
  return Finish(std::move(b));
}

// One strike per ring value, each a little higher than the ring outside it, so the ear tells a
// 10 from a 7 before the points show.
template <int Ring>
Buffer HitRing() {
  // Ring 7 gives a factor of 1 and so the pitches of Hit; ring 10 gives 2^(6/12), about 1.414,
  // which lifts 880 Hz to about 1245 Hz. The kick and the noise stay at the same pitch for all
  // rings.
  const float up = std::pow(2.0f, static_cast<float>(Ring - 7) * 2.0f / 12.0f);  // a whole tone per ring
  Buffer b(1.3);
  AddFm(b, {0, 0.02f, 880 * up, 1.41f, 4, 0.05f, 0.5f, {0.001f, 0.6f, 0.0f, 0.9f}});
  AddFm(b, {0, 0.02f, 2350 * up, 1.0f, 1, 0.2f, 0.15f, {0.001f, 0.3f, 0.0f, 0.4f}});
  synth::AddKick(b, 0, 0.5f);
  // The seed may stay an int here because Ring is a compile-time constant; seeds computed at run
  // time, as in Reload, need the cast to avoid a narrowing error in the braces.
  AddNoise(b, {0, 0.01f, 0.4f, 3000, 0, 0.3f, {0.0005f, 0.04f, 0.0f, 0.05f}, 23 + Ring});
  return Finish(std::move(b));
}

// A slow breath in and out while the sight is at the eye.
Buffer Breathe() {
  Buffer b(3.2);
  AddNoise(b, {0.05, 1.2f, 0.5f, 900, 1400, 0.3f, {0.6f, 0.4f, 0.7f, 0.3f}, 67});  // in
  AddNoise(b, {1.7, 1.1f, 0.45f, 1200, 600, 0.3f, {0.2f, 0.5f, 0.6f, 0.5f}, 71});  // out
  return Finish(std::move(b));
}

Buffer Miss() {
  Buffer b(0.7);
  AddNoise(b, {0, 0.1f, 1.0f, 600, 220, 0.2f, {0.002f, 0.45f, 0.0f, 0.35f}, 29});
  AddNote(b, {.length = 0.1f,
              .frequency = 300,
              .gain = 0.45f,
              .envelope = {0.002f, 0.2f, 0.0f, 0.2f},
              .glideTo = 90});  // thud
  synth::Saturate(b, 2.5f);
  return Finish(std::move(b));
}

Buffer Reload() {
  Buffer b(0.55);
  for (double at : {0.0, 0.24}) {
    // The position goes into the seed, so the second click is not an exact copy of the first one's
    // noise.
    AddNoise(b, {at, 0.004f, 0.7f, 2600, 0, 0.4f, {0.0005f, 0.03f, 0.0f, 0.03f}, 31 + static_cast<uint32_t>(at * 100)});
    AddFm(b, {at, 0.005f, 1500, 2.7f, 3, 0.05f, 0.35f, {0.0005f, 0.04f, 0.0f, 0.05f}});
  }
  AddNoise(b, {0.03, 0.18f, 0.6f, 1200, 2200, 0.5f, {0.02f, 0.1f, 0.7f, 0.04f}, 37});  // the bolt sliding
  return Finish(std::move(b));
}

Buffer Zoom() {
  Buffer b(0.25);
  AddNote(b, {.length = 0.12f,
              .frequency = 500,
              .gain = 0.4f,
              .envelope = {0.01f, 0.1f, 0.5f, 0.08f},
              .glideTo = 900});  // rise
  AddNoise(b, {0, 0.12f, 0.2f, 1500, 3000, 0.5f, {0.02f, 0.1f, 0.4f, 0.08f}, 41});
  return Finish(std::move(b));
}

Buffer ReelSpin() {
  // The machine plays it twice, 1.85 s apart: 1.8 s of ratchet over a whirr, a whole number of
  // ticks so it also loops without a stumble.
  const double length = 1.8;
  // Thirty ticks over 1.8 s are 0.06 s apart. The pitch pattern repeats every 3 ticks and the
  // knock every 2, and 30 is a multiple of both, so the patterns also carry on unbroken across the
  // seam. Another count should stay a multiple of 6.
  constexpr int kTicks = 30;
  Buffer b(length + 0.1);
  for (int i = 0; i < kTicks; ++i) {
    const double at = i * length / kTicks;
    // A pawl over the teeth: a bright click, and every other tooth a duller knock under it.
    AddFm(b,
          {at, 0.004f, 1600 + 60.0f * static_cast<float>(i % 3), 2.0f, 2, 0.1f, 0.35f, {0.0005f, 0.02f, 0.0f, 0.02f}});
    if (i % 2 == 0)
      AddNoise(b, {at, 0.008f, 0.25f, 900, 0, 0.5f, {0.0005f, 0.02f, 0.0f, 0.02f}, static_cast<uint32_t>(50 + i)});
  }
  // The drum's whirr: band noise around a low centre, and a soft motor hum.
  AddNoise(b, {0, static_cast<float>(length), 0.10f, 420, 0, 0.75f, {0.0f, 0.1f, 1.0f, 0.0f}, 43});
  AddNote(b, {.start = 0,
              .length = static_cast<float>(length),
              .frequency = 100,
              .gain = 0.12f,
              .wave = Wave::Saw,
              .envelope = {0.0f, 0.1f, 1.0f, 0.0f},
              .vibratoHz = 8.333f,
              .vibratoDepth = 0.15f,
              .lowpass = 500});
  // Used in place of Finish because this clip loops.
  synth::FoldTail(b, length);
  return b;
}

Buffer ReelStop() {
  Buffer b(0.4);
  AddNote(b, {.length = 0.03f,
              .frequency = 320,
              .gain = 0.45f,
              .envelope = {0.001f, 0.2f, 0.0f, 0.15f},
              .glideTo = 130});  // clunk
  AddNoise(b, {0, 0.02f, 0.8f, 1100, 0, 0.3f, {0.0005f, 0.15f, 0.0f, 0.1f}, 47});
  AddFm(b, {0.01, 0.005f, 1400, 2.0f, 2, 0.1f, 0.4f, {0.0005f, 0.03f, 0.0f, 0.03f}});
  synth::Saturate(b, 2.5f);
  return Finish(std::move(b));
}

Buffer BoostWin() {
  Buffer b(1.2);
  const int notes[] = {72, 76, 79, 84};
  for (int i = 0; i < 4; ++i) {
    Note n;
    n.start = 0.08 * i;
    // Only the top note is held; the three before it are shorter than the 0.08 s between starts
    // and run up to it.
    n.length = i == 3 ? 0.35f : 0.07f;
    n.frequency = Midi(static_cast<float>(notes[i]));
    n.gain = 0.3f;
    n.wave = Wave::Square;
    n.envelope = {0.003f, 0.1f, 0.6f, 0.2f};
    n.lowpass = 3000;
    AddNote(b, n);
    // A bell two octaves above the same note, struck with it, adds sparkle to the square wave.
    AddFm(
        b,
        {0.08 * i, 0.05f, Midi(static_cast<float>(notes[i] + 24)), 3.5f, 1.2f, 0.1f, 0.1f, {0.001f, 0.3f, 0.0f, 0.3f}});
  }
  return Finish(std::move(b));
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
  return Finish(std::move(b));
}

Buffer TimeUp() {
  Buffer b(1.4);
  const int notes[] = {67, 63, 60};  // G Eb C, falling
  for (int i = 0; i < 3; ++i) {
    Note n;
    n.start = 0.2 * i;
    n.length = i == 2 ? 0.5f : 0.17f;
    n.frequency = Midi(static_cast<float>(notes[i]));
    // Only the last and longest note slides, from 60 down to 55.
    n.glideTo = i == 2 ? Midi(55) : 0;
    n.gain = 0.3f;
    n.wave = Wave::Saw;
    n.detune = 10;
    n.envelope = {0.005f, 0.2f, 0.6f, 0.3f};
    n.lowpass = 1800;
    AddNote(b, n);
  }
  return Finish(std::move(b));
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
    // Three times the 0.12 s spacing of the run above, so the chord lands where a fourth note
    // would have come. The bell after the loop starts at the same moment.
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
  return Finish(std::move(b));
}

Buffer Collect() {
  Buffer b(1.0);
  AddFm(b, {0, 0.06f, Midi(83), 3.5f, 1.5f, 0.1f, 0.4f, {0.001f, 0.4f, 0.0f, 0.4f}});
  AddFm(b, {0.1, 0.1f, Midi(88), 3.5f, 1.5f, 0.1f, 0.4f, {0.001f, 0.5f, 0.0f, 0.5f}});
  return Finish(std::move(b));
}

Buffer Swoosh() {
  Buffer b(0.4);
  AddNoise(b, {0, 0.22f, 0.6f, 700, 3200, 0.55f, {0.05f, 0.15f, 0.5f, 0.1f}, 53});
  return Finish(std::move(b));
}

Buffer Wind() {
  Buffer b(5.0);
  AddNoise(b, {0, 2.2f, 0.6f, 260, 620, 0.75f, {1.2f, 1.0f, 0.8f, 0.6f}, 59});
  // The second gust starts at 2.0 s, before the first has ended, and starts from the 620 Hz the
  // first one rises to, so the two join into one rise and fall.
  AddNoise(b, {2.0, 2.0f, 0.5f, 620, 240, 0.75f, {0.6f, 1.0f, 0.8f, 0.9f}, 61});
  return Finish(std::move(b));
}

Buffer Birds() {
  Buffer b(2.2);
  // Three chirps, then two, then one, at uneven gaps. Their pitch cycles through 2900, 3050 and
  // 3200 Hz, and each slides up to 1.4 times its start, for example 2900 to 4060 Hz.
  const double starts[] = {0.0, 0.12, 0.24, 0.9, 1.0, 1.55};
  for (int i = 0; i < 6; ++i) {
    Note chirp;
    chirp.start = starts[i];
    chirp.length = 0.04f;
    chirp.frequency = 2900 + 150.0f * static_cast<float>(i % 3);
    chirp.glideTo = chirp.frequency * 1.4f;
    chirp.gain = 0.25f;
    chirp.vibratoHz = 30;
    chirp.vibratoDepth = 0.5f;
    chirp.envelope = {0.005f, 0.04f, 0.5f, 0.03f};
    AddNote(b, chirp);
  }
  // The echo comes before Finish, so its repeats are faded at the buffer's end as well.
  synth::Echo(b, 0.18f, 0.3f, 0.25f);
  return Finish(std::move(b));
}

// ---------------------------------------------------------------- the bank

/// Bump when the synthesis code changes in a way the recipes' parameters do not show (an
/// oscillator, a filter, the levelling), so cached clips of the old code are made again.
constexpr uint32_t kSynthesisVersion = 2;

// The function must draw the same sound on every call: KeyOf runs it to derive the key and Produce
// runs it again to render, so anything random or dependent on state would part the key from the
// samples.
struct Recipe {
  const char* path;
  SoundKind kind;
  bool loop;
  Buffer (*make)();
};

// In the order the warm-up makes them: what the first screen needs first, music last.
const std::vector<Recipe>& Recipes() {
  // Built once on first use and not changed afterwards, so the worker can walk it without a lock
  // and Find can hand out pointers into it. The position in this list is also the warm-up order.
  static const std::vector<Recipe> recipes = {
      {"Sound/Click", SoundKind::Interface, false, Click},
      {"Sound/Tick", SoundKind::Interface, false, Tick},
      {"Sound/Swoosh", SoundKind::Interface, false, Swoosh},
      {"Sound/Shot", SoundKind::Effect, false, Shot},
      {"Sound/Reload", SoundKind::Effect, false, Reload},
      {"Sound/Zoom", SoundKind::Effect, false, Zoom},
      {"Sound/BulletFly", SoundKind::Effect, false, BulletFly},
      {"Sound/Hit", SoundKind::Effect, false, Hit},
      {"Sound/Miss", SoundKind::Effect, false, Miss},
      {"Sound/Hit7", SoundKind::Effect, false, HitRing<7>},
      {"Sound/Hit8", SoundKind::Effect, false, HitRing<8>},
      {"Sound/Hit9", SoundKind::Effect, false, HitRing<9>},
      {"Sound/Hit10", SoundKind::Effect, false, HitRing<10>},
      {"Sound/Breathe", SoundKind::Ambience, false, Breathe},
      {"Sound/ReelSpin", SoundKind::Effect, true, ReelSpin},
      {"Sound/ReelStop", SoundKind::Effect, false, ReelStop},
      {"Sound/Bullseye", SoundKind::Reward, false, Bullseye},
      {"Sound/BoostWin", SoundKind::Reward, false, BoostWin},
      {"Sound/Collect", SoundKind::Reward, false, Collect},
      {"Sound/LevelComplete", SoundKind::Reward, false, LevelComplete},
      {"Sound/Warning", SoundKind::Reward, false, Warning},
      {"Sound/TimeUp", SoundKind::Reward, false, TimeUp},
      {"Sound/Wind", SoundKind::Ambience, false, Wind},
      {"Sound/Birds", SoundKind::Ambience, false, Birds},
      {"Music/MenuTheme", SoundKind::Music, true, MenuTheme},
      {"Music/LoadTheme", SoundKind::Music, true, LoadTheme},
      {"Music/GameTheme", SoundKind::Music, true, GameTheme},
  };
  return recipes;
}

// Returns null for an unknown path. The comparison is by content and case-sensitive, over a list
// short enough to search in order.
const Recipe* Find(const std::string& path) {
  for (const Recipe& r : Recipes())
    if (path == r.path) return &r;
  return nullptr;
}

/// The recipe with its levelling, as the bank makes it.
Buffer Make(const Recipe& r) {
  // The recipe's own gains only set the balance within a clip; its final level comes from the
  // target of its kind. Music is measured over its whole length, the other kinds by their loudest
  // 400 ms.
  Buffer b = r.make();
  const LoudnessTarget target = TargetOf(r.kind);
  synth::Level(b, target.lufs, target.integrated ? synth::Measure::Integrated : synth::Measure::Loudest400ms,
               kTruePeakCeiling, r.loop);
  return b;
}

// Derives the cache key by running the recipe and its levelling under a sketch session, which
// gathers a digest instead of audio for use. The path, kind and loop flag are folded in too, so
// two clips made by the same function still get different keys.
uint64_t KeyOf(const Recipe& r) {
  synth::Session sketch(synth::Session::Mode::Sketch);
  sketch.FoldAll("version", kSynthesisVersion, synth::kSampleRate);
  const std::string_view path = r.path;
  sketch.Fold(path.data(), path.size());
  sketch.FoldAll("kind", r.kind, r.loop);
  // Called for its effect on the session above, which Make is not handed as an argument; the
  // session must be alive at this point, and the returned buffer is dropped.
  Make(r);
  return sketch.digest();
}

// Drops the folder: "Sound/Click" becomes "Click". Without a slash, find gives npos, and npos + 1
// wraps to 0, so the whole string is kept.
std::string ClipName(const std::string& path) { return path.substr(path.find('/') + 1); }

// ---------------------------------------------------------------- cache files
//
// One file per clip, named after the clip and its key:
//   8  magic "TSSOUND\0"    4  byte order 0x01020304   4  sample rate
//   8  key                  8  frames                  8  checksum (key, frames, samples)
//   frames x 4  float samples, this machine's byte order

constexpr char kMagic[8] = {'T', 'S', 'S', 'O', 'U', 'N', 'D', '\0'};
// Written in the machine's own order, so a file from a machine of the opposite order reads as
// 0x04030201 and is turned away.
constexpr uint32_t kByteOrder = 0x01020304u;
// The sum of the fields above: 8 + 4 + 4 + 8 + 8 + 8. They start at offsets 0, 8, 12, 16, 24 and
// 32, which Read and Write both spell out, so a layout change has to be made in both places.
constexpr size_t kHeaderBytes = 40;

uint64_t Checksum(uint64_t key, uint64_t frames, std::span<const float> samples) {
  // FNV-1a over 64-bit words: fast, and any damaged byte changes it.
  uint64_t h = 0xcbf29ce484222325ull;
  auto mix = [&h](uint64_t word) {
    h ^= word;
    h *= 0x100000001b3ull;
    // Multiplication only carries changes upwards; this shift brings the high bits back down so
    // that they affect the low ones too.
    h ^= h >> 29;
  };
  mix(key);
  mix(frames);
  const auto* bytes = reinterpret_cast<const unsigned char*>(samples.data());
  const size_t size = samples.size_bytes();
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    uint64_t word;
    // Copying avoids reading floats through a pointer of another type.
    std::memcpy(&word, bytes + i, 8);
    mix(word);
  }
  uint64_t tail = 0;
  std::memcpy(&tail, bytes + i, size - i);
  // Samples are 4 bytes, so 0 or 4 bytes remain: three samples give one full word and a 4-byte
  // tail. Mixing in the size keeps an empty tail and a tail of zeros from looking alike.
  mix(tail ^ size);
  return h;
}

// Put and Get do not check bounds: the caller must leave sizeof(T) bytes after the offset. Call
// sites name T outright, so the width follows the file layout and not the type of the argument.
template <typename T>
void Put(std::vector<char>& out, size_t at, T value) {
  std::memcpy(out.data() + at, &value, sizeof(T));
}
template <typename T>
T Get(const std::vector<char>& in, size_t at) {
  T value;
  std::memcpy(&value, in.data() + at, sizeof(T));
  return value;
}

}  // namespace

// The loudness is in LUFS and the flag selects integrated measurement. The gap between interface
// and effect sounds is 8 LU, -24 against -16. A change here reaches the samples through Make,
// which KeyOf also runs.
LoudnessTarget TargetOf(SoundKind kind) {
  // Effects set the reference; interface sounds sit under them, music and ambience behind them.
  switch (kind) {
    case SoundKind::Interface: return {-24.0f, false};
    case SoundKind::Effect: return {-16.0f, false};
    case SoundKind::Reward: return {-17.0f, false};
    case SoundKind::Ambience: return {-22.0f, false};
    case SoundKind::Music: return {-18.0f, true};
  }
  // Reached only by a value outside the named kinds. Leaving out a default label lets the compiler
  // warn when a new kind has no case.
  return {-18.0f, false};
}

std::optional<SoundInfo> InfoOf(const std::string& path) {
  const Recipe* r = Find(path);
  if (!r) return std::nullopt;
  return SoundInfo{r->kind, r->loop, TargetOf(r->kind)};
}

// Runs the recipe without its levelling and returns the FM notes the sketch session recorded. An
// empty result means either an unknown path or a recipe without such notes, for example Swoosh,
// which is noise alone.
std::vector<synth::FmNote> FmNotesOf(const std::string& path) {
  const Recipe* r = Find(path);
  if (!r) return {};
  synth::Session sketch(synth::Session::Mode::Sketch);
  r->make();
  return sketch.fmNotes();
}

// An empty path means no disk cache, and CacheFile passes that on as an empty file name. The
// override variable is taken as it is, without the two subfolders, and setting it to nothing turns
// the cache off.
std::filesystem::path DefaultSoundCacheDir() {
  auto env = [](const char* name) -> std::filesystem::path {
    const char* v = std::getenv(name);
    return v && *v ? std::filesystem::path(v) : std::filesystem::path();
  };
  if (const char* v = std::getenv("TARGETSHOT_CACHE_DIR"))
    return *v ? std::filesystem::path(v) : std::filesystem::path();
  std::filesystem::path base = env("XDG_CACHE_HOME");
  // The XDG rules call for an absolute path, so a relative value is ignored and the home folder is
  // used instead.
  if (base.empty() || base.is_relative()) {
    const std::filesystem::path home = env("HOME");
    if (home.empty()) return {};
    base = home / ".cache";
  }
  return base / "targetshot" / "sounds";
}

// ---------------------------------------------------------------- SoundBank

struct SoundBank::Entry {
  // One lock per clip lets different clips be made at the same time, while two requests for the
  // same clip share one rendering. The mutex cannot be moved, which is why the map holds entries
  // by pointer.
  std::mutex mutex;  // held while the clip is being made
  std::shared_ptr<engine::AudioClip> clip;
  // Set after clip and not cleared again, so Peek can test it without waiting for the mutex during
  // a long rendering.
  std::atomic<bool> made{false};
};

SoundBank::SoundBank(std::filesystem::path cacheDir) : cacheDir_(std::move(cacheDir)) {
  // Statics the worker uses are made before the bank, so a process-wide bank stopping at exit
  // finds them alive: the log, and the true-peak interpolator's taps.
  engine::Log::Enabled();
  synth::TruePeakDb(std::vector<float>(1, 0.0f));
  // Gives each recipe its entry up front, so later lookups need no lock on the map and the
  // warm-up's at() finds its key. It also creates the recipe table before the bank is complete, so
  // at exit the table outlives a static bank.
  for (const Recipe& r : Recipes()) entries_.emplace(r.path, std::make_unique<Entry>());
}

// The worker uses the entries and counters, so it has to be joined before any member is destroyed.
SoundBank::~SoundBank() { StopWarming(); }

// Returns null only for an unknown path. The empty stop token means a direct request is not cut
// short by a stopped warm-up. The call blocks while the clip is read or made, also when the worker
// is already busy with the same clip.
std::shared_ptr<engine::AudioClip> SoundBank::Clip(const std::string& path) {
  auto it = entries_.find(path);
  if (it == entries_.end()) return nullptr;
  return Produce(path, *it->second, {});
}

// Does not start any work: null means unknown or not ready yet. Once made is set, the lock is held
// only briefly, so this does not wait for a rendering.
std::shared_ptr<engine::AudioClip> SoundBank::Peek(const std::string& path) const {
  auto it = entries_.find(path);
  if (it == entries_.end() || !it->second->made.load()) return nullptr;
  std::lock_guard lock(it->second->mutex);
  return it->second->clip;
}

// "Sound/Click" becomes "Sound-Click.", 16 hex digits and ".pcm", so all clips lie in one flat
// folder. Each call runs the recipe's dry run to get the key.
std::filesystem::path SoundBank::CacheFile(const std::string& path) const {
  const Recipe* r = Find(path);
  if (!r || cacheDir_.empty()) return {};
  // Sixteen digits for 64 bits and the terminating zero.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(KeyOf(*r)));
  std::string stem = r->path;
  std::replace(stem.begin(), stem.end(), '/', '-');
  return cacheDir_ / (stem + "." + hex + ".pcm");
}

#if ENGINE_HAS_THREADS

void SoundBank::Warm() {
  std::lock_guard lock(workerMutex_);
  // A finished worker stays joinable until StopWarming joins it, so a second call does nothing;
  // after a stop, stop_ stays requested and bars a restart.
  if (worker_.joinable() || stop_.stop_requested()) return;  // already warming or warm, or stopped
  workerDone_ = false;
  // The thread's token comes from stop_, not from worker_: RequestStop never reads worker_, which
  // this assignment is still writing while the thread runs.
  worker_ = std::jthread([this, stop = stop_.get_token()] {
    for (const Recipe& r : Recipes()) {
      if (stop.stop_requested()) break;
      // The hook runs on the worker thread. It must not call anything that takes workerMutex_,
      // because StopWarming holds that while it waits for this thread to end.
      if (onClipStart_) onClipStart_(r.path);
      Produce(r.path, *entries_.at(r.path), stop);
    }
    workerDone_ = true;
  });
}

// The thread does the work here, so the time budget is ignored and callers merely learn whether to
// keep asking.
bool SoundBank::WarmFor(double) { return warming(); }

void SoundBank::StopWarming() {
  // The request goes out before the lock is taken. If Warm holds the lock at that moment, the
  // thread it starts sees the stop at its first check, and the join below then ends soon.
  stop_.request_stop();
  std::lock_guard lock(workerMutex_);
  if (worker_.joinable()) worker_.join();
}

// Takes no lock and waits for nothing, so unlike StopWarming it can be called from the clip start
// hook.
void SoundBank::RequestStop() { stop_.request_stop(); }

bool SoundBank::warming() const {
  std::lock_guard lock(workerMutex_);
  return worker_.joinable() && !workerDone_.load();
}

#else

void SoundBank::Warm() {
  if (warmStarted_ || stopAsked_) return;  // already warming or warm, or stopped
  warmStarted_ = true;
  nextWarm_ = 0;
  workerDone_ = false;
}

bool SoundBank::WarmFor(double seconds) {
  // While warming is true, nextWarm_ is a valid index: reaching the end of the table sets
  // workerDone_ at the bottom of this function.
  if (!warming()) return false;
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  const std::vector<Recipe>& recipes = Recipes();
  // At least one recipe is taken per call, even with a budget of zero, so the warm-up always moves
  // on. Time is checked only between recipes, so a slice can overrun by the length of one clip.
  // The continue for music goes to the loop condition, so the bounds are still checked.
  do {
    const Recipe& r = recipes[nextWarm_++];
    // A music loop takes up to a second to make here, which would freeze the screen it plays
    // under: each is made when a scene first asks for it, in the scene change.
    if (r.kind == SoundKind::Music) continue;
    if (onClipStart_) onClipStart_(r.path);
    if (workerDone_) break;  // the hook stopped the warm-up
    Produce(r.path, *entries_.at(r.path), {});
  } while (nextWarm_ < recipes.size() && std::chrono::steady_clock::now() < until);
  if (nextWarm_ >= recipes.size()) workerDone_ = true;
  return warming();
}

// Nothing runs between the frame loop's slices, so a stop is immediate.
void SoundBank::StopWarming() { RequestStop(); }

void SoundBank::RequestStop() {
  // The first flag bars a later Warm, the second ends the current one; setting only workerDone_
  // would let Warm reset it.
  stopAsked_ = true;
  workerDone_ = true;
}

bool SoundBank::warming() const { return warmStarted_ && !workerDone_.load(); }

#endif

// Set it before Warm: the worker reads the hook without a lock.
void SoundBank::SetClipStartHook(std::function<void(const std::string&)> hook) { onClipStart_ = std::move(hook); }

std::shared_ptr<engine::AudioClip> SoundBank::Produce(const std::string& path, Entry& entry, engine::StopToken stop) {
  // Held through the read or the whole rendering, so a second caller for this clip waits here and
  // then finds made set on the next line.
  std::lock_guard lock(entry.mutex);
  if (entry.made.load()) return entry.clip;
  // Dereferenced without a check, so the path must be in the table. Clip takes it from a matching
  // entry and the warm-up from the table itself.
  const Recipe& r = *Find(path);
  const std::filesystem::path file = CacheFile(path);
  const uint64_t key = KeyOf(r);
  std::vector<float> samples;
  bool fromDisk = false;
  if (!file.empty()) fromDisk = Read(file, key, samples);
  if (!fromDisk) {
    try {
      // Stays in scope around Make, so the synthesis can see the stop token and leave by throwing
      // Cancelled.
      synth::Session session(synth::Session::Mode::Render, stop);
      samples = std::move(Make(r).samples());
    } catch (const synth::Cancelled&) {
      // made stays false and no file is written, so a partial clip is neither handed out nor
      // cached.
      ++stats_.stopped;
      return nullptr;  // nothing kept: the next load makes it whole
    }
    ++stats_.synthesised;
    // A failed write is only logged; the samples in memory are still used for the clip.
    if (!file.empty()) Write(file, key, samples);
  } else {
    ++stats_.read;
  }
  entry.clip = std::make_shared<engine::AudioClip>(ClipName(r.path), synth::kSampleRate, 1, std::move(samples));
  // Comes after the assignment of clip, because other threads take this flag to mean that the clip
  // is there.
  entry.made = true;
  return entry.clip;
}

// Fills samples and returns true only when all checks pass; otherwise samples is left alone. A
// missing file is the normal first run and is neither logged nor counted as rejected.
bool SoundBank::Read(const std::filesystem::path& file, uint64_t key, std::vector<float>& samples) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return false;
  auto reject = [&](const std::string& why) {
    ++stats_.rejected;
    engine::Log::Warning("sound cache: " + file.filename().string() + " " + why + "; making the clip again");
    // Removed at once so the same bad file is not tried again if the new one cannot be written.
    std::filesystem::remove(file, ec);
    return false;
  };
  const uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec || size < kHeaderBytes) return reject("is too short to hold a clip");
  std::ifstream in(file, std::ios::binary);
  std::vector<char> header(kHeaderBytes);
  if (!in.read(header.data(), static_cast<std::streamsize>(header.size()))) return reject("cannot be read");
  // The magic and the byte order come first because the numbers after them mean something only if
  // the order matches.
  if (std::memcmp(header.data(), kMagic, sizeof kMagic) != 0 || Get<uint32_t>(header, 8) != kByteOrder)
    return reject("is not a sound cache file of this machine");
  if (Get<uint32_t>(header, 12) != static_cast<uint32_t>(synth::kSampleRate) || Get<uint64_t>(header, 16) != key)
    return reject("holds another version of the clip");
  const uint64_t frames = Get<uint64_t>(header, 24);
  // The division comes first so the multiplication cannot wrap. A count of 2^62 times 4 would wrap
  // to 0 and make a bare 40-byte file look right. It also bounds the allocation below by the
  // file's real size.
  if (frames > (size - kHeaderBytes) / sizeof(float) || size != kHeaderBytes + frames * sizeof(float))
    return reject("has " + std::to_string(size) + " bytes, not the " + std::to_string(frames) + " samples it says");
  std::vector<float> data(static_cast<size_t>(frames));
  if (!in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size() * sizeof(float))))
    return reject("cannot be read");
  if (Checksum(key, frames, data) != Get<uint64_t>(header, 32)) return reject("is damaged (its checksum differs)");
  samples = std::move(data);
  return true;
}

void SoundBank::Write(const std::filesystem::path& file, uint64_t key, const std::vector<float>& samples) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  // A unique temporary name, then a rename: a reader (another process too) sees the old file,
  // no file or the whole new one, never a part.
  static std::atomic<uint64_t> counter{0};
  // The process id keeps processes apart and the counter keeps threads and repeated writes apart.
  // The name extends the target's, so both lie in the same folder and the rename stays within one
  // file system.
  const std::filesystem::path temp =
      file.string() + ".tmp" + std::to_string(static_cast<long long>(getpid())) + "-" + std::to_string(++counter);
  std::vector<char> header(kHeaderBytes);
  std::memcpy(header.data(), kMagic, sizeof kMagic);
  Put<uint32_t>(header, 8, kByteOrder);
  Put<uint32_t>(header, 12, static_cast<uint32_t>(synth::kSampleRate));
  Put<uint64_t>(header, 16, key);
  Put<uint64_t>(header, 24, samples.size());
  Put<uint64_t>(header, 32, Checksum(key, samples.size(), samples));
  bool ok;
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(header.data(), static_cast<std::streamsize>(header.size()));
    out.write(reinterpret_cast<const char*>(samples.data()),
              static_cast<std::streamsize>(samples.size() * sizeof(float)));
    // Closed by hand so that an error while flushing the last bytes shows up in fail(); the
    // destructor would swallow it.
    out.close();
    ok = !out.fail();
  }
  if (ok) std::filesystem::rename(temp, file, ec);
  // If the stream failed, ec still holds the result of creating the folder, so the log can name
  // that as the cause.
  if (!ok || ec) {
    engine::Log::Warning("sound cache: could not write " + file.string() + (ec ? ": " + ec.message() : std::string()));
    std::filesystem::remove(temp, ec);
    return;
  }
  // Files of this clip under older keys are dead weight.
  const std::string stem = file.filename().string().substr(0, file.filename().string().find('.') + 1);
  for (const auto& other : std::filesystem::directory_iterator(file.parent_path(), ec)) {
    const std::string name = other.path().filename().string();
    // The stem ends with the dot, so "Sound-Hit." does not match the files of "Sound-Hit7.".
    // Temporary names are passed over because another process may still be writing them.
    if (name.rfind(stem, 0) == 0 && other.path() != file && name.find(".tmp") == std::string::npos)
      std::filesystem::remove(other.path(), ec);
  }
}

// The counters are read one after another, so while the worker runs the four values need not
// belong to the same moment.
SoundBank::Stats SoundBank::stats() const {
  return {stats_.read.load(), stats_.synthesised.load(), stats_.rejected.load(), stats_.stopped.load()};
}

// ---------------------------------------------------------------- the process's bank

namespace {

// Created on first use; at exit its destructor stops and joins the worker.
SoundBank& ProcessBank() {
  static SoundBank bank(DefaultSoundCacheDir());
  return bank;
}

}  // namespace

const std::vector<std::string>& SoundPaths() {
  static const std::vector<std::string> paths = [] {
    std::vector<std::string> out;
    for (const Recipe& r : Recipes()) out.push_back(r.path);
    return out;
  }();
  return paths;
}

std::shared_ptr<engine::AudioClip> SynthesiseClip(const std::string& path) { return ProcessBank().Clip(path); }

// Only registers loaders, so nothing is synthesised until a clip is asked for. Each loader keeps
// its own copy of the path, and all worlds share the clips of the one process bank.
void RegisterSounds(engine::World& world) {
  for (const std::string& path : SoundPaths())
    world.resources().AddLoader<engine::AudioClip>(path, [path] { return SynthesiseClip(path); });
}

void WarmSounds() {
  SoundPaths();  // made before the bank, so it outlives the worker
  ProcessBank().Warm();
}

bool WarmSoundsFor(double seconds) { return ProcessBank().WarmFor(seconds); }

// Creates the bank if it does not exist yet. The stop is final: a later WarmSounds does nothing,
// while single clips can still be made on request.
void StopWarmingSounds() { ProcessBank().StopWarming(); }

}  // namespace content
