#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <initializer_list>
#include <vector>

namespace olbrix::test {

// Holds the wall-clock timers that controllers of the given classes own, for as long as it lives.
// A test in virtual time ticks those controllers itself; without this, a slow machine lets a real
// timer slip an extra tick in whenever the test pumps the main queue. Main thread.
class HeldTimers : public QObject {
public:
    explicit HeldTimers(std::initializer_list<const QMetaObject*> owners)
        : m_owners(owners)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~HeldTimers() override { release(); }

    // Lets the timers run on the wall clock again, for a test of the timer itself.
    void release() { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Timer || !qobject_cast<QTimer*>(watched) || !watched->parent())
            return false;
        for (const QMetaObject* owner : m_owners)
            if (watched->parent()->metaObject()->inherits(owner))
                return true;
        return false;
    }

private:
    std::vector<const QMetaObject*> m_owners;
};

} // namespace olbrix::test
