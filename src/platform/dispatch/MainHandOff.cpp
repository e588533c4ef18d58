#include "platform/dispatch/MainHandOff.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#if defined(__SANITIZE_THREAD__)
#define OLBRIX_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define OLBRIX_TSAN 1
#endif
#endif

#if OLBRIX_TSAN
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#endif

namespace dispatch {

namespace {

// The event's address is the token: released by the posting thread once it wrote the event,
// acquired by the main thread before it reads or frees it.
void handedOver(void* event)
{
#if OLBRIX_TSAN
    __tsan_release(event);
#else
    (void)event;
#endif
}

void takenOver(void* event)
{
#if OLBRIX_TSAN
    __tsan_acquire(event);
#else
    (void)event;
#endif
}

const QEvent::Type kRunBlock = QEvent::Type(QEvent::registerEventType());

class BlockEvent final : public QEvent {
public:
    explicit BlockEvent(std::function<void()> work)
        : QEvent(kRunBlock)
        , m_work(std::move(work))
    {
    }
    // Qt also frees events left unrun when the application goes.
    ~BlockEvent() override { takenOver(this); }
    BlockEvent(const BlockEvent&) = delete;
    BlockEvent& operator=(const BlockEvent&) = delete;

    void run() { m_work(); }

private:
    std::function<void()> m_work;
};

// Receives the blocks on the main thread.
class Receiver final : public QObject {
public:
    bool event(QEvent* event) override
    {
        // Before the first read of the event, whatever it is (acquiring an address nobody
        // released is nothing).
        takenOver(event);
        if (event->type() != kRunBlock)
            return QObject::event(event);
        static_cast<BlockEvent*>(event)->run();
        return true;
    }
};

Receiver* receiver(QCoreApplication& app)
{
    // Never destroyed, like the main queue: a worker may still post while statics are torn down.
    static Receiver* const instance = [&app] {
        auto* made = new Receiver;
        made->moveToThread(app.thread());
        return made;
    }();
    return instance;
}

} // namespace

bool handToMain(std::function<void()> work)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    auto* event = new BlockEvent(std::move(work));
    handedOver(event);
    QCoreApplication::postEvent(receiver(*app), event);
    return true;
}

} // namespace dispatch
