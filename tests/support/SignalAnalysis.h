#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace olbrix::test {

/// One channel of interleaved samples.
std::vector<float> channel(std::span<const float> interleaved, std::size_t channels, std::size_t index);

/// Largest absolute sample; 0 for no samples.
float peak(std::span<const float> samples);
/// The largest difference between neighbouring samples (a step shows against a tone's own).
double largestStep(std::span<const float> samples);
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

/// Places where a tone at `frequency` leaves its course: the sample differs from the prediction a
/// pure sine of that frequency makes from the two before it (x[n] = 2cos(w)x[n-1] - x[n-2]) by
/// more than `threshold`. A drop-out, a repeat or a jump of a fraction of a sample shows; a slow
/// change of pitch or level does not. Hits closer than `mergeWithin` samples count as one.
int countSineDiscontinuities(std::span<const float> samples, double sampleRate, double frequency,
    float threshold = 1e-3f, std::size_t mergeWithin = 64);
/// Where those discontinuities begin, in samples, in order.
std::vector<std::size_t> sineDiscontinuities(std::span<const float> samples, double sampleRate,
    double frequency, float threshold = 1e-3f, std::size_t mergeWithin = 64);
/// The places of `breaks` with none of `others` within `within` samples: a signal's own breaks
/// beside those it shares with another recorded in the same take.
std::vector<std::size_t> breaksApart(
    const std::vector<std::size_t>& breaks, const std::vector<std::size_t>& others, std::size_t within);

/// How far everything but a tone at `frequency` lies below the tone, in dB (the worst of
/// consecutive windows of `window` samples). The tone is followed through slow changes of its
/// phase and level (averaged over `periods` of its cycles, which must span a whole number of
/// samples), so a slowly corrected pitch is no error, while noise, images, clicks and drop-outs are.
/// +inf for a signal with no error at all, 0 when the rest is as strong as the tone.
double toneErrorDb(std::span<const float> samples, double sampleRate, double frequency, int periods = 10,
    std::size_t window = 4800);

/// The lag (in samples, within ±maxLag) at which `delayed` best matches `reference`: delayed[n] ≈
/// reference[n - lag].
long crossCorrelationLag(std::span<const float> reference, std::span<const float> delayed, long maxLag);
/// The same, searching lags from `minLag` to `maxLag` only.
long crossCorrelationLagWithin(
    std::span<const float> reference, std::span<const float> delayed, long minLag, long maxLag);

} // namespace olbrix::test
