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
#include <utility>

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

        static DeviceError unknownDevice(QString uid)
        {
            return DeviceError(Kind::unknownDevice, std::move(uid), 0);
        }
        static DeviceError osStatus(QString call, std::int32_t status)
        {
            return DeviceError(Kind::osStatus, std::move(call), status);
        }
        static DeviceError noOutputsSelected() { return DeviceError(Kind::noOutputsSelected, {}, 0); }

        Kind kind() const { return m_kind; }
        // The device UID for unknownDevice, the call's name for osStatus.
        const QString& text() const { return m_text; }
        std::int32_t status() const { return m_status; }
        QString description() const;
        const char* what() const noexcept override { return m_what.constData(); }

    private:
        DeviceError(Kind kind, QString text, std::int32_t status);
        Kind m_kind;
        QString m_text;
        std::int32_t m_status;
        QByteArray m_what;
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
    const QStringList& trace() const { return m_trace; }
    std::optional<hal::ObjectID> aggregateID() const { return m_aggregateID; }

private:
    void log(const QString& line);
    Resolution buildAggregate(const OutputRoute& route, const QHash<QString, bool>& driftEnabled);

    std::optional<hal::ObjectID> m_aggregateID;
    oslog::Logger m_logger;
    QStringList m_trace;
};

} // namespace olbrix
