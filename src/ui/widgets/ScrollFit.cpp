#include "ui/widgets/ScrollFit.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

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

void scrollsControls(QScrollArea& area)
{
    area.setFocusPolicy(Qt::NoFocus);
}

QScrollArea* scrollingWhenShort(QWidget* content, QWidget* parent)
{
    auto* area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(content);
    scrollsControls(*area);
    keepScrollContentFitted(*area);
    return area;
}

void scrollWhenShort(QWidget& window)
{
    QLayout* layout = window.layout();
    if (!layout)
        return;
    auto* content = new QWidget;
    content->setMinimumSize(window.minimumSize());
    content->setLayout(layout); // takes it from the window, with the widgets it holds
    window.setMinimumSize(0, 0);
    auto* frame = new QVBoxLayout(&window);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(scrollingWhenShort(content, &window));
}

} // namespace olbrix
