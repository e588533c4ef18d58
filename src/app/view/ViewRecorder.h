#pragma once

#include "core/SourceKind.h"

#include <QObject>
#include <QString>
#include <optional>

namespace olbrix {

// What a view's record controls read and call of the run's capture controller: record one source,
// stop, reveal the take. Main thread.
class ViewRecorder : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual bool isRecording() const = 0;
    virtual double elapsed() const = 0;
    virtual QString statusLine() const = 0;
    // The file name of the last finished recording; none until one finished.
    virtual std::optional<QString> lastRecordingFileName() const = 0;

    virtual void setSource(const SourceKind& source) = 0;
    virtual void record() = 0;
    virtual void stop() = 0;
    virtual void revealLastRecording() = 0;

signals:
    // Any of the values above changed.
    void changed();
};

} // namespace olbrix
