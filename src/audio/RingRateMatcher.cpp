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
// runs out; the ratio's resolution is one part in this (0.015 ppm).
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
    : ring_(std::move(ring))
    , setup_(setup)
{
    requirePrecondition(ring_ && setup_.channels == ring_->channelCount() && setup_.maxFrames > 0
            && setup_.sampleRate > 0,
        "RingRateMatcher: the ring, channels, render limit and rate must agree");
    // Room for one render's input at the fastest ratio, plus the resampler's own margin.
    scratchFrames_ = setup_.maxFrames + setup_.maxFrames / 256 + 64;
    scratch_.assign(std::size_t(scratchFrames_ * setup_.channels), 0.0f);
    planes_.assign(std::size_t(setup_.maxFrames * setup_.channels), 0.0f);
    outPointers_.assign(std::size_t(setup_.channels), nullptr);
    build();
    restart(setup_.maxFrames);
}

RingRateMatcher::~RingRateMatcher()
{
    swr_free(&context_);
}

// A fresh resampler at equal rates with compensation switched on. Its compensation filter bank is
// built here by a first compensation, and its working buffers by the warm-up, so the render
// thread only ever reuses them.
void RingRateMatcher::build()
{
    swr_free(&context_);
    AVChannelLayout layout;
    av_channel_layout_default(&layout, int(setup_.channels));
    const int rate = int(std::lround(setup_.sampleRate));
    const bool made = swr_alloc_set_opts2(
                          &context_, &layout, AV_SAMPLE_FMT_FLTP, rate, &layout, AV_SAMPLE_FMT_FLT, rate, 0, nullptr)
        >= 0;
    av_channel_layout_uninit(&layout);
    requirePrecondition(made, "RingRateMatcher: the resampler refused the format");
    av_opt_set_int(context_, "filter_size", kFilterSize, 0);
    av_opt_set_int(context_, "phase_shift", kPhaseShift, 0);
    av_opt_set_int(context_, "linear_interp", 1, 0);
    av_opt_set_int(context_, "exact_rational", 1, 0);
    av_opt_set_int(context_, "flags", SWR_FLAG_RESAMPLE, 0);
    requirePrecondition(swr_init(context_) >= 0 && swr_set_compensation(context_, 1, kCompensationDistance) >= 0
            && swr_set_compensation(context_, 0, 0) >= 0,
        "RingRateMatcher: the resampler does not start");
    warmUp();
}

void RingRateMatcher::warmUp()
{
    std::fill(scratch_.begin(), scratch_.end(), 0.0f);
    const std::uint8_t* in[1] = { reinterpret_cast<const std::uint8_t*>(scratch_.data()) };
    for (std::int64_t c = 0; c < setup_.channels; ++c)
        outPointers_[std::size_t(c)]
            = reinterpret_cast<std::uint8_t*>(planes_.data() + std::size_t(c * setup_.maxFrames));
    // Twice the largest input, taken while little output fits, sizes the input buffers for any
    // render; then everything that can come out is taken, leaving only the filter's history.
    for (int pass = 0; pass < 2; ++pass)
        swr_convert(context_, outPointers_.data(), 1, in, int(scratchFrames_));
    while (swr_convert(context_, outPointers_.data(), int(setup_.maxFrames), kNoInput, 0) > 0) { }
    lookAhead_ = std::int64_t(std::ceil(std::max(0.0, resamplerDelay()))) + 2;
}

void RingRateMatcher::restart(std::int64_t cycleFrames)
{
    build();
    cycleFrames_ = std::clamp<std::int64_t>(cycleFrames, 1, setup_.maxFrames);
    targetFixed_ = false;
    timedMode_ = false;
    lastHostTime_ = kNoTime;
    lastSteerTime_ = kNoTime;
    integral_ = 0;
    step_ = 1.0;
    target_.store(cycleFrames_ + lookAhead_ + kHeadroomFrames, std::memory_order_relaxed);
    correction_.store(0, std::memory_order_relaxed);
    delayError_.store(0, std::memory_order_relaxed);
    playing_.store(false, std::memory_order_relaxed);
}

void RingRateMatcher::resetCounters()
{
    underruns_.exchange(0, std::memory_order_relaxed);
    shortReadFrames_.exchange(0, std::memory_order_relaxed);
}

void RingRateMatcher::setCorrection(double correction)
{
    step_ = 1.0 + correction;
    const auto delta = int(std::lround(-correction * double(kCompensationDistance)));
    swr_set_compensation(context_, delta, kCompensationDistance);
    correction_.store(correction, std::memory_order_relaxed);
}

// Input frames taken in that have not come out yet, counted from the next output frame.
double RingRateMatcher::resamplerDelay() const
{
    const auto base = std::int64_t(std::llround(setup_.sampleRate)) * 1024;
    return double(swr_get_delay(context_, base)) / 1024.0;
}

RingRateMatcher::Measure RingRateMatcher::measure(std::uint64_t hostTime) const
{
    Measure m;
    // The input frame the next output frame plays.
    const double reading = double(ring_->consumedFrames()) - resamplerDelay();
    AudioRingBuffer::Stamp stamp;
    if (hostTime != kNoTime && ring_->latestStamp(stamp)) {
        const double perNanosecond = setup_.sampleRate * 1e-9;
        const auto since = double(std::int64_t(hostTime - stamp.time.firstFrameHostTime));
        const double producer = double(stamp.firstFrame) + since * perNanosecond;
        m.valid = true;
        m.timed = true;
        m.delay = producer - reading;
        m.lag = std::max(
            0.0, double(std::int64_t(stamp.time.deliveredHostTime - stamp.time.firstFrameHostTime)) * perNanosecond);
        return m;
    }
    const std::int64_t fill = ring_->fillLevelFrames();
    if (fill > 0) {
        m.valid = true;
        m.delay = double(ring_->consumedFrames() + fill) - reading;
    }
    return m;
}

std::int64_t RingRateMatcher::place(std::uint64_t hostTime, std::int64_t frames)
{
    const Measure m = measure(hostTime);
    if (!m.valid)
        return frames;
    if (!targetFixed_) {
        // A producer that hands a block over only after capturing it is that much behind its
        // stamps; the output cycle and the resampler's look-ahead come on top. Without time the
        // fill a cycle finds drops by a whole producer block whenever the two cycles slide past
        // each other: the target keeps one block in hand for that.
        const auto lag
            = m.timed ? std::int64_t(std::ceil(m.lag - 1e-6)) : std::max<std::int64_t>(ring_->largestBlockFrames(), 0);
        target_.store(lag + cycleFrames_ + lookAhead_ + kHeadroomFrames, std::memory_order_relaxed);
        targetFixed_ = true;
    }
    timedMode_ = m.timed;
    const double excess = m.delay - double(targetFrames());
    std::int64_t silence = 0;
    if (excess >= 0)
        ring_->skip(std::llround(excess));
    else if (m.timed)
        silence = std::llround(-excess);
    else
        return frames; // without time the audio can only start whole cycles later
    if (silence >= frames)
        return frames;
    playing_.store(true, std::memory_order_relaxed);
    lastSteerTime_ = hostTime;
    return silence;
}

void RingRateMatcher::steer(std::uint64_t hostTime)
{
    const Measure m = measure(timedMode_ ? hostTime : kNoTime);
    if (!m.valid || m.timed != timedMode_)
        return;
    const double measured = m.delay - double(targetFrames());
    delayError_.store(measured, std::memory_order_relaxed);
    if (measured > double(kReplaceAboveFrames)) {
        ring_->skip(std::llround(measured));
        return;
    }
    // A fill seen without time jumps by a block when the cycles slide past each other; the loop
    // follows such a jump slowly instead of bending the pitch for it.
    const double error = m.timed ? measured : std::clamp(measured, -kFillErrorLimit, kFillErrorLimit);
    double seconds = double(cycleFrames_) / setup_.sampleRate;
    if (hostTime != kNoTime && lastSteerTime_ != kNoTime && hostTime > lastSteerTime_)
        seconds = double(hostTime - lastSteerTime_) * 1e-9;
    lastSteerTime_ = hostTime;
    const double kp = 2.0 * kDamping * kNaturalFrequency / setup_.sampleRate;
    const double ki = kNaturalFrequency * kNaturalFrequency / setup_.sampleRate;
    integral_ = std::clamp(integral_ + ki * error * seconds, -kMaxCorrection, kMaxCorrection);
    setCorrection(std::clamp(kp * error + integral_, -kMaxCorrection, kMaxCorrection));
}

std::int64_t RingRateMatcher::resample(std::int64_t from, std::int64_t frames)
{
    auto out = [this](std::int64_t at) {
        for (std::int64_t c = 0; c < setup_.channels; ++c)
            outPointers_[std::size_t(c)]
                = reinterpret_cast<std::uint8_t*>(planes_.data() + std::size_t(c * setup_.maxFrames + at));
        return outPointers_.data();
    };
    std::int64_t produced = from;
    const int flushed = swr_convert(context_, out(produced), int(frames - produced), kNoInput, 0);
    produced += std::max(flushed, 0);
    const std::uint8_t* in[1] = { reinterpret_cast<const std::uint8_t*>(scratch_.data()) };
    for (int pass = 0; pass < 3 && produced < frames; ++pass) {
        const std::int64_t needed = frames - produced;
        const auto wanted = std::min<std::int64_t>(
            scratchFrames_, std::int64_t(std::ceil(double(needed) * step_)) + (pass == 0 ? 2 : lookAhead_));
        const std::int64_t got = ring_->read(scratch_.data(), wanted);
        if (got == 0)
            break;
        const int made = swr_convert(context_, out(produced), int(needed), in, int(got));
        produced += std::max(made, 0);
    }
    return produced;
}

void RingRateMatcher::render(
    float* const* planes, std::int64_t planeCount, std::int64_t frames, std::uint64_t hostTime)
{
    frames = std::clamp<std::int64_t>(frames, 0, setup_.maxFrames);
    if (frames == 0)
        return;
    const bool newCycle = hostTime == kNoTime || hostTime != lastHostTime_;
    lastHostTime_ = hostTime;
    const bool wasEmpty = ring_->fillLevelFrames() == 0;
    std::int64_t silence = 0;
    if (!isPlaying())
        silence = newCycle ? place(hostTime, frames) : frames;
    else if (newCycle)
        steer(hostTime);

    std::int64_t produced = silence;
    if (silence < frames)
        produced = resample(silence, frames);
    for (std::int64_t c = 0; c < setup_.channels; ++c) {
        float* plane = planes_.data() + std::size_t(c * setup_.maxFrames);
        std::memset(plane, 0, std::size_t(silence) * sizeof(float));
        std::memset(plane + produced, 0, std::size_t(frames - produced) * sizeof(float));
    }
    // A cycle that wanted audio from an empty ring is an underrun; a cycle that played some and
    // ran short pads the gap, which is counted in frames. Either way the audio is placed again
    // once it is back, so the delay stays the target.
    if (wasEmpty && (silence >= frames || produced < frames))
        underruns_.fetch_add(1, std::memory_order_relaxed);
    if (silence < frames && produced < frames) {
        if (!(wasEmpty && produced == silence))
            shortReadFrames_.fetch_add(std::uint64_t(frames - produced), std::memory_order_relaxed);
        playing_.store(false, std::memory_order_relaxed);
    }
    const std::int64_t channels = std::min(planeCount, setup_.channels);
    for (std::int64_t c = 0; c < channels; ++c)
        if (planes[c])
            std::memcpy(planes[c], planes_.data() + std::size_t(c * setup_.maxFrames),
                std::size_t(frames) * sizeof(float));
    for (std::int64_t c = channels; c < planeCount; ++c)
        if (planes[c])
            std::memset(planes[c], 0, std::size_t(frames) * sizeof(float));
}

} // namespace olbrix
