#pragma once

#include "core/OutputRoute.h"
#include "platform/hal/PropertyAddress.h"
#include "platform/oslog/Logger.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <exception>
#include <optional>

namespace olbrix {

// Turns a destination's selected outputs into the one device its engine opens: the device itself,
// or a private stacked aggregate of all of them with a clock master and per-output drift
// compensation, which this object owns until the next resolution or its destruction. Main thread.
class MultiOutputDevice {
public:
    struct Resolution {
        hal::ObjectID deviceID;
        OutputRoute route;
        bool isPrivateAggregate;
    };

    class DeviceError : public std::exception {
    public:
        enum class Kind { unknownDevice, osStatus, noOutputsSelected };

        static DeviceError unknownDevice(QString uid) { return DeviceError(Kind::unknownDevice, uid, 0); }
        static DeviceError osStatus(QString call, std::int32_t status)
        {
            return DeviceError(Kind::osStatus, call, status);
        }
        static DeviceError noOutputsSelected() { return DeviceError(Kind::noOutputsSelected, {}, 0); }

        Kind kind() const { return kind_; }
        // The device UID for unknownDevice, the call's name for osStatus.
        const QString& text() const { return text_; }
        std::int32_t status() const { return status_; }
        QString description() const;
        const char* what() const noexcept override { return what_.constData(); }

    private:
        DeviceError(Kind kind, QString text, std::int32_t status);
        Kind kind_;
        QString text_;
        std::int32_t status_;
        QByteArray what_;
    };

    static constexpr int kTraceLimit = 40;

    MultiOutputDevice();
    ~MultiOutputDevice();
    MultiOutputDevice(const MultiOutputDevice&) = delete;
    MultiOutputDevice& operator=(const MultiOutputDevice&) = delete;

    // Main thread. Destroys any earlier aggregate first; throws DeviceError, leaving no aggregate.
    Resolution resolve(const QStringList& selectedUIDs, const std::optional<QString>& preferredMainUID,
        const QHash<QString, bool>& driftEnabled);
    // Main thread.
    void destroyAggregate();

    // Any thread but an I/O block.
    static std::optional<hal::ObjectID> deviceID(const QString& uid);
    static std::optional<QString> defaultOutputUID();

    // Main thread.
    const QStringList& trace() const { return trace_; }
    std::optional<hal::ObjectID> aggregateID() const { return aggregateID_; }

private:
    void log(const QString& line);
    Resolution buildAggregate(const OutputRoute& route, const QHash<QString, bool>& driftEnabled);

    std::optional<hal::ObjectID> aggregateID_;
    oslog::Logger logger_;
    QStringList trace_;
};

} // namespace olbrix
