// How the shipped clips sound: levelled to their kind's loudness under a true-peak ceiling
// (measured on the 16-bit samples the mixer plays), a rifle shot a phone speaker can play with
// one slap-back, music whose bass survives a small speaker, FM voices free of aliasing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <set>
#include <tuple>
#include <vector>

#include "audio/loudness.h"
#include "audio/sound_bank.h"
#include "audio/synth.h"

namespace {

/// The clip as the mixer plays it: 16-bit, back in -1..1.
std::vector<float> AsPlayed(const engine::AudioClip& clip) {
  std::vector<float> out;
  for (int16_t v : clip.ToInt16()) out.push_back(static_cast<float>(v) / 32767.0f);
  return out;
}

std::vector<float> Samples(const std::string& path) {
  const auto clip = content::SynthesiseClip(path);
  return clip ? std::vector<float>(clip->floatSamples().begin(), clip->floatSamples().end()) : std::vector<float>();
}

struct Burst {
  double at;     // s
  double level;  // dB of its loudest 10 ms
};

/// The separate sound events of a clip: where its 10 ms level climbs 10 dB or more over the
/// quietest it has been since the last event, within 30 dB of the clip's loudest.
std::vector<Burst> Bursts(const std::vector<float>& s, int rate) {
  const size_t frame = static_cast<size_t>(rate / 100);
  std::vector<double> db;
  for (size_t i = 0; i + frame <= s.size(); i += frame) {
    double e = 0;
    for (size_t j = i; j < i + frame; ++j) e += static_cast<double>(s[j]) * s[j];
    db.push_back(10 * std::log10(e / static_cast<double>(frame) + 1e-20));
  }
  const double loudest = *std::max_element(db.begin(), db.end());
  std::vector<Burst> out;
  double lowest = -400;
  for (size_t i = 0; i < db.size(); ++i) {
    if (db[i] >= loudest - 30 && db[i] - lowest >= 10) {
      out.push_back({static_cast<double>(i * frame) / rate, db[i]});
      lowest = db[i];
    } else if (!out.empty() && db[i] > out.back().level && db[i] - lowest < 10) {
      out.back().level = std::max(out.back().level, db[i]);
    }
    lowest = std::min(lowest, db[i]);
  }
  return out;
}

}  // namespace

TEST(SoundQuality, EveryClipSitsAtItsKindsLoudnessUnderTheCeiling) {
  for (const std::string& path : content::SoundPaths()) {
    SCOPED_TRACE(path);
    const auto info = content::InfoOf(path);
    ASSERT_TRUE(info);
    const auto clip = content::SynthesiseClip(path);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->sampleRate(), 44100) << "the mixer's rate: no resampling on the way out";
    const std::vector<float> played = AsPlayed(*clip);
    const double lufs = info->target.integrated ? synth::IntegratedLufs(played, clip->sampleRate())
                                                : synth::MaxMomentaryLufs(played, clip->sampleRate());
    EXPECT_NEAR(lufs, info->target.lufs, 0.5);
    EXPECT_LE(synth::TruePeakDb(played, info->loop), content::kTruePeakCeiling + 0.02);
  }
}

TEST(SoundQuality, KindsKeepTheirOrder) {
  // Music and ambience under the effects, interface clicks under both effects and rewards.
  using content::SoundKind;
  using content::TargetOf;
  EXPECT_LT(TargetOf(SoundKind::Ambience).lufs, TargetOf(SoundKind::Effect).lufs);
  EXPECT_LT(TargetOf(SoundKind::Interface).lufs, TargetOf(SoundKind::Reward).lufs);
  EXPECT_LT(TargetOf(SoundKind::Music).lufs, TargetOf(SoundKind::Effect).lufs);
  EXPECT_TRUE(TargetOf(SoundKind::Music).integrated);
  EXPECT_EQ(content::InfoOf("Sound/Shot")->kind, SoundKind::Effect);
  EXPECT_FALSE(content::InfoOf("Sound/Nothing"));
}

TEST(SoundQuality, TheShotCracksWhereAPhoneCanPlayItAndEchoesOnce) {
  const std::vector<float> shot = Samples("Sound/Shot");
  ASSERT_FALSE(shot.empty());
  const int rate = synth::kSampleRate;
  EXPECT_LT(synth::EnergyShareBelow(shot, rate, 150), 0.2);
  EXPECT_GT(synth::EnergyShareBetween(shot, rate, 1000, 4000), 0.3);

  const std::vector<Burst> bursts = Bursts(shot, rate);
  ASSERT_EQ(bursts.size(), 2u) << "the shot and a single slap-back";
  EXPECT_LT(bursts[0].at, 0.01);
  EXPECT_GT(bursts[1].at, 0.12) << "a slap-back, not a flutter";
  EXPECT_LT(bursts[1].level, bursts[0].level - 6) << "the echo is quieter than the shot";
}

TEST(SoundQuality, MusicBassSurvivesAPhoneSpeaker) {
  for (const std::string& path : content::SoundPaths()) {
    if (content::InfoOf(path)->kind != content::SoundKind::Music) continue;
    SCOPED_TRACE(path);
    std::vector<float> s = Samples(path);
    EXPECT_LT(synth::EnergyShareBelow(s, synth::kSampleRate, 150), 0.65);
    synth::HighPass(s, synth::kSampleRate, 150);
    EXPECT_GT(synth::IntegratedLufs(s, synth::kSampleRate), -24.0);
  }
}

namespace {

/// Share of an FM voice's energy away from its partials |f + k f ratio| (more than 40 Hz from
/// every one). The voice (pitch, ratio, index) is held as a 0.4 s tone, so its lines are sharp
/// however short the clip's own note is.
double OffPartialShare(const synth::FmNote& given) {
  synth::FmNote note = given;
  note.start = 0;
  note.length = 0.4f;
  note.envelope = {0.005f, 0.1f, 1.0f, 0.05f};
  const int rate = synth::kSampleRate;
  synth::Buffer b(note.length + note.envelope.release + 0.01);
  synth::AddFm(b, note);
  const size_t from = static_cast<size_t>(0.003 * rate);
  size_t n = 1;
  while (n < static_cast<size_t>(0.3 * rate)) n <<= 1;
  std::vector<std::complex<double>> x(n);
  for (size_t i = 0; i < n && from + i < b.size(); ++i) {
    const double hann = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n));
    x[i] = b.samples()[from + i] * hann;
  }
  // A plain DFT is too slow at this size; split-radix is not needed for a test: radix 2.
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(x[i], x[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const std::complex<double> step = std::polar(1.0, -2 * std::numbers::pi / static_cast<double>(len));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> w = 1;
      for (size_t j = 0; j < len / 2; ++j, w *= step) {
        const auto u = x[i + j], v = x[i + j + len / 2] * w;
        x[i + j] = u + v;
        x[i + j + len / 2] = u - v;
      }
    }
  }
  const double fc = note.frequency, fm = note.frequency * note.ratio;
  double total = 0, off = 0;
  for (size_t i = 1; i < n / 2; ++i) {
    const double f = static_cast<double>(i) * rate / static_cast<double>(n);
    const double e = std::norm(x[i]);
    total += e;
    // nearest |fc + k fm| for any whole k
    double nearest = 1e9;
    for (int k = -60; k <= 60; ++k) nearest = std::min(nearest, std::fabs(f - std::fabs(fc + k * fm)));
    if (nearest > 40) off += e;
  }
  return total > 0 ? off / total : 0;
}

}  // namespace

TEST(SoundQuality, FmVoicesHaveNoPartialsFoldedBack) {
  // Every distinct FM voice of every clip, rendered alone: its energy lies on its own partials.
  // A partial past the Nyquist frequency would fold to somewhere off that comb.
  int checked = 0, oversampled = 0;
  for (const std::string& path : content::SoundPaths()) {
    std::set<std::tuple<float, float, float>> seen;
    for (const synth::FmNote& note : content::FmNotesOf(path)) {
      if (!seen.insert({note.frequency, note.ratio, note.index}).second) continue;
      SCOPED_TRACE(testing::Message() << path << ": " << note.frequency << " Hz, ratio " << note.ratio << ", index "
                                      << note.index);
      EXPECT_LT(OffPartialShare(note), 1e-5);
      ++checked;
      oversampled += synth::FmOversampling(note) > 1;
    }
  }
  EXPECT_GT(checked, 10);
  EXPECT_GT(oversampled, 0) << "the high chimes reach past Nyquist: they need the oversampled path";
}

TEST(SoundQuality, FmTopPartialFollowsTheIndex) {
  auto fm = [](float frequency, float ratio, float index) {
    synth::FmNote n;
    n.frequency = frequency;
    n.ratio = ratio;
    n.index = index;
    n.indexEnd = 0.1f;
    return n;
  };
  // Index 0 is a pure sine; a larger index spreads sidebands further out.
  EXPECT_DOUBLE_EQ(synth::FmTopPartial(fm(1000, 2, 0)), 1000);
  EXPECT_GT(synth::FmTopPartial(fm(1000, 2, 4)), synth::FmTopPartial(fm(1000, 2, 0.5f)));
  EXPECT_EQ(synth::FmOversampling(fm(200, 1, 1)), 1);
  EXPECT_GT(synth::FmOversampling(fm(2637, 3.5f, 1.5f)), 1);
}
