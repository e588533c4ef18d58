#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace olbrix::test {

/// One channel of interleaved samples.
std::vector<float> channel(std::span<const float> interleaved, std::size_t channels, std::size_t index);

/// Largest absolute sample; 0 for no samples.
float peak(std::span<const float> samples);
/// Root mean square; 0 for no samples.
double rms(std::span<const float> samples);
/// Level in dB relative to full scale (-inf for 0).
double toDbfs(double linear);
double rmsDbfs(std::span<const float> samples);

/// Frequency of a periodic signal from its rising zero crossings, interpolated between samples;
/// 0 when fewer than two crossings are found.
double estimateFrequency(std::span<const float> samples, double sampleRate);
/// Amplitude of the component at `frequency` (Goertzel over the whole span): a full-scale sine reads 1.
double toneAmplitude(std::span<const float> samples, double sampleRate, double frequency);

/// Places where the signal leaves its own smooth course: the sample differs from the straight-line
/// prediction of the two before it by more than `threshold`. Hits closer than `mergeWithin` samples
/// count as one discontinuity. Meant for tones well below the sample rate.
int countDiscontinuities(
    std::span<const float> samples, float threshold = 0.05f, std::size_t mergeWithin = 8);

/// The lag (in samples, within ±maxLag) at which `delayed` best matches `reference`: delayed[n] ≈
/// reference[n - lag].
long crossCorrelationLag(std::span<const float> reference, std::span<const float> delayed, long maxLag);

} // namespace olbrix::test
