#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <optional>
#include <variant>

namespace olbrix {

// What the list's record section reads and calls of the run's capture controller. Main thread.
class ListRecorder : public QObject {
    Q_OBJECT

public:
    struct SystemMix {
        friend bool operator==(const SystemMix&, const SystemMix&) = default;
    };
    struct App {
        std::uint32_t processObjectID = 0;
        friend bool operator==(const App&, const App&) = default;
    };
    struct InputDevice {
        std::uint32_t deviceID = 0;
        friend bool operator==(const InputDevice&, const InputDevice&) = default;
    };
    using Source = std::variant<SystemMix, App, InputDevice>;

    using QObject::QObject;

    virtual bool isRecording() const = 0;
    virtual double elapsed() const = 0;
    virtual QString statusLine() const = 0;
    // The file name of the last finished recording; none until one finished.
    virtual std::optional<QString> lastRecordingFileName() const = 0;

    virtual void setSource(const Source& source) = 0;
    virtual void record() = 0;
    virtual void stop() = 0;
    virtual void revealLastRecording() = 0;

signals:
    // Any of the values above changed.
    void changed();
};

} // namespace olbrix
