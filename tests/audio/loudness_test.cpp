// The loudness and peak measures against signals whose answers are known: a sine's loudness
// follows from its amplitude, gating drops quiet passages, a sine at a quarter of the sample
// rate hides its peak between samples.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "audio/loudness.h"

namespace {

std::vector<float> Sine(double hz, double amplitude, double seconds, int rate, double phase = 0) {
  std::vector<float> s(static_cast<size_t>(seconds * rate));
  for (size_t i = 0; i < s.size(); ++i)
    s[i] = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / rate + phase));
  return s;
}

void Append(std::vector<float>& to, const std::vector<float>& more) { to.insert(to.end(), more.begin(), more.end()); }

}  // namespace

TEST(Loudness, ASineReadsItsLevelAtEveryRate) {
  // K-weighting is unity gain near 1 kHz after the -0.691 offset: a mono sine of peak A reads
  // 20 log10(A) - 3.01 LUFS (its mean square is A^2 / 2).
  struct Case {
    int rate;
    double amplitude;
  };
  for (const Case c : {Case{44100, 1.0}, Case{44100, 0.1}, Case{48000, 0.5}, Case{22050, 0.25}}) {
    SCOPED_TRACE(testing::Message() << c.rate << " Hz, amplitude " << c.amplitude);
    const std::vector<float> s = Sine(997, c.amplitude, 3, c.rate);
    const double expected = 20 * std::log10(c.amplitude) - 3.01;
    EXPECT_NEAR(synth::MaxMomentaryLufs(s, c.rate), expected, 0.05);
    EXPECT_NEAR(synth::IntegratedLufs(s, c.rate), expected, 0.05);
  }
}

TEST(Loudness, ShortClipsCountAsPaddedToTheWindow) {
  // 100 ms of tone in a 400 ms window is a quarter of the energy: 6 dB under the steady tone.
  const std::vector<float> s = Sine(997, 0.5, 0.1, 48000);
  EXPECT_NEAR(synth::MaxMomentaryLufs(s, 48000), 20 * std::log10(0.5) - 3.01 - 6.02, 0.1);
}

TEST(Loudness, IntegratedGatesOutQuietPassagesAndSilence) {
  // Quiet, loud, quiet: the quiet parts fall under the relative gate, so the whole reads as
  // the loud part; silence falls under the absolute gate.
  const int rate = 48000;
  std::vector<float> s = Sine(1000, std::pow(10.0, -33.0 / 20), 10, rate);
  Append(s, Sine(1000, std::pow(10.0, -20.0 / 20), 60, rate));
  Append(s, Sine(1000, std::pow(10.0, -33.0 / 20), 10, rate));
  Append(s, std::vector<float>(static_cast<size_t>(rate) * 20, 0.0f));
  EXPECT_NEAR(synth::IntegratedLufs(s, rate), -23.0, 0.1);
  EXPECT_EQ(synth::IntegratedLufs(std::vector<float>(rate, 0.0f), rate), -INFINITY);
}

TEST(Loudness, TruePeakFindsThePeakBetweenSamples) {
  // At a quarter of the rate with a 45 degree phase every sample sits at 0.707 of the crest.
  const std::vector<float> quarter = Sine(11025, 1.0, 1, 44100, std::numbers::pi / 4);
  float samplePeak = 0;
  for (float v : quarter) samplePeak = std::max(samplePeak, std::fabs(v));
  EXPECT_NEAR(20 * std::log10(samplePeak), -3.01, 0.01);
  EXPECT_NEAR(synth::TruePeakDb(quarter), 0.0, 0.2);
  EXPECT_NEAR(synth::TruePeakDb(Sine(997, 0.5, 1, 44100)), 20 * std::log10(0.5), 0.05);
  EXPECT_EQ(synth::TruePeakDb(std::vector<float>(100, 0.0f)), -INFINITY);
}

TEST(Loudness, TruePeakOfALoopCountsItsSeam) {
  // A step at the seam (last sample full, first sample full of the other sign) overshoots only
  // when the clip is read as a loop.
  std::vector<float> s(4000, 0.0f);
  s.front() = -0.9f;
  s.back() = 0.9f;
  EXPECT_GT(synth::TruePeakDb(s, true), synth::TruePeakDb(s, false) + 0.3);
}

TEST(Loudness, BandSharesAndHighPass) {
  const int rate = 44100;
  std::vector<float> s = Sine(100, 0.3, 2, rate);
  const std::vector<float> high = Sine(2000, 0.3, 2, rate);
  for (size_t i = 0; i < s.size(); ++i) s[i] += high[i];
  EXPECT_NEAR(synth::EnergyShareBelow(s, rate, 150), 0.5, 0.01);
  EXPECT_NEAR(synth::EnergyShareBetween(s, rate, 1000, 4000), 0.5, 0.01);
  synth::HighPass(s, rate, 150);
  EXPECT_LT(synth::EnergyShareBelow(s, rate, 150), 0.25);  // 100 Hz is 0.6 octave under the cutoff
  EXPECT_NEAR(synth::EnergyShareBetween(s, rate, 1000, 4000), 0.86, 0.05);
}
