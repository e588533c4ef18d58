/*
 * Builds, runs and tears down a Core Audio process tap whose audio is read through an aggregate
 * device. activate() creates the tap, then build() reads its format, creates the aggregate, finds
 * which input stream carries the tap and starts an I/O block on it. That block calls
 * IOContext::cycle(), which writes the chosen buffer into the sink and counts what happened;
 * consumeStats() collects the counts on the main thread. Each handle is stored as soon as it
 * exists, so invalidate() can undo a build that stopped halfway. setMode() first tries to change
 * the running tap and otherwise rebuilds it.
 */
#include "audio/ProcessTapSession.h"

#include "audio/CoreAudioProperty.h"
#include "audio/PeakCell.h"
#include "core/AggregateStreamSelection.h"
#include "core/AppIdentity.h"
#include "platform/realtime/Section.h"

#include <array>
#include <atomic>
#include <charconv>
#include <cmath>
#include <optional>
#include <unistd.h>

namespace olbrix {

namespace {

// Buffers from index 8 on are not metered, though one of them can still be the selected stream.
constexpr std::size_t kPeakCells = 8;

// A rate as "48000.0": the shortest decimal that reads back, always with a fractional part.
QString decimal(double value)
{
    // The shortest form of a double takes at most 24 characters, so the conversion cannot run out
    // of room.
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    QString result = QString::fromLatin1(text, end - text);
    // 48000 converts to "48000" and gains ".0", while 44100.5 stays as it is. Infinity and NaN are
    // left alone, as are values in exponent form.
    if (std::isfinite(value) && !result.contains(u'.') && !result.contains(u'e'))
        result += QStringLiteral(".0");
    return result;
}

hal::TapMuteBehavior muteBehavior(ProcessTapSession::MuteMode mode)
{
    return mode == ProcessTapSession::MuteMode::engaged ? hal::TapMuteBehavior::mutedWhenTapped
                                                        : hal::TapMuteBehavior::unmuted;
}

// Each input stream's channel count in stream order (0 for a stream whose format cannot be read).
// Throws CoreAudioError when the streams cannot be listed: no stream would otherwise be taken for
// a tap that has none.
std::vector<int> inputStreamChannelCounts(hal::ObjectID device)
{
    const auto streams
        = AudioObject(device).readArray<hal::ObjectID>(hal::kSelectorStreams, hal::kScopeInput);
    std::vector<int> counts;
    for (const auto stream : streams) {
        try {
            const auto format = AudioObject(stream).read<hal::AudioStreamBasicDescription>(
                hal::kSelectorVirtualFormat, hal::kScopeGlobal, {});
            counts.push_back(static_cast<int>(format.mChannelsPerFrame));
        } catch (const CoreAudioError&) {
            // The placeholder keeps positions aligned with the stream order: streams of 2,
            // unreadable and 1 channels give {2, 0, 1}. Without it the later streams would shift
            // down and the index found from this list would point at the wrong buffer.
            counts.push_back(0);
        }
    }
    return counts;
}

} // namespace

namespace {

// The captured block's place in time, when the server stamped the cycle, and the clock it runs on.
std::optional<BlockTime> blockTime(
    const hal::AudioTimeStamp* now, const hal::AudioTimeStamp* inputTime, std::uint32_t clockDomain)
{
    // Without both stamps the block goes to the sink untimed. The first value is when the input
    // was captured, the second the time of the cycle that delivers it.
    if (!now || !inputTime)
        return std::nullopt;
    return BlockTime { inputTime->mHostTime, now->mHostTime, clockDomain };
}

// The aggregate's clock, which its blocks are stamped with; 0 when the server does not say.
std::uint32_t clockDomainOf(hal::ObjectID device)
{
    std::uint32_t domain = 0;
    std::uint32_t size = sizeof domain;
    const hal::PropertyAddress address { hal::kSelectorClockDomain, hal::kScopeGlobal, hal::kElementMain };
    // A value of another size is treated like a failed read, so a partly filled number is never
    // used as a clock.
    if (hal::getPropertyData(device, address, 0, nullptr, &size, &domain) != hal::kNoError
        || size != sizeof domain)
        return 0;
    return domain;
}

} // namespace

// What the I/O block shares with the session. The block holds its own reference, so a cycle still
// running while invalidate() lets go never sees a freed context.
struct ProcessTapSession::IOContext {
    // The sink, index, channel count and clock are set in startIO() before the I/O block exists
    // and stay fixed afterwards, so the I/O queue reads them without synchronisation. Only the
    // counters and peaks change while it runs.
    std::shared_ptr<AudioSink> ring;
    int selectedIndex;
    int expectedChannels;
    std::uint32_t clockDomain = 0;
    std::atomic<std::uint64_t> callbacks { 0 };
    std::atomic<std::uint64_t> framesToRing { 0 };
    std::atomic<std::uint64_t> layoutMisses { 0 };
    std::array<PeakCell, kPeakCells> peaks {};

    // The tap's I/O queue. No allocation, no lock.
    void cycle(const hal::AudioBufferList* input, const std::optional<BlockTime>& time)
    {
        const realtime::Section section("tap block");
        // Relaxed order is enough: the counters are plain tallies and publish no other data
        // between the threads.
        callbacks.fetch_add(1, std::memory_order_relaxed);
        // A cycle without a buffer list counts as having no buffers and ends as a layout miss.
        const std::uint32_t buffers = input ? input->mNumberBuffers : 0;
        // Peaks are taken from unselected buffers too, so the statistics can show sound arriving
        // on a stream other than the one being read.
        for (std::uint32_t i = 0; i < buffers && i < kPeakCells; ++i)
            raisePeak(i, input->mBuffers[i]);
        if (selectedIndex >= 0 && std::uint32_t(selectedIndex) < buffers) {
            const auto& buffer = input->mBuffers[selectedIndex];
            // A buffer that reports zero channels is taken as mono, which also keeps the division
            // below from dividing by zero.
            const int channels = buffer.mNumberChannels == 0 ? 1 : int(buffer.mNumberChannels);
            // The layout is checked on every cycle. A different channel count would put the
            // interleaved samples out of step, so such a block is counted as a miss and not
            // written.
            if (buffer.mData && channels == expectedChannels) {
                // Bytes to frames: 4096 bytes of 2-channel float are 4096 / (2 * 4) = 512 frames.
                const auto frames
                    = std::int64_t(buffer.mDataByteSize) / (channels * std::int64_t(sizeof(float)));
                const auto* samples = static_cast<const float*>(buffer.mData);
                const auto taken = time ? ring->write(samples, frames, *time) : ring->write(samples, frames);
                // Counts what the sink reports as taken, which can differ from the frames offered.
                framesToRing.fetch_add(std::uint64_t(taken), std::memory_order_relaxed);
                return;
            }
        }
        // Reached when the selected buffer is absent, has no data or has the wrong channel count;
        // a cycle that wrote to the sink has already returned.
        layoutMisses.fetch_add(1, std::memory_order_relaxed);
    }

    // Raises the cell to the block's largest magnitude, so samples 0.2 and -0.7 give 0.7. A NaN
    // sample compares false inside std::max and leaves the peak unchanged. A buffer without data
    // leaves the cell as it was.
    void raisePeak(std::uint32_t cell, const hal::AudioBuffer& buffer)
    {
        if (!buffer.mData)
            return;
        const auto* samples = static_cast<const float*>(buffer.mData);
        float peak = 0.0f;
        for (std::uint32_t i = 0; i < buffer.mDataByteSize / sizeof(float); ++i)
            peak = std::max(peak, std::fabs(samples[i]));
        peaks[cell].raise(peak);
    }
};

QString ProcessTapSession::name(MuteMode mode)
{
    return mode == MuteMode::engaged ? QStringLiteral("engaged") : QStringLiteral("bypass");
}

QString ProcessTapSession::rawValue(MuteFlipMethod method)
{
    return method == MuteFlipMethod::liveSet ? QStringLiteral("live property set")
                                             : QStringLiteral("tap recreate");
}

QString ProcessTapSession::rawValue(AggregateLayout layout)
{
    return layout == AggregateLayout::tapOnly ? QStringLiteral("tap-only aggregate")
                                              : QStringLiteral("output sub-device + tap");
}

// m_what is built from description(), which reads m_call and m_status, so both must stay declared
// before it in the class. Storing the bytes lets what() return a pointer that lives as long as the
// error.
ProcessTapSession::SessionError::SessionError(QString call, std::int32_t status)
    : m_call(std::move(call))
    , m_status(status)
    , m_what(description().toUtf8())
{
}

QString ProcessTapSession::SessionError::description() const
{
    // An empty call name is the mark of the no-stream error, so osStatus() must be given a
    // non-empty name.
    if (isNoTapStream())
        return QStringLiteral("no aggregate input stream matches the tap format");
    return QStringLiteral("%1 failed (%2)").arg(m_call).arg(m_status);
}

ProcessTapSession::ProcessTapSession(TapTarget target, std::shared_ptr<AudioSink> ring, MuteMode mode)
    : m_target(target)
    , m_ring(std::move(ring))
    , m_mode(mode)
    , m_logger(kApplicationPrefix, "tap")
    , m_ioQueue(std::string(kApplicationPrefix) + ".tap-io")
{
}

ProcessTapSession::~ProcessTapSession()
{
    invalidate();
}

// The trace holds the lines since the last activate() that started a build; the logger receives
// the same lines.
void ProcessTapSession::log(const QString& line)
{
    m_trace.append(line);
    m_logger.info(line.toStdString());
}

// Builds a description from the target and the current mode. The system mix leaves out this
// application's own process object, so its own playback is not captured.
hal::TapDescription ProcessTapSession::makeDescription()
{
    hal::TapDescription description;
    if (m_target.isSystemMix()) {
        hal::ObjectID own = 0;
        try {
            own = AudioObject::processObjectID(static_cast<std::int32_t>(::getpid()));
        } catch (const CoreAudioError& error) {
            // Without the own process the mix is tapped whole rather than not at all.
            log(QStringLiteral("own process object unreadable (%1): tapping the whole mix")
                    .arg(error.description()));
        }
        description = hal::TapDescription::stereoGlobalTapButExcludeProcesses(
            own != 0 ? std::vector<hal::ObjectID> { own } : std::vector<hal::ObjectID> {});
        log(QStringLiteral("tap description: system mix excluding own process object %1, mute=%2")
                .arg(own)
                .arg(name(m_mode)));
    } else {
        // The dereference holds because a target that is not the system mix carries a process
        // object.
        const auto process = *m_target.processID();
        description = hal::TapDescription::stereoMixdownOfProcesses({ process });
        log(QStringLiteral("tap description: stereo mixdown of process object %1, mute=%2")
                .arg(process)
                .arg(name(m_mode)));
    }
    // A fresh id for each tap; the aggregate's tap list names the tap by it.
    description.uuid = hal::newUUIDString();
    description.muteBehavior = muteBehavior(m_mode);
    return description;
}

void ProcessTapSession::activate()
{
    if (m_tapID != 0)
        return;
    m_trace.clear();
    // Kept after the tap is created: build() needs its uuid for the aggregate, and setMode() edits
    // and resends it.
    m_tapDescription = makeDescription();
    hal::ObjectID tap = 0;
    const auto status = hal::createProcessTap(*m_tapDescription, &tap);
    log(QStringLiteral("AudioHardwareCreateProcessTap → status %1, tapID %2").arg(status).arg(tap));
    if (status != hal::kNoError)
        throw SessionError::osStatus(QStringLiteral("AudioHardwareCreateProcessTap"), status);
    // Stored before build(), because invalidate() destroys only a tap it knows the id of.
    m_tapID = tap;
    try {
        // Both error types get the same treatment: log, release whatever was built, then rethrow,
        // so the caller sees the original error and an inactive session.
        build();
    } catch (const SessionError& error) {
        log(QStringLiteral("activation failed: %1 — tearing down").arg(error.description()));
        invalidate();
        throw;
    } catch (const CoreAudioError& error) {
        log(QStringLiteral("activation failed: %1 — tearing down").arg(error.description()));
        invalidate();
        throw;
    }
}

// Everything after the tap exists; any throw leaves tearing down to activate().
void ProcessTapSession::build()
{
    // The tap's channel count decides which aggregate stream is accepted and what cycle() later
    // expects in each block.
    const auto format = AudioObject(m_tapID).read<hal::AudioStreamBasicDescription>(
        hal::kSelectorTapFormat, hal::kScopeGlobal, {});
    m_tapStreamDescription = format;
    const int channels = static_cast<int>(format.mChannelsPerFrame);
    log(QStringLiteral("tap format: %1 Hz, %2 ch, formatID %3")
            .arg(decimal(format.mSampleRate))
            .arg(format.mChannelsPerFrame)
            .arg(format.mFormatID));

    int subDeviceStreams = 0;
    createAggregateWithFallback(m_tapDescription->uuid, subDeviceStreams);

    const auto counts = inputStreamChannelCounts(m_aggregateID);
    for (std::size_t i = 0; i < counts.size(); ++i)
        log(QStringLiteral("aggregate input stream[%1]: %2 ch").arg(i).arg(counts[i]));
    // With the output device in the aggregate, its own input streams appear beside the tap's, so
    // their number goes into the search. A tap-only aggregate has none.
    const int subDevice = m_aggregateLayout == AggregateLayout::withSubDevice ? subDeviceStreams : 0;
    const auto index = AggregateStreamSelection::tapBufferIndex(counts, subDevice, channels);
    // No match ends the activation rather than capturing a stream that may belong to the output
    // device.
    if (!index) {
        log(QStringLiteral("NO STREAM MATCHES TAP FORMAT — refusing to record the wrong stream"));
        throw SessionError::noTapStream();
    }
    m_tapBufferIndex = *index;
    log(QStringLiteral("reading input buffer[%1] as the tap stream (%2 ch)").arg(*index).arg(channels));
    startIO(*index, channels);
}

// Tries an aggregate holding only the tap, then one with the default output device as a
// sub-device. subDeviceStreams tells build() how many input streams that device adds.
void ProcessTapSession::createAggregateWithFallback(const std::string& tapUUID, int& subDeviceStreams)
{
    if (createAggregate(AggregateLayout::tapOnly, tapUUID)) {
        subDeviceStreams = 0;
        return;
    }
    const auto output
        = AudioObject::system().read<hal::ObjectID>(hal::kSelectorDefaultOutputDevice, hal::kScopeGlobal, 0);
    try {
        subDeviceStreams = static_cast<int>(
            AudioObject(output).readArray<hal::ObjectID>(hal::kSelectorStreams, hal::kScopeInput).size());
    } catch (const CoreAudioError&) {
        // An unreadable stream list counts as no extra streams, and the fallback is still tried.
        subDeviceStreams = 0;
    }
    log(QStringLiteral("fallback: default output device %1 contributes %2 input stream(s)")
            .arg(output)
            .arg(subDeviceStreams));
    // The real status already stands in the trace line of the attempt.
    if (!createAggregate(AggregateLayout::withSubDevice, tapUUID))
        throw SessionError::osStatus(QStringLiteral("AudioHardwareCreateAggregateDevice"), -1);
}

// Returns false instead of throwing when the server refuses or the output device cannot be
// resolved, which lets the caller move on to the next layout. The members are set only on success.
bool ProcessTapSession::createAggregate(AggregateLayout layout, const std::string& tapUUID)
{
    namespace key = hal::aggregate_key;
    hal::Dictionary description {
        { key::name, "OLBRIX-Tap-" + tapUUID.substr(0, 8) },
        { key::uid, hal::newUUIDString() },
        { key::isPrivate, true },
        { key::isStacked, false },
        { key::tapAutoStart, true },
        { key::taps,
            hal::PropertyArray {
                hal::Dictionary { { key::driftCompensation, true }, { key::uid, tapUUID } } } },
    };
    if (layout == AggregateLayout::withSubDevice) {
        QString outputUID;
        try {
            const auto output = AudioObject::system().read<hal::ObjectID>(
                hal::kSelectorDefaultOutputDevice, hal::kScopeGlobal, 0);
            outputUID = AudioObject(output).readString(hal::kSelectorDeviceUID, hal::kScopeGlobal);
        } catch (const CoreAudioError&) {
            log(QStringLiteral("fallback aggregate: could not resolve default output UID"));
            return false;
        }
        // The output device is named twice by the same uid: as a member of the aggregate and as
        // its main sub-device.
        description[key::mainSubDevice] = outputUID.toStdString();
        description[key::subDevices]
            = hal::PropertyArray { hal::Dictionary { { key::uid, outputUID.toStdString() } } };
    }
    hal::ObjectID device = 0;
    const auto status = hal::createAggregateDevice(description, &device);
    log(QStringLiteral("AudioHardwareCreateAggregateDevice (%1) → status %2, id %3")
            .arg(rawValue(layout))
            .arg(status)
            .arg(device));
    if (status != hal::kNoError)
        return false;
    m_aggregateID = device;
    m_aggregateLayout = layout;
    return true;
}

void ProcessTapSession::startIO(int selectedIndex, int channels)
{
    // A new context for each start means the counters begin at zero, and a late cycle of an
    // earlier run still writes to its own old context.
    m_ioContext = std::make_shared<IOContext>();
    m_ioContext->ring = m_ring;
    m_ioContext->selectedIndex = selectedIndex;
    m_ioContext->expectedChannels = channels;
    // Read once here so that the I/O block makes no property call while it runs.
    m_ioContext->clockDomain = clockDomainOf(m_aggregateID);

    hal::IOProcID proc = nullptr;
    // The block captures the context and not the session, so it never touches session members from
    // the I/O queue. The output buffers are ignored, as this device is only read.
    const auto status = hal::createIOProcIDWithBlock(&proc, m_aggregateID, m_ioQueue,
        [context = m_ioContext](const hal::AudioTimeStamp* now, const hal::AudioBufferList* input,
            const hal::AudioTimeStamp* inputTime, hal::AudioBufferList*, const hal::AudioTimeStamp*) {
            context->cycle(input, blockTime(now, inputTime, context->clockDomain));
        });
    log(QStringLiteral("AudioDeviceCreateIOProcIDWithBlock → status %1").arg(status));
    // A missing proc id is an error even when the status reports success, since neither starting
    // nor stopping could work without it.
    if (status != hal::kNoError || !proc)
        throw SessionError::osStatus(QStringLiteral("AudioDeviceCreateIOProcIDWithBlock"), status);
    // Stored before the start, so that a failed start still has its proc destroyed by
    // invalidate().
    m_ioProcID = proc;

    const auto started = hal::deviceStart(m_aggregateID, proc);
    log(QStringLiteral("AudioDeviceStart → status %1").arg(started));
    if (started != hal::kNoError)
        throw SessionError::osStatus(QStringLiteral("AudioDeviceStart"), started);
    m_deviceRunning = true;
}

// Works from what exists at the moment: the plan is derived from the running flag and the three
// handles. Each step clears the state it released, so a repeated call finds nothing left to
// destroy.
void ProcessTapSession::invalidate()
{
    const auto steps
        = TapTeardownPlan::steps(m_deviceRunning, m_ioProcID.has_value(), m_aggregateID != 0, m_tapID != 0);
    for (const auto step : steps) {
        switch (step) {
        case TapTeardownStep::stopDevice:
            // Stopping needs both the aggregate and the proc id, so it has to come before the
            // steps that clear them.
            hal::deviceStop(m_aggregateID, *m_ioProcID);
            m_deviceRunning = false;
            break;
        case TapTeardownStep::destroyIOProc:
            hal::destroyIOProcID(m_aggregateID, *m_ioProcID);
            m_ioProcID.reset();
            break;
        case TapTeardownStep::destroyAggregate:
            hal::destroyAggregateDevice(m_aggregateID);
            m_aggregateID = 0;
            break;
        case TapTeardownStep::destroyTap:
            hal::destroyProcessTap(m_tapID);
            m_tapID = 0;
            break;
        }
    }
    // Drops only the session's reference. The tap description and the buffer index are left in
    // place and are overwritten by the next successful build.
    m_ioContext.reset();
    m_tapStreamDescription.reset();
    m_aggregateLayout.reset();
}

ProcessTapSession::MuteFlipMethod ProcessTapSession::setMode(MuteMode mode)
{
    // An unchanged mode reports liveSet without contacting the server.
    if (mode == m_mode)
        return MuteFlipMethod::liveSet;
    // Set before anything else, because a later activate() or the recreation below builds its
    // description from m_mode.
    m_mode = mode;
    if (m_tapID == 0 || !m_tapDescription)
        return MuteFlipMethod::liveSet;
    m_tapDescription->muteBehavior = muteBehavior(mode);
    // The property's value is a pointer to the description, so the call is given the address of
    // that pointer and the size of a pointer.
    const hal::TapDescription* reference = &*m_tapDescription;
    const auto status = hal::setPropertyData(m_tapID, { hal::kSelectorTapDescription, hal::kScopeGlobal, 0 },
        0, nullptr, hal::kPointerValueSize, &reference);
    log(QStringLiteral("mute flip to %1 via live set → status %2").arg(name(mode)).arg(status));
    if (status == hal::kNoError)
        return MuteFlipMethod::liveSet;
    // The old tap must be gone first, since activate() returns at once while m_tapID is set. If
    // activate() throws, the exception passes through and the session stays inactive with the new
    // mode stored.
    invalidate();
    activate();
    return MuteFlipMethod::recreate;
}

// Reads and resets in one step per counter, so no cycle is lost or counted twice. The counters are
// taken one after another, so a cycle running meanwhile may be split between two calls.
ProcessTapSession::IOStats ProcessTapSession::consumeStats()
{
    IOStats stats;
    // Without a running context the counts are zero and the index is the one from the last build.
    if (!m_ioContext) {
        stats.selectedBufferIndex = m_tapBufferIndex;
        return stats;
    }
    auto& context = *m_ioContext;
    for (std::size_t cell = 0; cell < kPeakCells; ++cell) {
        const float peak = context.peaks[cell].take();
        // Silent cells up to the selected index are kept, so entries up to there line up with
        // their buffers. With index 1 and peaks 0, 0.5, 0, 0 the result is {0, 0.5}.
        if (peak != 0.0f || int(cell) <= context.selectedIndex)
            stats.bufferPeaks.push_back(peak);
    }
    stats.callbacks = context.callbacks.exchange(0, std::memory_order_relaxed);
    stats.framesToRing = context.framesToRing.exchange(0, std::memory_order_relaxed);
    stats.layoutMisses = context.layoutMisses.exchange(0, std::memory_order_relaxed);
    stats.selectedBufferIndex = context.selectedIndex;
    return stats;
}

} // namespace olbrix
