#pragma once
// Loudness and peak measures for the synthesised clips (mono), after ITU-R BS.1770: K-weighting
// (a high shelf near 1.7 kHz and a high-pass near 38 Hz), mean square, -0.691 + 10 log10.
// The bank levels every clip with these, and the tests check the shipped clips with them.
#include <span>
#include <vector>

namespace synth {

/// Loudness in LUFS of the loudest 400 ms window anywhere in the clip (the momentary loudness's
/// maximum). A clip shorter than the window counts as padded with silence, so a 50 ms click is
/// not rated as loud as a 400 ms tone of the same level. Silence gives -inf.
double MaxMomentaryLufs(std::span<const float> samples, int sampleRate);

/// Integrated loudness in LUFS: 400 ms blocks overlapping by 75 %, an absolute gate at -70 LUFS
/// and a relative gate 10 LU below the mean of the blocks that passed it. For long clips (music);
/// a clip shorter than one block is measured as that one block. Silence gives -inf.
double IntegratedLufs(std::span<const float> samples, int sampleRate);

/// True peak in dBTP: the largest magnitude of the signal reconstructed at four times the
/// sample rate (a 4-phase windowed-sinc interpolator), never below the sample peak. A looping
/// clip is measured across its seam too. Silence gives -inf.
double TruePeakDb(std::span<const float> samples, bool loop = false);

/// Per sample, the largest magnitude of it and of the three reconstructed points after it (what
/// TruePeakDb takes the maximum of); the rings before the first and after the last sample count
/// towards the end samples.
std::vector<float> InterSamplePeaks(std::span<const float> samples, bool loop = false);

/// Share (0..1) of the clip's energy below `cutoff` Hz, from its spectrum (0 for silence).
double EnergyShareBelow(std::span<const float> samples, int sampleRate, double cutoff);

/// Energy share (0..1) between lo and hi Hz.
double EnergyShareBetween(std::span<const float> samples, int sampleRate, double lo, double hi);

/// The clip through a 2nd-order Butterworth high-pass at `cutoff` Hz (what a phone speaker
/// leaves of the low end), for measuring what such a speaker plays.
void HighPass(std::span<float> samples, int sampleRate, double cutoff);

}  // namespace synth
