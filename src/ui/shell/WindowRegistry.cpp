#include "ui/shell/WindowRegistry.h"

#include "ui/shell/WindowFit.h"
#include "ui/widgets/ScrollFit.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QPixmapCache>
#include <QScreen>
#include <QTimer>

namespace olbrix {

namespace {

// Qt ends a top-level window's native window once its close is accepted, so a kept window built its
// native window, backing store and icon again at each opening: a few X round trips, which a busy
// server stretches past a frame. The window still answers its close; agreeing, it is hidden. A quit
// asks every shown window to close and is refused by one that declines: then it closes for good.
class HideWhenClosed final : public QObject {
public:
    explicit HideWhenClosed(QWidget* window)
        : QObject(window)
    {
        window->installEventFilter(this);
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Quit && watched == QCoreApplication::instance()) {
            m_quitting = true;
            // A quit refused by another window ends here; one that goes on never comes back.
            QTimer::singleShot(0, this, [this] { m_quitting = false; });
            return false;
        }
        if (event->type() != QEvent::Close || watched != parent() || m_asking || m_quitting)
            return false;
        auto* window = static_cast<QWidget*>(watched);
        QCloseEvent asked;
        m_asking = true;
        QCoreApplication::sendEvent(window, &asked);
        m_asking = false;
        event->ignore();
        if (asked.isAccepted())
            window->hide();
        return true;
    }

private:
    bool m_asking = false;
    bool m_quitting = false;
};

} // namespace

WindowRegistry::~WindowRegistry()
{
    for (const QPointer<QWidget>& w : std::as_const(m_windows))
        delete w.data();
}

void WindowRegistry::setFactory(const QString& id, const Factory& factory)
{
    if (!windowDescription(id))
        throw WindowRegistryError(QStringLiteral("There is no window \"%1\".").arg(id));
    m_factories.insert(id, factory);
}

QWidget* WindowRegistry::open(const QString& id)
{
    const std::optional<WindowDescription> desc = windowDescription(id);
    if (!desc)
        throw WindowRegistryError(QStringLiteral("There is no window \"%1\".").arg(id));

    QWidget* w = window(id);
    if (!w) {
        const Factory factory = m_factories.value(id);
        if (!factory)
            throw WindowRegistryError(QStringLiteral("The window \"%1\" has no content.").arg(id));
        w = factory();
        if (!w)
            throw WindowRegistryError(QStringLiteral("The window \"%1\" could not be built.").arg(id));
        w->setParent(nullptr);
        if (desc->keptWhenClosed)
            new HideWhenClosed(w);
        else
            w->setAttribute(Qt::WA_DeleteOnClose);
        // The style draws buttons, sliders and boxes through Qt's pixmap cache, under keys holding
        // the palette's serial number, which is new for each window's own palette: what a closed
        // window drew stayed there, never used again, up to the cache's limit (7 to 18 kB an
        // opening, to 10 MiB). The cache is only a shortcut: open windows draw theirs again. (Qt 6.4
        // still keeps each removed drawing's key string, 1 to 3 kB a window; later versions drop it.)
        QObject::connect(w, &QObject::destroyed, [] { QPixmapCache::clear(); });
        w->setWindowTitle(QString::fromUtf8(desc->title));
        // A scaled desktop or a small screen can leave less room than the sizes ask for.
        const QWidget* main = firstWindow();
        const QScreen* screen = main && main != w ? main->screen() : w->screen();
        const QRect available = screen ? screen->availableGeometry() : QRect();
        if (!desc->minimumSize.isEmpty())
            w->setMinimumSize(fittedMinimumSize(desc->minimumSize, available));
        // A tool window whose content needs more than the screen's room scrolls (the main window's
        // content always can).
        const QSize least = w->minimumSize().expandedTo(w->minimumSizeHint());
        if (main && main != w && !available.isEmpty()
            && !QRect(QPoint(), available.size() - kWindowDecorationAllowance)
                    .contains(QRect(QPoint(), least))) {
            scrollWhenShort(*w);
            w->setMinimumSize(fittedMinimumSize(least, available));
        }
        w->resize(fittedWindowSize(desc->defaultSize, desc->minimumSize, available));
        if (main && main != w && main->isVisible())
            w->move(toolWindowPosition(
                main->frameGeometry(), w->size() + kWindowDecorationAllowance, available, openToolWindows()));
        m_windows.insert(id, w);
    }
    if (w->isMinimized())
        w->showNormal();
    else
        w->show();
    w->raise();
    w->activateWindow();
    return w;
}

QWidget* WindowRegistry::window(const QString& id) const
{
    return m_windows.value(id).data();
}

QWidget* WindowRegistry::firstWindow() const
{
    return window(QString::fromLatin1(kWindowDescriptions.front().id));
}

int WindowRegistry::openToolWindows() const
{
    int count = 0;
    const QWidget* main = firstWindow();
    for (const QPointer<QWidget>& w : std::as_const(m_windows))
        if (w && w != main && w->isVisible())
            ++count;
    return count;
}

} // namespace olbrix
