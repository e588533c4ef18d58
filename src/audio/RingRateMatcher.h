#pragma once

#include "audio/AudioRingBuffer.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

struct SwrContext;

namespace olbrix {

// Reads one edge ring for an output. The ring's producer (a tap) writes on its device's clock and
// stamps each block with that clock; the reader knows its output's clock.
//
// On one clock (the same device, or devices one driver runs) the edge is a plain delay line: the
// reader takes exactly the frames each cycle asks for, bit for bit, at the least delay that never
// runs short: none while the producer's block for a cycle comes before the reader's cycle, one cycle
// once it has come after. The audio is placed again when the cycle's length changes (a graph's
// quantum) or a cycle runs short (a lost block); a ring holding a few cycles too many (lost output
// cycles) drops them with a crossfade. A producer that came late keeps its cycle of delay until its
// blocks have come before the reader's cycles for `kOnTimeSeconds` in a row; then the delay goes,
// crossfaded within one cycle. A producer that comes late again soon after waits twice as long the
// next time (up to `kLongestWaitSeconds`), so one that is late now and then is not broken at every
// return, yet back within seconds once it is steady.
//
// On another clock the reader resamples what it takes by a ratio a delay-locked loop steers, so that
// the delay through the ring stays at a fixed target whatever the two clocks do: the ring neither
// runs dry nor fills up, and the delay does not depend on the moment the output started. The delay
// is measured in time when both sides say when they run: a stamped block
// (`AudioRingBuffer::latestStamp`) tells where the producer stood at its host time, the output
// cycle's host time tells where the reader stands, so the producer's position at the reader's cycle
// is known to a fraction of a frame and the block phase of the two clocks drops out. Without stamps
// or a host time (offline rendering, unstamped producers) the loop holds the ring's fill seen at each
// cycle instead, which keeps the ring within its window but lets the delay wander within one
// producer block as the two cycles slide past each other. The resampler is libswresample at equal
// rates with its compensation: the ratio moves by a fraction of a part per million per cycle, never
// in an audible step.
//
// Whenever the audio is placed (the first time, and after a drop-out) it fades in over
// `kFadeInSeconds`, so an edge never starts mid-waveform.
//
// Construction, `restart` and destruction: main thread. `render`: the output's render thread,
// which never allocates, locks or logs here. Counters and readouts: any thread (relaxed).
class RingRateMatcher {
public:
    struct Setup {
        double sampleRate = 48000.0;
        std::int64_t channels = 2;
        std::int64_t maxFrames = 4096; // the most frames one render asks for
    };

    // Loop headroom above what one output cycle and the resampler's look-ahead take, in frames:
    // covers the loop's error while it corrects a clock step of a few hundred ppm.
    static constexpr std::int64_t kHeadroomFrames = 16;
    // The largest correction the loop applies, as a fraction (2000 ppm).
    static constexpr double kMaxCorrection = 2e-3;
    // How long newly placed audio takes to fade in; the longest crossfade of a returning delay.
    static constexpr double kFadeInSeconds = 0.004;
    // On one clock: how long a late producer must be on time before its cycle of delay goes (the
    // first time after a start, or after a return that held), the longest that wait grows to, and
    // how long after a return a late block counts against it.
    static constexpr double kOnTimeSeconds = 0.25;
    static constexpr double kLongestWaitSeconds = 4.0;
    static constexpr double kSettleSeconds = 10.0;
    // On one clock: the most cycles beyond the delay the ring may hold and still be read on (the
    // extra skipped, crossfaded); more and the audio is placed afresh.
    static constexpr std::int64_t kMostSkippedCycles = 4;

    RingRateMatcher(std::shared_ptr<AudioRingBuffer> ring, Setup setup);
    ~RingRateMatcher();
    RingRateMatcher(const RingRateMatcher&) = delete;
    RingRateMatcher& operator=(const RingRateMatcher&) = delete;

    // Main thread, while no render runs. Forgets the stream, the loop and the target; renders
    // play silence until the ring's audio can be placed. `cycleFrames` is the most frames one
    // output cycle takes at the ring's rate; `clockDomain` the output's clock (0: not known, so
    // never taken for the producer's).
    void restart(std::int64_t cycleFrames, std::uint32_t clockDomain = 0);

    // A render without a host time.
    static constexpr std::uint64_t kNoTime = ~std::uint64_t(0);

    // Render thread. Fills `frames` frames (at most `maxFrames`) of every plane. `hostTime` is
    // the output cycle's host time on the server's clock (kNoTime: unknown); pulls within one
    // cycle share it.
    void render(float* const* planes, std::int64_t planeCount, std::int64_t frames, std::uint64_t hostTime);

    // The delay held, in frames: fixed when the audio is placed; before that, what it will be for
    // a producer on another clock that hands a block over when its first frame is captured.
    std::int64_t targetFrames() const { return m_target.load(std::memory_order_relaxed); }
    // Cycles that found the ring empty.
    std::uint64_t underruns() const { return m_underruns.load(std::memory_order_relaxed); }
    // Frames of silence padded into cycles that found too little in the ring.
    std::uint64_t shortReadFrames() const { return m_shortReadFrames.load(std::memory_order_relaxed); }
    // Since construction: times the audio was placed (a start, a drop-out, a changed cycle), times
    // a held cycle of delay went, and times the output missed cycles the producer ran.
    std::uint64_t placements() const { return m_placements.load(std::memory_order_relaxed); }
    std::uint64_t returns() const { return m_returns.load(std::memory_order_relaxed); }
    std::uint64_t skips() const { return m_skips.load(std::memory_order_relaxed); }
    void resetCounters();
    // The loop's state, for diagnostics and tests: the correction now applied (positive: the
    // ring is read faster than the output's clock) and the last measured delay error in frames.
    double correction() const { return m_correction.load(std::memory_order_relaxed); }
    double delayErrorFrames() const { return m_delayError.load(std::memory_order_relaxed); }
    bool isPlaying() const { return m_playing.load(std::memory_order_relaxed); }
    // Whether the placed audio is read frame for frame, the producer being on the output's clock.
    bool isSameClock() const { return m_sameClock.load(std::memory_order_relaxed); }
    // Input frames the resampler needs beyond the frame it plays (part of a resampled target).
    std::int64_t lookAheadFrames() const { return m_lookAhead; }

private:
    struct Measure {
        bool valid = false;
        double delay = 0; // frames between the producer's position and the reader's
        double lag = 0; // frames from a block's first frame to its hand-over (time mode)
        bool timed = false;
    };

    void build();
    void warmUp();
    std::int64_t framesOf(double seconds) const;
    void setCorrection(double correction);
    double resamplerDelay() const;
    // Whether the latest stamp says the producer runs on the output's clock.
    bool producerOnOwnClock(AudioRingBuffer::Stamp& stamp) const;
    Measure measure(std::uint64_t hostTime) const;
    // Places the ring's audio; returns the frames of silence that come first this cycle (`frames`
    // when the audio cannot be placed yet).
    std::int64_t place(std::uint64_t hostTime, std::int64_t frames);
    std::int64_t placeOnOwnClock(
        const AudioRingBuffer::Stamp& stamp, std::uint64_t hostTime, std::int64_t frames);
    std::int64_t placeResampled(std::uint64_t hostTime, std::int64_t frames);
    // On one clock, held a cycle back: whether the producer has been on time long enough for the
    // delay to go this cycle.
    bool onTimeLongEnough(const AudioRingBuffer::Stamp& stamp, std::uint64_t hostTime, std::int64_t frames);
    // A late producer noted: a return it cut short makes the next wait longer.
    void noteLate();
    // Plays this cycle `shift` frames further on, crossfaded from where it stood; returns the frames
    // filled. After a return the delay is then none.
    std::int64_t crossfadeAhead(float* const* out, std::int64_t frames, std::int64_t shift);
    bool cycleChanged(std::int64_t frames) const;
    std::int64_t producerFrame(const AudioRingBuffer::Stamp& stamp, std::uint64_t hostTime) const;
    void steer(std::uint64_t hostTime);
    // Frames `from` to `frames` of the output planes; returns the frame after the last one filled.
    std::int64_t copy(float* const* out, std::int64_t from, std::int64_t frames);
    std::int64_t resample(float* const* out, std::int64_t from, std::int64_t frames);
    void fadeIn(float* const* out, std::int64_t from, std::int64_t to);
    // Render thread, the steps of `render`: the planes rendered into; on a new cycle, whether the
    // audio stays placed (and, resampled, is steered); what a short cycle counts.
    float* const* routePlanes(float* const* planes, std::int64_t planeCount);
    // On one clock, the frames to move on this cycle, crossfaded: a held cycle once the producer has
    // been on time long enough, or what the ring holds beyond the delay; 0: none.
    std::int64_t followProducer(std::int64_t frames, std::uint64_t hostTime);
    void countShortfall(bool wasEmpty, std::int64_t silence, std::int64_t produced, std::int64_t frames);

    std::shared_ptr<AudioRingBuffer> m_ring;
    Setup m_setup;
    SwrContext* m_context = nullptr;
    std::int64_t m_lookAhead = 0; // input frames the resampler holds back
    std::int64_t m_fadeFrames = 1;
    std::vector<float> m_scratch; // interleaved input, maxFrames + slack
    std::int64_t m_scratchFrames = 0;
    std::vector<float> m_discard; // one plane for output channels nobody takes
    std::vector<float> m_crossfade; // interleaved, the delayed audio a return fades out
    std::vector<std::uint8_t*> m_outPointers;
    std::vector<float*> m_outPlanes; // where this render's channels go

    // Render side.
    std::int64_t m_cycleFrames = 0;
    std::uint32_t m_clockDomain = 0;
    bool m_targetFixed = false;
    bool m_timedMode = false;
    // Same clock: whether the producer's block for a cycle has come after the reader's cycle
    // (within a run it stays so), and the cycle the audio was last placed for.
    bool m_producerLate = false;
    std::int64_t m_placedFrames = 0;
    // Same clock, held a cycle back: frames of cycles in a row the producer came before the
    // reader, and how many it takes; frames since the last return (-1: settled or none).
    std::int64_t m_onTimeFrames = 0;
    std::int64_t m_waitFrames = 0;
    std::int64_t m_sinceReturn = -1;
    bool m_returning = false; // this cycle's move on drops the held delay
    std::int64_t m_fadeDone = 0; // frames of the current fade-in played
    std::int64_t m_fadeHold = 0; // frames it stays silent first (what the resampler held before)
    std::uint64_t m_lastHostTime = kNoTime;
    std::uint64_t m_lastSteerTime = kNoTime;
    double m_integral = 0;
    double m_step = 1.0;

    std::atomic<std::int64_t> m_target { 0 };
    std::atomic<std::uint64_t> m_underruns { 0 };
    std::atomic<std::uint64_t> m_shortReadFrames { 0 };
    std::atomic<std::uint64_t> m_placements { 0 };
    std::atomic<std::uint64_t> m_returns { 0 };
    std::atomic<std::uint64_t> m_skips { 0 };
    std::atomic<double> m_correction { 0 };
    std::atomic<double> m_delayError { 0 };
    std::atomic<bool> m_playing { false };
    std::atomic<bool> m_sameClock { false };
};

} // namespace olbrix
