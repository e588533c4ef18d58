#include "ui/widgets/ScrollFit.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QScrollArea>

namespace olbrix {

namespace {

// Passes the content's layout requests on to its scroll area, after the layouts inside have
// measured again (their own requests are queued before).
class ContentWatch final : public QObject {
public:
    explicit ContentWatch(QScrollArea& area)
        : QObject(&area)
        , m_area(&area)
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Also when the view's width changes (its scroll bar is polished to another width): the
        // content's wrapped texts need another height.
        if (!m_area)
            return false;
        const bool measure = (event->type() == QEvent::LayoutRequest && watched == m_area->widget())
            || (event->type() == QEvent::Resize && watched == m_area->viewport());
        if (measure)
            QCoreApplication::postEvent(m_area, new QEvent(QEvent::LayoutRequest));
        return false;
    }

private:
    QPointer<QScrollArea> m_area;
};

} // namespace

void keepScrollContentFitted(QScrollArea& area)
{
    if (QWidget* content = area.widget()) {
        auto* watch = new ContentWatch(area);
        content->installEventFilter(watch);
        area.viewport()->installEventFilter(watch);
    }
}

} // namespace olbrix
