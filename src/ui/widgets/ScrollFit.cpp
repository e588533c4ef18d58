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
        if (event->type() == QEvent::LayoutRequest && m_area && watched == m_area->widget())
            QCoreApplication::postEvent(m_area, new QEvent(QEvent::LayoutRequest));
        return false;
    }

private:
    QPointer<QScrollArea> m_area;
};

} // namespace

void keepScrollContentFitted(QScrollArea& area)
{
    if (QWidget* content = area.widget())
        content->installEventFilter(new ContentWatch(area));
}

} // namespace olbrix
