#pragma once

#include "audio/MultiOutputDevice.h"
#include "audio/ProcessTapSession.h"
#include "audio/RoutingEngine.h"
#include "platform/dispatch/VirtualTimeline.h"
#include "platform/hal/DefaultWorld.h"
#include "platform/hal/EmulatedServer.h"
#include "platform/hal/FakePids.h"
#include "platform/hal/Generator.h"
#include "platform/hal/Hal.h"
#include "support/SignalAnalysis.h"

#include <QString>
#include <QStringList>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace olbrix::test {

// The application's own default world in virtual time (speakers, a USB interface at +35 ppm, HDMI
// at -20 ppm, Bluetooth headphones at +60 ppm, ...), with the mix's audio side on top: one
// application ("Tunes", playing 1 kHz at -12 dBFS) tapped muted into Main, Main played to the
// outputs a test picks. The other applications are quiet, so an output carries the mix alone.
// Added latency is measured the way a listener would hear it: the application and a marker that
// plays straight to the output both switch to noise for a moment, and what is heard is
// cross-correlated with each; the difference of the two lags is what the mix adds.
// Main thread.
class ClockWorld {
public:
    static constexpr double kRate = 48000.0;
    static constexpr double kTone = 1000.0;
    static constexpr double kLevel = 0.251189; // -12 dBFS peak
    static constexpr std::int32_t kFirstPid = 2101;
    static inline const QString kMain = QStringLiteral("main");
    static inline const QString kSpeakers = QStringLiteral("BuiltInSpeakerDevice");
    static inline const QString kUSB = QStringLiteral("USBAudioInterface:2i2");
    static inline const QString kHDMI = QStringLiteral("HDMIDisplayAudio");
    static inline const QString kHeadphones = QStringLiteral("BluetoothHeadphones");

    // `extra`: devices added to the default world before anything starts.
    explicit ClockWorld(const std::vector<hal::DeviceDescription>& extra = {})
    {
        hal::EmulatedServer::Options options;
        options.ownBundleID = "org.example.clock-test-runner";
        options.monitorSeconds = 12.0;
        m_server = hal::EmulatedServer::makeInstalled(options);
        hal::buildDefaultWorld(*m_server, kFirstPid);
        for (const auto& described : extra)
            m_server->addDevice(described);
        // The default world's applications, by the pids it gives them: Tunes first.
        m_appPid = m_pids.next();
        app = processFor(m_appPid);
        for (int other = 0; other < 3; ++other)
            m_server->setProcessSignal(processFor(m_pids.next()), hal::SilenceSignal {});
        m_server->setProcessSignal(app, tone());
    }

    ~ClockWorld()
    {
        tap.reset();
        routing.reset();
        if (hal::installedServer() == m_server)
            hal::installServer(nullptr);
        if (dispatch::virtualTimeline())
            dispatch::installVirtualTimeline(nullptr);
    }

    ClockWorld(const ClockWorld&) = delete;
    ClockWorld& operator=(const ClockWorld&) = delete;

    static hal::SignalDescription tone() { return hal::SineSignal { kTone, kLevel }; }
    QString source() const { return QStringLiteral("app.%1").arg(m_appPid); }

    hal::EmulatedServer& server() { return *m_server; }
    hal::ObjectID device(const QString& uid) const { return m_server->deviceForUID(uid.toStdString()); }
    void advance(double seconds) { m_server->advance(seconds); }

    // Main plays to `outputs`; the application's tap feeds it. Main starts first, as engage does.
    void engage(const QStringList& outputs, const QHash<QString, bool>& drift = {})
    {
        routing->addDestination(kMain);
        routing->setOutputs(outputs, kMain);
        for (auto it = drift.begin(); it != drift.end(); ++it)
            routing->setDriftEnabled(it.value(), it.key(), kMain);
        auto splitter = routing->addSource(source());
        routing->connect(source(), kMain);
        routing->startDestination(kMain, MultiOutputDevice::defaultOutputUID());
        tap = std::make_unique<ProcessTapSession>(
            ProcessTapSession::TapTarget::process(app), splitter, ProcessTapSession::MuteMode::engaged);
        tap->activate();
    }

    // As disengage tears the mix down: the tap first (the application is heard again at its output),
    // then Main.
    void disengage()
    {
        if (tap)
            tap->invalidate();
        tap.reset();
        routing->removeSource(source());
        routing->stopDestination(kMain);
    }

    MasterChainEngine& main() { return *routing->destinationEngine(kMain); }
    const RingRateMatcher& matcher()
    {
        return *main().matcher(RoutingEngine::edgeInputID(source(), kMain));
    }

    // The last `seconds` heard on `output`, left channel.
    std::vector<float> heard(hal::ObjectID output, double seconds) const
    {
        return channel(m_server->monitorSeconds(output, seconds), m_server->monitorChannels(output), 0);
    }

    // What the mix adds to the application's sound, in frames of `output`, heard there. Switches
    // the application to noise and a marker on `output` on for `kMeasureSeconds`, then back.
    static constexpr double kMeasureSeconds = 0.45;
    long addedLatencyFrames(hal::ObjectID output)
    {
        const hal::NoiseSignal appNoise { 0.25, 17 };
        const hal::NoiseSignal markerNoise { 0.25, 91 };
        if (!m_marker)
            m_marker = m_server->spawnProcess(
                { m_pids.next(), "org.example.marker", "Marker", markerNoise, output, false, false });
        m_server->setProcessOutputDevice(m_marker, output);
        m_server->setProcessSignal(app, appNoise);
        m_server->setProcessRunningOutput(m_marker, true);
        advance(kMeasureSeconds);
        constexpr std::uint64_t kWindow = 9600;
        const auto heardWindow = heard(output, double(kWindow) / kRate);
        // Where the window stands in world time is known only roughly (the output's clock drifts,
        // its cycle and latency hold the newest frames back); the marker, heard with no added
        // delay, takes that out.
        const double newest = m_server->now() - double(heardDelayFrames(output)) / kRate;
        auto reference = [&](const hal::NoiseSignal& signal) {
            std::vector<float> samples(kWindow * 2, 0.0f);
            hal::makeGenerator(signal)->addStereo(newest - double(kWindow) / kRate, 1.0 / kRate,
                std::uint32_t(kWindow), 1.0f, samples.data());
            return channel(samples, 2, 0);
        };
        const long direct = crossCorrelationLagWithin(reference(markerNoise), heardWindow, -3000, 3000);
        const long mixed = crossCorrelationLagWithin(reference(appNoise), heardWindow, direct - 100, direct + 2500);
        const long added = mixed - direct;
        m_server->setProcessRunningOutput(m_marker, false);
        m_server->setProcessSignal(app, tone());
        return added;
    }

    // What a long listen found.
    struct Listening {
        long startFrames = 0; // added latency after the first second
        double reportedSeconds = 0; // the mix's latency above the output's own, then
        long worstDriftFrames = 0; // largest distance of a later measurement from the first
        int discontinuities = 0;
        double worstToneErrorDb = 1e9;
        std::uint64_t underruns = 0; // after the first second
        std::uint64_t shortReadFrames = 0; // after the first second
        double correctionPPM = 0; // the loop's at the end
    };

    // Engages Main on `output`, then listens for `seconds` after the first second: the tone in
    // chunks (discontinuities and error), the added latency once a minute and at the end.
    Listening listen(const QString& output, double seconds)
    {
        constexpr double kChunkSeconds = 5.0;
        constexpr double kMeasureEverySeconds = 60.0;
        // What a measurement leaves in what is heard next: its noise, the output's latency, the mix.
        constexpr double kAfterMeasureSeconds = 0.8;
        const hal::ObjectID device = this->device(output);
        engage({ output });
        advance(1.0);
        routing->resetUnderrunCount();

        Listening result;
        result.startFrames = addedLatencyFrames(device);
        result.reportedSeconds = main().ringLatencySeconds();
        double analysedFrom = kAfterMeasureSeconds;
        double sinceMeasure = 0;
        for (double played = 0; played < seconds; played += kChunkSeconds) {
            advance(kChunkSeconds);
            sinceMeasure += kChunkSeconds;
            const auto chunk = heard(device, kChunkSeconds - analysedFrom);
            result.discontinuities += countSineDiscontinuities(chunk, kRate, kTone);
            result.worstToneErrorDb = std::min(result.worstToneErrorDb, toneErrorDb(chunk, kRate, kTone));
            analysedFrom = 0;
            if (sinceMeasure >= kMeasureEverySeconds || played + kChunkSeconds >= seconds) {
                const long added = addedLatencyFrames(device);
                result.worstDriftFrames = std::max(result.worstDriftFrames, std::labs(added - result.startFrames));
                sinceMeasure = 0;
                analysedFrom = kAfterMeasureSeconds;
            }
        }
        result.underruns = routing->underrunCount();
        result.shortReadFrames = routing->shortReadFrameCount();
        result.correctionPPM = matcher().correction() * 1e6;
        return result;
    }

    std::unique_ptr<RoutingEngine> routing = std::make_unique<RoutingEngine>(kRate, 2, 4096);
    std::unique_ptr<ProcessTapSession> tap;
    hal::ObjectID app = 0;

private:
    std::uint32_t heardDelayFrames(hal::ObjectID output) const
    {
        std::uint32_t total = 0;
        for (const auto selector : { hal::kSelectorLatency, hal::kSelectorSafetyOffset }) {
            std::uint32_t value = 0;
            std::uint32_t size = sizeof value;
            hal::getPropertyData(output, { selector, hal::kScopeOutput, hal::kElementMain }, 0, nullptr, &size, &value);
            total += value;
        }
        return total;
    }

    hal::ObjectID processFor(int pid) const
    {
        const hal::PropertyAddress address { hal::kSelectorTranslatePIDToProcess, hal::kScopeGlobal,
            hal::kElementMain };
        const std::int32_t qualifier = pid;
        hal::ObjectID id = 0;
        std::uint32_t size = sizeof id;
        hal::getPropertyData(hal::kSystemObject, address, sizeof qualifier, &qualifier, &size, &id);
        return id;
    }

    std::shared_ptr<hal::EmulatedServer> m_server;
    // The default world's pids, then the marker's.
    hal::FakePids m_pids { kFirstPid };
    std::int32_t m_appPid = 0;
    hal::ObjectID m_marker = 0;
};

} // namespace olbrix::test
