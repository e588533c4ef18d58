#include "audio/RingRateMatcher.h"

#include "audio/Precondition.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace olbrix {

namespace {

// The compensation is spread over this many output frames and set again every cycle, so it never
// runs out. libswresample applies it in steps of 2^-20 of the ratio (~0.95 ppm), cut toward zero:
// a correction under one step applies none, and the loop's integral, seeing the delay still move,
// carries it to the next step.
constexpr int kCompensationDistance = 1 << 26;
// Loop: natural frequency 0.1 Hz, damping 0.8 (a 100 ppm step settles in a few seconds and the
// loop ignores anything that changes within a cycle).
constexpr double kNaturalFrequency = 2.0 * std::numbers::pi * 0.1;
constexpr double kDamping = 0.8;
// Resampler quality: 32 taps, 1024 phases interpolated linearly.
constexpr int kFilterSize = 32;
constexpr int kPhaseShift = 10;
// The most error a fill seen without time feeds the loop, in frames.
constexpr double kFillErrorLimit = 8.0;
// A delay this far above the target is not steered back over minutes but placed again.
constexpr std::int64_t kReplaceAboveFrames = 1024;

// An input of no frames that is not the end of the stream (a null list would flush the filter).
const std::uint8_t* kNoInput[AV_NUM_DATA_POINTERS] = {};

} // namespace

RingRateMatcher::RingRateMatcher(std::shared_ptr<AudioRingBuffer> ring, Setup setup)
    : m_ring(std::move(ring))
    , m_setup(setup)
{
    requirePrecondition(m_ring && m_setup.channels == m_ring->channelCount() && m_setup.maxFrames > 0
            && m_setup.sampleRate > 0,
        "RingRateMatcher: the ring, channels, render limit and rate must agree");
    // Room for one render's input at the fastest ratio, plus the resampler's own margin.
    m_scratchFrames = m_setup.maxFrames + m_setup.maxFrames / 256 + 64;
    m_scratch.assign(std::size_t(m_scratchFrames * m_setup.channels), 0.0f);
    m_discard.assign(std::size_t(m_setup.maxFrames), 0.0f);
    m_outPointers.assign(std::size_t(m_setup.channels), nullptr);
    m_outPlanes.assign(std::size_t(m_setup.channels), nullptr);
    m_fadeFrames = std::max<std::int64_t>(1, framesOf(kFadeInSeconds));
    m_crossfade.assign(std::size_t(m_fadeFrames * m_setup.channels), 0.0f);
    build();
    restart(m_setup.maxFrames);
}

RingRateMatcher::~RingRateMatcher()
{
    swr_free(&m_context);
}

// A fresh resampler at equal rates with compensation switched on. Its compensation filter bank is
// built here by a first compensation, and its working buffers by the warm-up, so the render
// thread only ever reuses them.
void RingRateMatcher::build()
{
    swr_free(&m_context);
    AVChannelLayout layout;
    av_channel_layout_default(&layout, int(m_setup.channels));
    const int rate = int(std::lround(m_setup.sampleRate));
    const bool made = swr_alloc_set_opts2(&m_context, &layout, AV_SAMPLE_FMT_FLTP, rate, &layout,
                          AV_SAMPLE_FMT_FLT, rate, 0, nullptr)
        >= 0;
    av_channel_layout_uninit(&layout);
    requirePrecondition(made, "RingRateMatcher: the resampler refused the format");
    av_opt_set_int(m_context, "filter_size", kFilterSize, 0);
    av_opt_set_int(m_context, "phase_shift", kPhaseShift, 0);
    av_opt_set_int(m_context, "linear_interp", 1, 0);
    av_opt_set_int(m_context, "exact_rational", 1, 0);
    av_opt_set_int(m_context, "flags", SWR_FLAG_RESAMPLE, 0);
    requirePrecondition(swr_init(m_context) >= 0
            && swr_set_compensation(m_context, 1, kCompensationDistance) >= 0
            && swr_set_compensation(m_context, 0, 0) >= 0,
        "RingRateMatcher: the resampler does not start");
    warmUp();
}

void RingRateMatcher::warmUp()
{
    std::fill(m_scratch.begin(), m_scratch.end(), 0.0f);
    const std::uint8_t* in[1] = { reinterpret_cast<const std::uint8_t*>(m_scratch.data()) };
    std::fill(m_outPointers.begin(), m_outPointers.end(), reinterpret_cast<std::uint8_t*>(m_discard.data()));
    // Twice the largest input, taken while little output fits, sizes the input buffers for any
    // render; then everything that can come out is taken, leaving only the filter's history.
    for (int pass = 0; pass < 2; ++pass)
        swr_convert(m_context, m_outPointers.data(), 1, in, int(m_scratchFrames));
    while (swr_convert(m_context, m_outPointers.data(), int(m_setup.maxFrames), kNoInput, 0) > 0) { }
    m_lookAhead = std::int64_t(std::ceil(std::max(0.0, resamplerDelay()))) + 2;
}

std::int64_t RingRateMatcher::framesOf(double seconds) const
{
    return std::llround(m_setup.sampleRate * seconds);
}

void RingRateMatcher::restart(std::int64_t cycleFrames, std::uint32_t clockDomain)
{
    build();
    m_cycleFrames = std::clamp<std::int64_t>(cycleFrames, 1, m_setup.maxFrames);
    m_clockDomain = clockDomain;
    m_targetFixed = false;
    m_timedMode = false;
    m_producerLate = false;
    m_placedFrames = m_cycleFrames;
    m_onTimeFrames = 0;
    m_waitFrames = framesOf(kOnTimeSeconds);
    m_sinceReturn = -1;
    m_fadeDone = 0;
    m_fadeHold = 0;
    m_lastHostTime = kNoTime;
    m_lastSteerTime = kNoTime;
    m_integral = 0;
    m_step = 1.0;
    m_target.store(m_cycleFrames + m_lookAhead + kHeadroomFrames, std::memory_order_relaxed);
    m_correction.store(0, std::memory_order_relaxed);
    m_delayError.store(0, std::memory_order_relaxed);
    m_playing.store(false, std::memory_order_relaxed);
    m_sameClock.store(false, std::memory_order_relaxed);
}

void RingRateMatcher::resetCounters()
{
    m_underruns.exchange(0, std::memory_order_relaxed);
    m_shortReadFrames.exchange(0, std::memory_order_relaxed);
}

void RingRateMatcher::setCorrection(double correction)
{
    m_step = 1.0 + correction;
    const auto delta = int(std::lround(-correction * double(kCompensationDistance)));
    swr_set_compensation(m_context, delta, kCompensationDistance);
    m_correction.store(correction, std::memory_order_relaxed);
}

// Input frames taken in that have not come out yet, counted from the next output frame.
double RingRateMatcher::resamplerDelay() const
{
    const auto base = std::int64_t(std::llround(m_setup.sampleRate)) * 1024;
    return double(swr_get_delay(m_context, base)) / 1024.0;
}

bool RingRateMatcher::producerOnOwnClock(AudioRingBuffer::Stamp& stamp) const
{
    return m_clockDomain != 0 && m_ring->latestStamp(stamp) && stamp.time.clockDomain == m_clockDomain;
}

RingRateMatcher::Measure RingRateMatcher::measure(std::uint64_t hostTime) const
{
    Measure m;
    // The input frame the next output frame plays.
    const double reading = double(m_ring->consumedFrames()) - resamplerDelay();
    AudioRingBuffer::Stamp stamp;
    if (hostTime != kNoTime && m_ring->latestStamp(stamp)) {
        const double perNanosecond = m_setup.sampleRate * 1e-9;
        const auto since = double(std::int64_t(hostTime - stamp.time.firstFrameHostTime));
        const double producer = double(stamp.firstFrame) + since * perNanosecond;
        m.valid = true;
        m.timed = true;
        m.delay = producer - reading;
        m.lag = std::max(0.0,
            double(std::int64_t(stamp.time.deliveredHostTime - stamp.time.firstFrameHostTime))
                * perNanosecond);
        return m;
    }
    const std::int64_t fill = m_ring->fillLevelFrames();
    if (fill > 0) {
        m.valid = true;
        m.delay = double(m_ring->consumedFrames() + fill) - reading;
    }
    return m;
}

std::int64_t RingRateMatcher::place(std::uint64_t hostTime, std::int64_t frames)
{
    AudioRingBuffer::Stamp stamp;
    if (producerOnOwnClock(stamp))
        return placeOnOwnClock(stamp, hostTime, frames);
    return placeResampled(hostTime, frames);
}

// On one clock the reader starts where the producer stands when the producer's block for this cycle
// is already there (same cycle, same time), else a cycle before the ring's end (the producer's block
// comes later in the cycle). Once the producer came late it is met at that larger delay until it
// has been on time for a while (see `onTimeLongEnough`).
std::int64_t RingRateMatcher::placeOnOwnClock(
    const AudioRingBuffer::Stamp& stamp, std::uint64_t hostTime, std::int64_t frames)
{
    const std::int64_t fill = m_ring->fillLevelFrames();
    if (fill <= 0)
        return frames;
    const std::int64_t consumed = m_ring->consumedFrames();
    const std::int64_t written = consumed + fill;
    const std::int64_t producer = producerFrame(stamp, hostTime);
    if (producer == written) {
        m_producerLate = true;
        noteLate();
    }
    const std::int64_t delay
        = std::max({ producer + frames - written, m_producerLate ? frames : 0, std::int64_t(0) });
    const std::int64_t start = producer - delay;
    std::int64_t silence = 0;
    if (start >= consumed)
        m_ring->skip(start - consumed);
    else
        silence = consumed - start;
    if (silence >= frames)
        return frames;
    m_placedFrames = frames;
    m_onTimeFrames = 0;
    m_placements.fetch_add(1, std::memory_order_relaxed);
    m_target.store(delay, std::memory_order_relaxed);
    m_targetFixed = true;
    m_sameClock.store(true, std::memory_order_relaxed);
    m_correction.store(0, std::memory_order_relaxed);
    m_delayError.store(0, std::memory_order_relaxed);
    m_fadeDone = 0;
    m_fadeHold = 0;
    m_playing.store(true, std::memory_order_relaxed);
    return silence;
}

// On time: the producer's block of this cycle is in, the reader stands the delay behind its first
// frame, and it holds the whole cycle, so the cycle can be read with no delay at all.
bool RingRateMatcher::onTimeLongEnough(
    const AudioRingBuffer::Stamp& stamp, std::uint64_t hostTime, std::int64_t frames)
{
    if (m_sinceReturn >= 0) {
        m_sinceReturn += frames;
        if (m_sinceReturn >= framesOf(kSettleSeconds)) {
            m_sinceReturn = -1;
            m_waitFrames = framesOf(kOnTimeSeconds);
        }
    }
    const std::int64_t target = targetFrames();
    if (target <= 0)
        return false;
    const bool onTime = hostTime != kNoTime && hostTime == stamp.time.firstFrameHostTime
        && stamp.firstFrame - m_ring->consumedFrames() == target
        && m_ring->fillLevelFrames() >= target + frames;
    m_onTimeFrames = onTime ? m_onTimeFrames + frames : 0;
    return m_onTimeFrames >= m_waitFrames;
}

void RingRateMatcher::noteLate()
{
    if (m_sinceReturn >= 0)
        m_waitFrames = std::min(2 * m_waitFrames, framesOf(kLongestWaitSeconds));
    m_sinceReturn = -1;
    m_onTimeFrames = 0;
}

// The audio `shift` frames on fades in while the audio it replaces fades out, along a raised cosine
// (no corner at either end), over the first frames of the cycle (at most the fade-in's length, the
// shift and the cycle). A return drops the held delay so; a ring holding too much drops its extra.
std::int64_t RingRateMatcher::crossfadeAhead(float* const* out, std::int64_t frames, std::int64_t shift)
{
    const std::int64_t fade = std::min({ m_fadeFrames, shift, frames });
    const std::int64_t old = m_ring->read(m_crossfade.data(), fade);
    m_ring->skip(shift - old);
    const std::int64_t produced = copy(out, 0, frames);
    const std::int64_t channels = m_setup.channels;
    for (std::int64_t i = 0; i < std::min(old, produced); ++i) {
        const auto in = float(0.5 - 0.5 * std::cos(std::numbers::pi * double(i + 1) / double(fade + 1)));
        for (std::int64_t c = 0; c < channels; ++c)
            out[c][i] = m_crossfade[std::size_t(i * channels + c)] * (1.0f - in) + out[c][i] * in;
    }
    if (m_returning) {
        m_returning = false;
        m_target.store(0, std::memory_order_relaxed);
        m_returns.fetch_add(1, std::memory_order_relaxed);
        m_producerLate = false;
        m_onTimeFrames = 0;
        m_sinceReturn = 0;
    }
    return produced;
}

// A cycle much longer or shorter than the one the audio was placed for: the graph's cycle changed.
// (A rate bridge moves a cycle by a frame or two.)
bool RingRateMatcher::cycleChanged(std::int64_t frames) const
{
    return frames > m_placedFrames + m_placedFrames / 8 || 2 * frames <= m_placedFrames;
}

// Where the producer stands for this cycle, as placing the audio counts it: at the start of its
// block of this cycle when that is in, else at the ring's end.
std::int64_t RingRateMatcher::producerFrame(const AudioRingBuffer::Stamp& stamp, std::uint64_t hostTime) const
{
    if (hostTime != kNoTime && hostTime == stamp.time.firstFrameHostTime)
        return stamp.firstFrame;
    return m_ring->consumedFrames() + m_ring->fillLevelFrames();
}

std::int64_t RingRateMatcher::placeResampled(std::uint64_t hostTime, std::int64_t frames)
{
    const Measure m = measure(hostTime);
    if (!m.valid)
        return frames;
    if (!m_targetFixed || isSameClock()) {
        // A producer that hands a block over only after capturing it is that much behind its
        // stamps; the output cycle and the resampler's look-ahead come on top. Without time the
        // fill a cycle finds drops by a whole producer block whenever the two cycles slide past
        // each other: the target keeps one block in hand for that.
        const auto lag = m.timed ? std::int64_t(std::ceil(m.lag - 1e-6))
                                 : std::max<std::int64_t>(m_ring->largestBlockFrames(), 0);
        m_target.store(lag + m_cycleFrames + m_lookAhead + kHeadroomFrames, std::memory_order_relaxed);
        m_targetFixed = true;
    }
    m_timedMode = m.timed;
    const double excess = m.delay - double(targetFrames());
    std::int64_t silence = 0;
    if (excess >= 0)
        m_ring->skip(std::llround(excess));
    else if (m.timed)
        silence = std::llround(-excess);
    else
        return frames; // without time the audio can only start whole cycles later
    if (silence >= frames)
        return frames;
    m_sameClock.store(false, std::memory_order_relaxed);
    m_placements.fetch_add(1, std::memory_order_relaxed);
    m_fadeDone = 0;
    m_fadeHold = std::llround(std::max(0.0, resamplerDelay()));
    m_playing.store(true, std::memory_order_relaxed);
    m_lastSteerTime = hostTime;
    return silence;
}

void RingRateMatcher::steer(std::uint64_t hostTime)
{
    const Measure m = measure(m_timedMode ? hostTime : kNoTime);
    if (!m.valid || m.timed != m_timedMode)
        return;
    const double measured = m.delay - double(targetFrames());
    m_delayError.store(measured, std::memory_order_relaxed);
    if (measured > double(kReplaceAboveFrames)) {
        m_ring->skip(std::llround(measured));
        return;
    }
    // A fill seen without time jumps by a block when the cycles slide past each other; the loop
    // follows such a jump slowly instead of bending the pitch for it.
    const double error = m.timed ? measured : std::clamp(measured, -kFillErrorLimit, kFillErrorLimit);
    double seconds = double(m_cycleFrames) / m_setup.sampleRate;
    if (hostTime != kNoTime && m_lastSteerTime != kNoTime && hostTime > m_lastSteerTime)
        seconds = double(hostTime - m_lastSteerTime) * 1e-9;
    m_lastSteerTime = hostTime;
    const double kp = 2.0 * kDamping * kNaturalFrequency / m_setup.sampleRate;
    const double ki = kNaturalFrequency * kNaturalFrequency / m_setup.sampleRate;
    m_integral = std::clamp(m_integral + ki * error * seconds, -kMaxCorrection, kMaxCorrection);
    setCorrection(std::clamp(kp * error + m_integral, -kMaxCorrection, kMaxCorrection));
}

namespace {

// Interleaved frames into planes, from frame `at` of each plane on.
void deinterleave(
    const float* in, std::int64_t channels, float* const* out, std::int64_t at, std::int64_t frames)
{
    if (channels == 2) {
        float* left = out[0] + at;
        float* right = out[1] + at;
        for (std::int64_t i = 0; i < frames; ++i) {
            left[i] = in[2 * i];
            right[i] = in[2 * i + 1];
        }
        return;
    }
    for (std::int64_t c = 0; c < channels; ++c) {
        float* plane = out[c] + at;
        const float* from = in + c;
        for (std::int64_t i = 0; i < frames; ++i)
            plane[i] = from[i * channels];
    }
}

} // namespace

std::int64_t RingRateMatcher::copy(float* const* out, std::int64_t from, std::int64_t frames)
{
    const std::int64_t got = m_ring->read(m_scratch.data(), frames - from);
    deinterleave(m_scratch.data(), m_setup.channels, out, from, got);
    return from + got;
}

std::int64_t RingRateMatcher::resample(float* const* out, std::int64_t from, std::int64_t frames)
{
    auto at = [this, out](std::int64_t frame) {
        for (std::int64_t c = 0; c < m_setup.channels; ++c)
            m_outPointers[std::size_t(c)] = reinterpret_cast<std::uint8_t*>(out[c] + frame);
        return m_outPointers.data();
    };
    std::int64_t produced = from;
    const int flushed = swr_convert(m_context, at(produced), int(frames - produced), kNoInput, 0);
    produced += std::max(flushed, 0);
    const std::uint8_t* in[1] = { reinterpret_cast<const std::uint8_t*>(m_scratch.data()) };
    for (int pass = 0; pass < 3 && produced < frames; ++pass) {
        const std::int64_t needed = frames - produced;
        const auto wanted = std::min<std::int64_t>(m_scratchFrames,
            std::int64_t(std::ceil(double(needed) * m_step)) + (pass == 0 ? 2 : m_lookAhead));
        const std::int64_t got = m_ring->read(m_scratch.data(), wanted);
        if (got == 0)
            break;
        const int made = swr_convert(m_context, at(produced), int(needed), in, int(got));
        produced += std::max(made, 0);
    }
    return produced;
}

// Silent while the resampler still plays what it held before the audio was placed, then linear in
// gain, one step per frame, across cycles: frame k of the ramp has gain (k + 1) / length.
void RingRateMatcher::fadeIn(float* const* out, std::int64_t from, std::int64_t to)
{
    const std::int64_t end = std::min(to, from + (m_fadeHold + m_fadeFrames - m_fadeDone));
    for (std::int64_t i = from; i < end; ++i) {
        const std::int64_t k = m_fadeDone + (i - from) - m_fadeHold;
        const float gain = k < 0 ? 0.0f : float(k + 1) / float(m_fadeFrames);
        for (std::int64_t c = 0; c < m_setup.channels; ++c)
            out[c][i] *= gain;
    }
    m_fadeDone += std::max<std::int64_t>(0, end - from);
}

void RingRateMatcher::render(
    float* const* planes, std::int64_t planeCount, std::int64_t frames, std::uint64_t hostTime)
{
    frames = std::clamp<std::int64_t>(frames, 0, m_setup.maxFrames);
    if (frames == 0)
        return;
    const std::int64_t channels = m_setup.channels;
    float* const* out = routePlanes(planes, planeCount);
    const bool newCycle = hostTime == kNoTime || hostTime != m_lastHostTime;
    m_lastHostTime = hostTime;
    const bool wasEmpty = m_ring->fillLevelFrames() == 0;
    const std::int64_t shift = newCycle && isPlaying() ? followProducer(frames, hostTime) : 0;
    std::int64_t silence = 0;
    if (!isPlaying())
        silence = newCycle ? place(hostTime, frames) : frames;

    std::int64_t produced = silence;
    if (silence < frames)
        produced = shift > 0 ? crossfadeAhead(out, frames, shift)
            : isSameClock()  ? copy(out, silence, frames)
                             : resample(out, silence, frames);
    if (m_fadeDone < m_fadeHold + m_fadeFrames)
        fadeIn(out, silence, produced);
    for (std::int64_t c = 0; c < channels; ++c) {
        std::memset(out[c], 0, std::size_t(silence) * sizeof(float));
        std::memset(out[c] + produced, 0, std::size_t(frames - produced) * sizeof(float));
    }
    countShortfall(wasEmpty, silence, produced, frames);
    for (std::int64_t c = channels; c < planeCount; ++c)
        if (planes[c])
            std::memset(planes[c], 0, std::size_t(frames) * sizeof(float));
}

float* const* RingRateMatcher::routePlanes(float* const* planes, std::int64_t planeCount)
{
    // Channels nobody takes are rendered into a plane of their own and dropped.
    for (std::int64_t c = 0; c < m_setup.channels; ++c)
        m_outPlanes[std::size_t(c)] = c < planeCount && planes[c] ? planes[c] : m_discard.data();
    return m_outPlanes.data();
}

std::int64_t RingRateMatcher::followProducer(std::int64_t frames, std::uint64_t hostTime)
{
    AudioRingBuffer::Stamp stamp;
    // The producer changed clocks, or the graph's cycle changed: the audio is placed afresh.
    if (producerOnOwnClock(stamp) != isSameClock() || (isSameClock() && cycleChanged(frames))) {
        m_playing.store(false, std::memory_order_relaxed);
        return 0;
    }
    if (!isSameClock()) {
        steer(hostTime);
        return 0;
    }
    // On one clock the ring holds more than the delay allows when the output missed a cycle the
    // producer ran. A few cycles too many go with a crossfade, the producer's on-time run kept (it
    // was not late); more are placed afresh.
    const std::int64_t extra = producerFrame(stamp, hostTime) - m_ring->consumedFrames() - targetFrames();
    if (extra > kMostSkippedCycles * frames) {
        m_playing.store(false, std::memory_order_relaxed);
        return 0;
    }
    if (extra > 0) {
        m_skips.fetch_add(1, std::memory_order_relaxed);
        return extra;
    }
    if (!onTimeLongEnough(stamp, hostTime, frames))
        return 0;
    m_returning = true;
    return targetFrames();
}

// A cycle that wanted audio from an empty ring is an underrun (not before the producer's first
// block: nothing was late then); a cycle that played some and ran short pads the gap, which is
// counted in frames. Either way the audio is placed again once it is back.
void RingRateMatcher::countShortfall(
    bool wasEmpty, std::int64_t silence, std::int64_t produced, std::int64_t frames)
{
    if (wasEmpty && m_ring->largestBlockFrames() > 0 && (silence >= frames || produced < frames))
        m_underruns.fetch_add(1, std::memory_order_relaxed);
    if (silence < frames && produced < frames) {
        if (!(wasEmpty && produced == silence))
            m_shortReadFrames.fetch_add(std::uint64_t(frames - produced), std::memory_order_relaxed);
        m_playing.store(false, std::memory_order_relaxed);
        // On one clock a cycle runs short when the producer's block came after it.
        if (isSameClock()) {
            m_producerLate = true;
            noteLate();
        }
    }
}

} // namespace olbrix
