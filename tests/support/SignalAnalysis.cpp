/*
 * Takes measurements from recorded float samples: level, frequency, breaks in a tone, purity of a
 * tone and delay between two recordings. The functions keep no state, so they can be called in any
 * order; interleaved audio goes through `channel` first, as the others read their span as one
 * continuous signal. Sums are kept in double even though the samples are float. Input too short to
 * measure gives 0 or an empty list.
 */
#include "support/SignalAnalysis.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace olbrix::test {

// Takes every `channels`-th sample from `index` on: six samples in two channels with index 1 give
// samples 1, 3 and 5. The guard also keeps zero channels from dividing by zero and from a loop
// that never advances.
std::vector<float> channel(std::span<const float> interleaved, std::size_t channels, std::size_t index)
{
    std::vector<float> result;
    if (channels == 0 || index >= channels)
        return result;
    result.reserve(interleaved.size() / channels);
    for (std::size_t i = index; i < interleaved.size(); i += channels)
        result.push_back(interleaved[i]);
    return result;
}

float peak(std::span<const float> samples)
{
    float result = 0;
    for (float s : samples)
        result = std::max(result, std::fabs(s));
    return result;
}

// Starts at the second sample, so an empty span or a single sample gives 0.
double largestStep(std::span<const float> samples)
{
    double largest = 0;
    for (std::size_t k = 1; k < samples.size(); ++k)
        largest = std::max(largest, double(std::fabs(samples[k] - samples[k - 1])));
    return largest;
}

double rms(std::span<const float> samples)
{
    if (samples.empty())
        return 0;
    double sum = 0;
    for (float s : samples)
        sum += double(s) * s;
    return std::sqrt(sum / double(samples.size()));
}

// A linear 1 gives 0 dB and 0.5 about -6.02. Negative input gives -inf like 0, as it has no
// logarithm.
double toDbfs(double linear)
{
    return linear > 0 ? 20.0 * std::log10(linear) : -std::numeric_limits<double>::infinity();
}

double rmsDbfs(std::span<const float> samples)
{
    return toDbfs(rms(samples));
}

double estimateFrequency(std::span<const float> samples, double sampleRate)
{
    double first = -1;
    double last = -1;
    int crossings = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        // Below zero on one side, zero or above on the other: a sample of exactly 0 counts as one
        // crossing, not two.
        if (samples[i - 1] < 0 && samples[i] >= 0) {
            // Where the line between both samples meets zero. For -0.25 and 0.75 the fraction is
            // -0.25 / -1 = 0.25, a quarter of a sample after i - 1.
            const double at = double(i - 1) + samples[i - 1] / double(samples[i - 1] - samples[i]);
            if (first < 0)
                first = at;
            last = at;
            ++crossings;
        }
    }
    if (crossings < 2 || last <= first)
        return 0;
    // N crossings enclose N - 1 periods. Crossings at 10, 58 and 106 at 48000 Hz give 48000 * 2 /
    // 96 = 1000 Hz.
    return sampleRate * double(crossings - 1) / (last - first);
}

double toneAmplitude(std::span<const float> samples, double sampleRate, double frequency)
{
    if (samples.empty())
        return 0;
    const double w = 2.0 * std::numbers::pi * frequency / sampleRate;
    double re = 0;
    double im = 0;
    for (std::size_t n = 0; n < samples.size(); ++n) {
        re += samples[n] * std::cos(w * double(n));
        im -= samples[n] * std::sin(w * double(n));
    }
    // A sine of amplitude A sums to about A * N / 2 against its own phasor, hence the 2 / N. The
    // hypotenuse makes the result independent of phase. Over a span that is not a whole number of
    // cycles the reading is approximate.
    return 2.0 * std::hypot(re, im) / double(samples.size());
}

int countDiscontinuities(std::span<const float> samples, float threshold, std::size_t mergeWithin)
{
    int count = 0;
    std::size_t lastHit = 0;
    bool any = false;
    for (std::size_t i = 2; i < samples.size(); ++i) {
        // After 0.1 and 0.2 the line predicts 0.3. One odd sample also spoils the predictions of
        // the two samples after it, which is why neighbouring hits are merged.
        const float predicted = 2.0f * samples[i - 1] - samples[i - 2];
        if (std::fabs(samples[i] - predicted) <= threshold)
            continue;
        // The distance runs from the last hit, not the last one counted, so a long run stays one.
        // With `mergeWithin` 8, hits at 100, 107 and 114 count once and one at 123 counts anew.
        // `any` is needed because `lastHit` means nothing before the first hit.
        if (!any || i - lastHit > mergeWithin)
            ++count;
        any = true;
        lastHit = i;
    }
    return count;
}

int countSineDiscontinuities(std::span<const float> samples, double sampleRate, double frequency,
    float threshold, std::size_t mergeWithin)
{
    return int(sineDiscontinuities(samples, sampleRate, frequency, threshold, mergeWithin).size());
}

std::vector<std::size_t> sineDiscontinuities(std::span<const float> samples, double sampleRate,
    double frequency, float threshold, std::size_t mergeWithin)
{
    // The recurrence holds for a sine of any level and phase, so neither has to be known.
    const double twoCos = 2.0 * std::cos(2.0 * std::numbers::pi * frequency / sampleRate);
    std::vector<std::size_t> starts;
    std::size_t lastHit = 0;
    for (std::size_t i = 2; i < samples.size(); ++i) {
        const double predicted = twoCos * samples[i - 1] - samples[i - 2];
        if (std::fabs(samples[i] - predicted) <= threshold)
            continue;
        // Only the first hit of a run is stored; later ones just move `lastHit` on and extend the
        // run.
        if (starts.empty() || i - lastHit > mergeWithin)
            starts.push_back(i);
        lastHit = i;
    }
    return starts;
}

// `others` must be in ascending order for the binary search, as `sineDiscontinuities` returns it.
// The result keeps the order of `breaks`.
std::vector<std::size_t> breaksApart(
    const std::vector<std::size_t>& breaks, const std::vector<std::size_t>& others, std::size_t within)
{
    std::vector<std::size_t> apart;
    for (const std::size_t at : breaks) {
        // The lower end stops at 0 because the unsigned subtraction would wrap. For a break at 100
        // and `within` 5, the first other place from 95 on decides: 105 still drops the break, 106
        // keeps it.
        const auto next = std::lower_bound(others.begin(), others.end(), at > within ? at - within : 0);
        if (next == others.end() || *next > at + within)
            apart.push_back(at);
    }
    return apart;
}

double toneErrorDb(
    std::span<const float> samples, double sampleRate, double frequency, int periods, std::size_t window)
{
    const double w = 2.0 * std::numbers::pi * frequency / sampleRate;
    // The averaging length in samples: 10 periods of 1000 Hz at 48000 Hz are 480.
    const auto span = std::size_t(std::llround(double(periods) * sampleRate / frequency));
    // This length guarantees at least one full window below, so +inf cannot come from having
    // measured nothing.
    if (span == 0 || samples.size() < 2 * span + window)
        return 0;
    // The signal turned down to 0 Hz and averaged twice over `span` (a triangle): the tone's
    // phasor. Twice, because a tone a little off `frequency` leaves its image at twice the
    // frequency a little off the average's null.
    const std::size_t n = samples.size();
    // Running sums with a leading 0: the sum over [i, i + span) is entry i + span less entry i,
    // whatever the span.
    std::vector<double> re(n + 1, 0.0);
    std::vector<double> im(n + 1, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        const double phase = std::fmod(w * double(i), 2.0 * std::numbers::pi);
        re[i + 1] = re[i] + samples[i] * std::cos(phase);
        im[i + 1] = im[i] + samples[i] * std::sin(phase);
    }
    // The number of places where a whole span fits: 7 for 10 samples and a span of 4. The second
    // running sum, over these averages, has one entry more.
    const std::size_t once = n + 1 - span;
    std::vector<double> re2(once + 1, 0.0);
    std::vector<double> im2(once + 1, 0.0);
    for (std::size_t i = 0; i < once; ++i) {
        re2[i + 1] = re2[i] + (re[i + span] - re[i]) / double(span);
        im2[i + 1] = im2[i] + (im[i + span] - im[i]) / double(span);
    }
    // The phasor averaged around sample i starts its first average at i - span + 1 (centred
    // within half a sample).
    const std::size_t lead = span - 1;
    double worst = std::numeric_limits<double>::infinity();
    // Begins where the phasor of the first sample has all its averages, and stops while those of
    // the last one still exist. Samples at the end that fill no whole window are not measured.
    for (std::size_t start = lead; start + window + span <= n; start += window) {
        double error = 0;
        double tone = 0;
        for (std::size_t i = start; i < start + window; ++i) {
            const std::size_t from = i - lead;
            // Averaging the tone times its own cosine or sine leaves half the amplitude; the
            // factor 2 restores it.
            const double a = 2.0 * (re2[from + span] - re2[from]) / double(span);
            const double b = 2.0 * (im2[from + span] - im2[from]) / double(span);
            const double phase = std::fmod(w * double(i), 2.0 * std::numbers::pi);
            const double model = a * std::cos(phase) + b * std::sin(phase);
            error += (samples[i] - model) * (samples[i] - model);
            tone += model * model;
        }
        if (tone <= 0)
            return 0;
        // A window without error would divide by zero, so it leaves `worst` as it is. The result
        // turns negative when the rest is stronger than the tone.
        if (error > 0)
            worst = std::min(worst, 10.0 * std::log10(tone / error));
    }
    return worst;
}

long crossCorrelationLag(std::span<const float> reference, std::span<const float> delayed, long maxLag)
{
    return crossCorrelationLagWithin(reference, delayed, -maxLag, maxLag);
}

// Tries each lag and keeps the highest sum of products. The sums are not scaled by overlap or
// level. On a tie the smallest lag wins, and a range with `minLag` above `maxLag` gives 0.
long crossCorrelationLagWithin(
    std::span<const float> reference, std::span<const float> delayed, long minLag, long maxLag)
{
    long best = 0;
    double bestScore = -std::numeric_limits<double>::infinity();
    const long n = long(std::min(reference.size(), delayed.size()));
    for (long lag = minLag; lag <= maxLag; ++lag) {
        double score = 0;
        // Keeps both indices within the common length. With n = 10, lag 3 pairs delayed 3..9 with
        // reference 0..6, and lag -3 pairs delayed 0..6 with reference 3..9.
        for (long i = std::max(0L, lag); i < n && i - lag < n; ++i)
            score += double(delayed[i]) * reference[i - lag];
        if (score > bestScore) {
            bestScore = score;
            best = lag;
        }
    }
    return best;
}

} // namespace olbrix::test
