/*
 * Measures how loud a single channel of samples is, how high its peaks reach and how its energy
 * spreads over frequency, and can filter out its lows. Both loudness measures weight and square
 * the samples first, then average over 0.4 s windows and convert to a log scale at the end. The
 * peak functions interpolate between samples with a tap table built once, and the energy shares
 * come from a power spectrum. Filter state is local to a call, so each clip starts from rest. Only
 * HighPass changes its input.
 */
#include "audio/loudness.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <vector>

namespace synth {
namespace {

constexpr double kPi = std::numbers::pi;
// Negative infinity compares below every finite gate, so silent blocks drop out without a special
// case.
constexpr double kSilence = -std::numeric_limits<double>::infinity();

// The coefficients must already be divided by a0. One instance serves one continuous signal, since
// z1 and z2 carry over from sample to sample.
struct Biquad {
  double b0, b1, b2, a1, a2;
  double z1 = 0, z2 = 0;  // transposed direct form II: good with doubles at any cutoff
  double Step(double x) {
    const double y = b0 * x + z1;
    // z1 needs the old z2, so the two updates cannot trade places.
    z1 = b1 * x - a1 * y + z2;
    z2 = b2 * x - a2 * y;
    return y;
  }
};

// The two K-weighting stages, derived for any sample rate from their analogue prototypes (at
// 48 kHz they give the coefficients the recommendation tabulates).
std::vector<double> KWeightedSquares(std::span<const float> samples, int sampleRate) {
  const double fs = sampleRate;
  // The tangent bends the analogue corner onto the digital scale and only makes sense while the
  // corner is below half the sample rate.
  double k = std::tan(kPi * 1681.974450955533 / fs);
  const double vh = std::pow(10.0, 3.999843853973347 / 20.0);
  const double vb = std::pow(vh, 0.4996667741545416);
  double q = 0.7071752369554196;
  double a0 = 1.0 + k / q + k * k;
  // The shelf passes the lowest frequencies at gain 1 and the highest at vh, about 1.58 or 4 dB.
  Biquad shelf{(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
               2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
  k = std::tan(kPi * 38.13547087602444 / fs);
  q = 0.5003270373238773;
  a0 = 1.0 + k / q + k * k;
  // The numerator is deliberately left undivided by a0, as in the tabulated filter; scaling it
  // would shift every reading slightly. Its terms sum to 0, so a constant offset adds no lasting
  // loudness.
  Biquad highPass{1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
  std::vector<double> out(samples.size());
  for (size_t i = 0; i < samples.size(); ++i) {
    const double y = highPass.Step(shelf.Step(samples[i]));
    out[i] = y * y;
  }
  return out;
}

// A mean square of 0.01 gives -20.691. Zero is caught before the logarithm.
double Lufs(double meanSquare) { return meanSquare > 0 ? -0.691 + 10.0 * std::log10(meanSquare) : kSilence; }

// At least one sample, so it can serve as a divisor and as a loop step.
size_t Window(int sampleRate, double seconds) {
  return std::max<size_t>(1, static_cast<size_t>(std::llround(seconds * sampleRate)));
}

// 4-phase interpolator: Kaiser-windowed sinc taps, cut at the original Nyquist frequency, for
// the points a quarter, a half and three quarters of a sample after each input sample.
constexpr int kPhases = 4;
constexpr int kReach = 12;  // input samples each side of the point

// Sums the power series of the modified Bessel function, each term made from the one before. Forty
// terms are ample for the arguments used here, which go no higher than 8.
double Bessel0(double x) {
  double sum = 1, term = 1;
  for (int i = 1; i < 40; ++i) {
    term *= (x / (2.0 * i)) * (x / (2.0 * i));
    sum += term;
  }
  return sum;
}

/// taps[p][j]: weight of input m + j - kReach + 1 for the point m + p / 4.
const std::vector<std::vector<double>>& InterpolatorTaps() {
  static const std::vector<std::vector<double>> taps = [] {
    const double beta = 8.0;
    std::vector<std::vector<double>> out(kPhases, std::vector<double>(2 * kReach));
    // Phase 0 is the input sample itself, so its row stays zero and callers start at 1. That also
    // keeps tau off whole numbers, where the sinc would divide 0 by 0.
    for (int p = 1; p < kPhases; ++p)
      for (int j = 0; j < 2 * kReach; ++j) {
        const double tau = static_cast<double>(p) / kPhases - (j - kReach + 1);
        const double sinc = std::sin(kPi * tau) / (kPi * tau);
        const double r = tau / kReach;
        out[static_cast<size_t>(p)][static_cast<size_t>(j)] =
            sinc * Bessel0(beta * std::sqrt(std::max(0.0, 1.0 - r * r))) / Bessel0(beta);
      }
    return out;
  }();
  return taps;
}

// Works in place and without scaling; the length must be a power of two.
void Fft(std::vector<std::complex<double>>& a) {
  const size_t n = a.size();
  // j counts in bit-reversed order. Swapping only when i < j moves each pair once; a second swap
  // would undo it.
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const double angle = -2.0 * kPi / static_cast<double>(len);
    const std::complex<double> step(std::cos(angle), std::sin(angle));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> w(1.0, 0.0);
      for (size_t j = 0; j < len / 2; ++j) {
        const std::complex<double> u = a[i + j];
        const std::complex<double> v = a[i + j + len / 2] * w;
        a[i + j] = u + v;
        a[i + j + len / 2] = u - v;
        w *= step;
      }
    }
  }
}

/// Energy per frequency bin of the zero-padded clip, and the bin width in Hz.
std::vector<double> PowerSpectrum(std::span<const float> samples, int sampleRate, double& binHz) {
  size_t n = 1;
  while (n < samples.size()) n <<= 1;
  std::vector<std::complex<double>> a(n);
  for (size_t i = 0; i < samples.size(); ++i) a[i] = samples[i];
  Fft(a);
  binHz = static_cast<double>(sampleRate) / static_cast<double>(n);
  std::vector<double> power(n / 2 + 1);
  // Only half the spectrum is kept, so bins with a mirror image count twice. The first and the
  // middle bin have none.
  for (size_t i = 0; i < power.size(); ++i) power[i] = std::norm(a[i]) * (i == 0 || i == n / 2 ? 1.0 : 2.0);
  return power;
}

}  // namespace

double MaxMomentaryLufs(std::span<const float> samples, int sampleRate) {
  const std::vector<double> squares = KWeightedSquares(samples, sampleRate);
  const size_t window = Window(sampleRate, 0.4);
  // A running sum over every window position, the ones hanging over either end included.
  double sum = 0, best = 0;
  // Stopping at the last sample is enough: a window reaching further holds part of the same
  // squares, and squares cannot add up to more by leaving some out.
  for (size_t i = 0; i < squares.size(); ++i) {
    sum += squares[i];
    if (i >= window) sum -= squares[i - window];
    best = std::max(best, sum);
  }
  // The divisor is the full window even for a shorter clip, so 0.1 s of sound reads about 6 dB
  // lower than the same sound held for 0.4 s.
  return Lufs(best / static_cast<double>(window));
}

double IntegratedLufs(std::span<const float> samples, int sampleRate) {
  const std::vector<double> squares = KWeightedSquares(samples, sampleRate);
  const size_t block = Window(sampleRate, 0.4);
  const size_t hop = Window(sampleRate, 0.1);
  std::vector<double> blocks;
  if (squares.size() <= block) {
    double sum = 0;
    for (double s : squares) sum += s;
    blocks.push_back(sum / static_cast<double>(block));
  } else {
    // Prefix sums turn each overlapping block into one subtraction. One second at 48 kHz gives
    // starts 0 to 28800 in steps of 4800, seven blocks; a tail too short for another block is left
    // out.
    std::vector<double> prefix(squares.size() + 1, 0.0);
    for (size_t i = 0; i < squares.size(); ++i) prefix[i + 1] = prefix[i] + squares[i];
    for (size_t start = 0; start + block <= squares.size(); start += hop)
      blocks.push_back((prefix[start + block] - prefix[start]) / static_cast<double>(block));
  }
  // Averages energies rather than decibels, and returns 0 when no block passes.
  auto gatedMean = [&](double gate) {
    double sum = 0;
    size_t count = 0;
    for (double z : blocks)
      if (Lufs(z) > gate) {
        sum += z;
        ++count;
      }
    return count ? sum / static_cast<double>(count) : 0.0;
  };
  const double absolute = gatedMean(-70.0);
  if (absolute <= 0) return kSilence;
  // The second gate lies 10 below the first mean, so a mean of -20 drops blocks at -30 or quieter
  // and pauses do not pull the result down.
  return Lufs(gatedMean(Lufs(absolute) - 10.0));
}

std::vector<float> InterSamplePeaks(std::span<const float> samples, bool loop) {
  std::vector<float> out(samples.size());
  if (samples.empty()) return out;
  const auto& h = InterpolatorTaps();
  const long n = static_cast<long>(samples.size());
  auto at = [&](long i) -> double {
    // The second modulo handles negative indices: for n = 5, i = -7 gives -2, then 3.
    if (loop) return samples[static_cast<size_t>(((i % n) + n) % n)];
    return i >= 0 && i < n ? samples[static_cast<size_t>(i)] : 0.0;
  };
  for (size_t i = 0; i < samples.size(); ++i) out[i] = std::fabs(samples[i]);
  // An unlooped clip can also peak just outside its ends, where the taps still reach samples, so
  // the scan runs kReach further on both sides.
  const long from = loop ? 0 : -kReach, to = loop ? n : n + kReach;
  for (long m = from; m < to; ++m) {
    double peak = 0;
    // Inside the clip the taps read the samples straight; only the edges need wrapping or zeros.
    const bool inside = m - kReach + 1 >= 0 && m + kReach < n;
    for (int p = 1; p < kPhases; ++p) {
      const std::vector<double>& taps = h[static_cast<size_t>(p)];
      double y = 0;
      if (inside) {
        const float* x = samples.data() + (m - kReach + 1);
        for (int j = 0; j < 2 * kReach; ++j) y += taps[static_cast<size_t>(j)] * x[j];
      } else {
        for (int j = 0; j < 2 * kReach; ++j) y += taps[static_cast<size_t>(j)] * at(m + j - kReach + 1);
      }
      peak = std::max(peak, std::fabs(y));
    }
    // A peak between m and m + 1 is credited to sample m, and those outside the clip to its first
    // or last sample.
    float& slot = out[static_cast<size_t>(std::clamp(m, 0L, n - 1))];
    slot = std::max(slot, static_cast<float>(peak));
  }
  return out;
}

double TruePeakDb(std::span<const float> samples, bool loop) {
  double peak = 0;
  for (float p : InterSamplePeaks(samples, loop)) peak = std::max(peak, static_cast<double>(p));
  return peak > 0 ? 20.0 * std::log10(peak) : kSilence;
}

double EnergyShareBetween(std::span<const float> samples, int sampleRate, double lo, double hi) {
  if (samples.empty()) return 0;
  double binHz = 1;
  const std::vector<double> power = PowerSpectrum(samples, sampleRate, binHz);
  double total = 0, band = 0;
  for (size_t i = 0; i < power.size(); ++i) {
    total += power[i];
    const double f = static_cast<double>(i) * binHz;
    // The upper bound is exclusive, so neighbouring bands never share a bin. Including the topmost
    // bin takes a hi above half the sample rate.
    if (f >= lo && f < hi) band += power[i];
  }
  return total > 0 ? band / total : 0.0;
}

double EnergyShareBelow(std::span<const float> samples, int sampleRate, double cutoff) {
  return EnergyShareBetween(samples, sampleRate, 0.0, cutoff);
}

// The cutoff must lie above 0 and below half the sample rate. This q gives the flattest passband,
// 3 dB down at the cutoff.
void HighPass(std::span<float> samples, int sampleRate, double cutoff) {
  const double k = std::tan(kPi * cutoff / sampleRate);
  const double q = std::numbers::sqrt2 / 2.0;
  const double norm = 1.0 / (1.0 + k / q + k * k);
  // Unlike the weighting filter, the numerator is scaled here, so the highest frequencies pass at
  // gain 1.
  Biquad f{norm, -2.0 * norm, norm, 2.0 * (k * k - 1.0) * norm, (1.0 - k / q + k * k) * norm};
  for (float& s : samples) s = static_cast<float>(f.Step(s));
}

}  // namespace synth
