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
        bool isSystemMix() const { return !process_; }
        // The tapped process object; none for the system mix.
        std::optional<hal::ObjectID> processID() const { return process_; }
        friend bool operator==(const TapTarget&, const TapTarget&) = default;

    private:
        explicit TapTarget(std::optional<hal::ObjectID> process)
            : process_(process)
        {
        }
        std::optional<hal::ObjectID> process_;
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
        static SessionError osStatus(QString call, std::int32_t status) { return SessionError(call, status); }
        static SessionError noTapStream() { return SessionError({}, 0); }

        bool isNoTapStream() const { return call_.isEmpty(); }
        const QString& call() const { return call_; }
        std::int32_t status() const { return status_; }
        // "AudioDeviceStart failed (-50)" or "no aggregate input stream matches the tap format"
        QString description() const;
        const char* what() const noexcept override { return what_.constData(); }

    private:
        SessionError(QString call, std::int32_t status);
        QString call_;
        std::int32_t status_;
        QByteArray what_;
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
    bool isActive() const { return tapID_ != 0; }
    const TapTarget& target() const { return target_; }
    const std::shared_ptr<AudioSink>& ring() const { return ring_; }
    MuteMode mode() const { return mode_; }
    const QStringList& trace() const { return trace_; }
    const std::optional<hal::AudioStreamBasicDescription>& tapStreamDescription() const
    {
        return tapStreamDescription_;
    }
    std::optional<AggregateLayout> aggregateLayout() const { return aggregateLayout_; }
    int tapBufferIndex() const { return tapBufferIndex_; }

private:
    struct IOContext;

    void log(const QString& line);
    void build();
    hal::TapDescription makeDescription();
    bool createAggregate(AggregateLayout layout, const std::string& tapUUID);
    void createAggregateWithFallback(const std::string& tapUUID, int& subDeviceStreams);
    void startIO(int selectedIndex, int channels);

    TapTarget target_;
    std::shared_ptr<AudioSink> ring_;
    MuteMode mode_;
    std::optional<hal::AudioStreamBasicDescription> tapStreamDescription_;
    std::optional<AggregateLayout> aggregateLayout_;
    int tapBufferIndex_ = 0;
    QStringList trace_;
    oslog::Logger logger_;
    dispatch::Queue ioQueue_;
    std::optional<hal::TapDescription> tapDescription_;
    hal::ObjectID tapID_ = 0;
    hal::ObjectID aggregateID_ = 0;
    std::optional<hal::IOProcID> ioProcID_;
    bool deviceRunning_ = false;
    std::shared_ptr<IOContext> ioContext_;
};

} // namespace olbrix
