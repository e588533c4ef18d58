/*
 * Gives the strips board its ways to add to the mix: a dashed tile with a menu of sources and a
 * send, a trunk whose button adds a send, and a painted note that says there are no sources. The
 * tile's menu is filled from the models just before it shows, and a chosen entry goes straight to
 * the sources or outputs model. The note measures and paints with the same fonts and text, so the
 * rectangle it reports matches its drawing.
 */
#include "ui/strips/TivaneStripsAddTile.h"

#include "app/chain/MixOutputsModel.h"
#include "app/chain/MixSourcesModel.h"
#include "app/view/ViewModel.h"
#include "ui/palettes/Tivane.h"
#include "ui/strips/TivaneStripsAddItems.h"
#include "ui/strips/TivaneStripsCard.h"
#include "ui/strips/TivaneStripsLook.h"
#include "ui/strips/TivaneStripsPaint.h"
#include "ui/widgets/Contrast.h"
#include "ui/widgets/InMixAction.h"
#include "ui/widgets/KeyboardButton.h"
#include "ui/widgets/OwnPalette.h"

#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace olbrix {

TivaneStripsAddTile::TivaneStripsAddTile(
    ViewModel& model, MixSourcesModel& sources, MixOutputsModel& outputs, QWidget* parent)
    : QToolButton(parent)
    , m_model(model)
    , m_sources(sources)
    , m_outputs(outputs)
{
    setFixedSize(TivaneStripsCard::kWidth, TivaneStripsCard::kHeight);
    KeyboardButton::setUp(*this, 10);
    setText(QStringLiteral("add strip"));
    setToolTip(QStringLiteral("Add a source to the mix, or another destination"));
    setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(this);
    // An empty application or input list leaves its two dividers side by side.
    menu->setSeparatorsCollapsible(false);
    // The menu stays empty until it is first opened; filling it here means each opening shows the
    // current applications, devices and marks.
    connect(menu, &QMenu::aboutToShow, this, &TivaneStripsAddTile::buildMenu);
    setMenu(menu);
}

void TivaneStripsAddTile::buildMenu()
{
    using Kind = TivaneStripsAddItem::Kind;
    QMenu* menu = this->menu();
    // clear() deletes the actions the menu owns, and their connections go with them, so repeated
    // openings do not pile up handlers.
    menu->clear();
    const QList<AudioProcessInfo> apps = m_model.railProcesses();
    QStringList titles;
    // Titles are matched to applications by position, so this loop must add exactly one for each,
    // in the same order.
    for (const auto& process : apps)
        titles.append(m_model.displayName(process));
    for (const auto& item : tivaneStripsAddItems(apps, titles, m_model.inputDevices())) {
        if (item.kind == Kind::divider) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(TivaneStripsPaint::actionText(item.title));
        switch (item.kind) {
        case Kind::systemMix:
            markInMix(action, m_sources.hasSource(SystemMixSource {}));
            connect(action, &QAction::triggered, this,
                [this] { m_sources.addChannel(SystemMixSource {}, QStringLiteral("System Mix")); });
            break;
        case Kind::app: {
            // The result is used below without a check for end(). That holds because each app
            // entry's id was taken from this same `apps` list, so the list must not be read again
            // in between.
            const auto process
                = std::find_if(apps.begin(), apps.end(), [&](const auto& p) { return p.id == item.id; });
            markInMix(action, m_sources.hasSource(AppSource { item.id }));
            // The name is read again at the click, as the sidebar shows it then.
            connect(action, &QAction::triggered, this, [this, process = *process] {
                // Works on a captured copy of the process, as `apps` is local and gone by the time
                // the action fires.
                m_sources.addChannel(AppSource { process.id }, m_model.displayName(process));
            });
            break;
        }
        case Kind::input:
            markInMix(action, m_sources.hasSource(InputDeviceSource { item.id }));
            // Id and title are copied because `item` belongs to a list that lives only for this
            // loop. The channel gets the device name as it was when the menu opened.
            connect(action, &QAction::triggered, this, [this, id = item.id, name = item.title] {
                m_sources.addChannel(InputDeviceSource { id }, name);
            });
            break;
        case Kind::addSend:
            connect(action, &QAction::triggered, this, [this] { m_outputs.addSend(); });
            break;
        // Not reached, since dividers have already continued the loop; the case keeps the switch
        // covering each kind.
        case Kind::divider:
            break;
        }
    }
}

// The base class is not called, so the tool button's usual frame and menu arrow are not drawn.
void TivaneStripsAddTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF box(rect());
    TivaneStripsPaint::strokeInside(painter, box, 10, Tivane::lineSoft, 1.5, TivaneStripsPaint::kCardDash);
    const QFont plus = TivaneStripsPaint::font(22);
    const QFont caption = TivaneStripsPaint::font(9, QFont::Normal, true, 1.0);
    const double plusHeight = QFontMetricsF(plus).height();
    const double captionHeight = QFontMetricsF(caption).height();
    // Centres plus sign, 10 px gap and caption as one block: heights of 30 and 12 make 52, so the
    // block starts 26 above the middle.
    const double top = box.center().y() - (plusHeight + 10 + captionHeight) / 2;
    painter.setFont(plus);
    painter.setPen(Tivane::accent);
    painter.drawText(QRectF(0, top, box.width(), plusHeight), Qt::AlignCenter, QStringLiteral("+"));
    painter.setFont(caption);
    painter.setPen(Tivane::dim);
    painter.drawText(QRectF(0, top + plusHeight + 10, box.width(), captionHeight), Qt::AlignCenter, text());
}

namespace {

// A 1 × 90 line of the trunk.
QWidget* trunkLine(QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setFixedSize(1, 90);
    // Filling the background with the Window colour draws the line, so it needs no paintEvent of
    // its own.
    line->setAutoFillBackground(true);
    OwnPalette::setColour(*line, QPalette::Window, Tivane::line);
    return line;
}

// Paints its whole face itself, because QAbstractButton leaves paintEvent pure virtual. Pressed
// and unpressed look the same.
class TrunkButton final : public QAbstractButton {
public:
    explicit TrunkButton(QWidget* parent)
        : QAbstractButton(parent)
    {
        setFixedSize(19, 19);
        KeyboardButton::setUp(*this, 5);
        setText(QStringLiteral("+"));
        setFont(TivaneStripsPaint::font(13)); // the design's, not the desktop's: its square holds it
        setToolTip(QStringLiteral("Add a destination here"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRectF box(rect());
        TivaneStripsPaint::fillRounded(painter, box, 5, Tivane::raised);
        TivaneStripsPaint::strokeInside(painter, box, 5, Tivane::lineSoft, 1.0);
        painter.setFont(font());
        painter.setPen(Tivane::dim);
        painter.drawText(box, Qt::AlignCenter, text());
    }
};

} // namespace

TivaneStripsTrunk::TivaneStripsTrunk(MixOutputsModel& outputs, QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(30, TivaneStripsCard::kHeight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // The equal stretches at both ends centre the column: lines, button and gaps take 90 + 8 + 19
    // + 8 + 90 = 215 px, and the rest of the height is split between them.
    column->addStretch(1);
    column->addWidget(trunkLine(this), 0, Qt::AlignHCenter);
    m_add = new TrunkButton(this);
    // The lambda refers to the model itself, not to a copy, so the model must outlive this button.
    connect(m_add, &QAbstractButton::clicked, this, [&outputs] { outputs.addSend(); });
    column->addWidget(m_add, 0, Qt::AlignHCenter);
    column->addWidget(trunkLine(this), 0, Qt::AlignHCenter);
    column->addStretch(1);
}

TivaneStripsEmptyNote::TivaneStripsEmptyNote(QWidget* parent)
    : QWidget(parent)
{
    // Clicks pass through the note to whatever lies beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

namespace {

QFont noteTitleFont()
{
    return TivaneStripsPaint::font(14);
}

QFont noteLineFont()
{
    return TivaneStripsPaint::font(11.5);
}

const QString kNoteLine = QStringLiteral("Main is waiting. Add a source and it lands there.");

// Socket, gap, title, gap and line from top to bottom. paintEvent steps down by the same 74 + 14
// and 4, so change them together or the note is no longer centred. Text heights of 20 and 16 give
// 128.
double noteHeight()
{
    return 74 + 14 + QFontMetricsF(noteTitleFont()).height() + 4 + QFontMetricsF(noteLineFont()).height();
}

} // namespace

QRectF TivaneStripsEmptyNote::drawnRect() const
{
    // At least as wide as the 52 px socket, however short the line's text measures.
    const double lineWidth = std::max(52.0, QFontMetricsF(noteLineFont()).horizontalAdvance(kNoteLine));
    return QRectF((width() - lineWidth) / 2.0, (height() - noteHeight()) / 2.0, lineWidth, noteHeight());
}

QSize TivaneStripsEmptyNote::minimumSizeHint() const
{
    // Rounded up so that no fraction of a pixel is cut off, with 16 spare, 8 above and 8 below
    // once centred: 127.3 gives 144. The zero width asks for no room sideways.
    return QSize(0, int(std::ceil(noteHeight())) + 16);
}

void TivaneStripsEmptyNote::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QFont title = noteTitleFont();
    const QFont line = noteLineFont();
    const double titleHeight = QFontMetricsF(title).height();
    const double lineHeight = QFontMetricsF(line).height();
    const double centreX = width() / 2.0;
    // Starting from drawnRect() keeps the painting in step with the reported rectangle.
    double y = drawnRect().top();

    const QRectF socket(centreX - 26, y, 52, 74);
    TivaneStripsPaint::strokeInside(painter, socket, 8, Tivane::lineSoft, 1.5, TivaneStripsPaint::kCardDash);
    const QFont plus = TivaneStripsPaint::font(20);
    const double plusHeight = QFontMetricsF(plus).height();
    painter.setFont(plus);
    painter.setPen(Tivane::accent);
    // The plus sits near the socket's foot, 8 px above its bottom edge: with a height of 27 its
    // box starts 39 px below the socket's top.
    painter.drawText(QRectF(socket.left(), socket.bottom() - 8 - plusHeight, socket.width(), plusHeight),
        Qt::AlignCenter, QStringLiteral("+"));
    // Moves past the socket's height and the gap under it to the title's top.
    y += 74 + 14;
    painter.setFont(title);
    painter.setPen(Tivane::dim);
    painter.drawText(QRectF(0, y, width(), titleHeight), Qt::AlignCenter, QStringLiteral("No sources"));
    y += titleHeight + 4;
    painter.setFont(line);
    // The faded grey lightened as far as small text needs to read on the board.
    painter.setPen(Contrast::readableOver(
        TivaneStripsLook::withOpacity(Tivane::dim, 0.7), Tivane::bg, Contrast::kSmallText));
    painter.drawText(QRectF(0, y, width(), lineHeight), Qt::AlignCenter, kNoteLine);
}

} // namespace olbrix
