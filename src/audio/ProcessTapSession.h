#pragma once

#include "audio/AudioSink.h"
#include "audio/TapTeardownPlan.h"
#include "core/SourceKind.h"
#include "platform/dispatch/Queue.h"
#include "platform/hal/Hal.h"
#include "platform/oslog/Logger.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace olbrix {

// Captures what other applications play — the system mix without this application, or one process
// as a stereo mixdown — through a process tap inside a private aggregate, and writes every block into
// a sink. In `engaged` mode the tapped audio is silenced at its normal output while it is read.
// Main thread, except the I/O block, which runs on the session's own ".tap-io" queue.
class ProcessTapSession {
public:
    class TapTarget {
    public:
        static TapTarget process(hal::ObjectID id) { return TapTarget(id); }
        static TapTarget systemMix() { return TapTarget(std::nullopt); }
        // An application's process; the system mix for any other source (an input device is
        // opened, not tapped).
        static TapTarget of(const SourceKind& source)
        {
            const auto* app = std::get_if<AppSource>(&source);
            return app ? process(app->processObjectID) : systemMix();
        }
        bool isSystemMix() const { return !m_process; }
        // The tapped process object; none for the system mix.
        std::optional<hal::ObjectID> processID() const { return m_process; }
        friend bool operator==(const TapTarget&, const TapTarget&) = default;

    private:
        explicit TapTarget(std::optional<hal::ObjectID> process)
            : m_process(process)
        {
        }
        std::optional<hal::ObjectID> m_process;
    };

    enum class MuteMode { engaged, bypass };
    enum class MuteFlipMethod { liveSet, recreate };
    enum class AggregateLayout { tapOnly, withSubDevice };

    // "engaged", "bypass"
    static QString name(MuteMode mode);
    // "live property set", "tap recreate"
    static QString rawValue(MuteFlipMethod method);
    // "tap-only aggregate", "output sub-device + tap"
    static QString rawValue(AggregateLayout layout);

    class SessionError : public std::exception {
    public:
        static SessionError osStatus(QString call, std::int32_t status)
        {
            return SessionError(std::move(call), status);
        }
        static SessionError noTapStream() { return SessionError({}, 0); }

        bool isNoTapStream() const { return m_call.isEmpty(); }
        const QString& call() const { return m_call; }
        std::int32_t status() const { return m_status; }
        // "AudioDeviceStart failed (-50)" or "no aggregate input stream matches the tap format"
        QString description() const;
        const char* what() const noexcept override { return m_what.constData(); }

    private:
        SessionError(QString call, std::int32_t status);
        QString m_call;
        std::int32_t m_status;
        QByteArray m_what;
    };

    struct IOStats {
        std::uint64_t callbacks = 0;
        std::uint64_t framesToRing = 0;
        std::vector<float> bufferPeaks;
        int selectedBufferIndex = 0;
        std::uint64_t layoutMisses = 0;
    };

    // Creates nothing in the audio server yet.
    ProcessTapSession(TapTarget target, std::shared_ptr<AudioSink> ring, MuteMode mode);
    ~ProcessTapSession();
    ProcessTapSession(const ProcessTapSession&) = delete;
    ProcessTapSession& operator=(const ProcessTapSession&) = delete;

    // Main thread. Builds and starts the tap; nothing when active. Throws SessionError or
    // CoreAudioError after tearing down whatever it built.
    void activate();
    // Main thread. Tears everything down; any number of times.
    void invalidate();
    // Main thread. Flips the mute behaviour live, or recreates the tap when the live set fails.
    MuteFlipMethod setMode(MuteMode mode);
    // Main thread. The I/O statistics since the previous call.
    IOStats consumeStats();

    // Main thread.
    bool isActive() const { return m_tapID != 0; }
    const TapTarget& target() const { return m_target; }
    const std::shared_ptr<AudioSink>& ring() const { return m_ring; }
    MuteMode mode() const { return m_mode; }
    const QStringList& trace() const { return m_trace; }
    const std::optional<hal::AudioStreamBasicDescription>& tapStreamDescription() const
    {
        return m_tapStreamDescription;
    }
    std::optional<AggregateLayout> aggregateLayout() const { return m_aggregateLayout; }
    int tapBufferIndex() const { return m_tapBufferIndex; }

private:
    struct IOContext;

    void log(const QString& line);
    void build();
    hal::TapDescription makeDescription();
    bool createAggregate(AggregateLayout layout, const std::string& tapUUID);
    void createAggregateWithFallback(const std::string& tapUUID, int& subDeviceStreams);
    void startIO(int selectedIndex, int channels);

    TapTarget m_target;
    std::shared_ptr<AudioSink> m_ring;
    MuteMode m_mode;
    std::optional<hal::AudioStreamBasicDescription> m_tapStreamDescription;
    std::optional<AggregateLayout> m_aggregateLayout;
    int m_tapBufferIndex = 0;
    QStringList m_trace;
    oslog::Logger m_logger;
    dispatch::Queue m_ioQueue;
    std::optional<hal::TapDescription> m_tapDescription;
    hal::ObjectID m_tapID = 0;
    hal::ObjectID m_aggregateID = 0;
    std::optional<hal::IOProcID> m_ioProcID;
    bool m_deviceRunning = false;
    std::shared_ptr<IOContext> m_ioContext;
};

} // namespace olbrix
