#pragma once

#include <QObject>
#include <QString>

namespace olbrix {

// Whether the mix plays, the switch that starts and stops it, and the status line where every
// operation of the mix says what a user should know. Main thread only.
class MixRunModel : public QObject {
    Q_OBJECT

public:
    virtual bool isEngaged() const = 0;
    virtual const QString& statusLine() const = 0;

    virtual void engage() = 0;
    virtual void disengage() = 0;

signals:
    void isEngagedChanged(bool engaged);
    void statusLineChanged(const QString& statusLine);

protected:
    using QObject::QObject;
};

} // namespace olbrix
