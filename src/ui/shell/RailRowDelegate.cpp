/*
 * Draws the sidebar's rows from the item data roles. Section rows go to the base class unchanged;
 * for the others paint() lets the style draw the background and then hands over to one of two
 * methods, for rows with an icon or for device rows with two lines and badges. sizeHint() reserves
 * the height these methods count on, so their margins, font scales and icon size have to change
 * together.
 */
#include "ui/shell/RailRowDelegate.h"

#include "ui/shell/RailRow.h"
#include "ui/shell/ShellIcons.h"
#include "ui/widgets/Contrast.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace olbrix {

namespace {

constexpr int kSpacing = 6;
constexpr int kIconSize = 16;
constexpr int kDotSize = 6;
const QColor kSystemGreen(52, 199, 89);

// The selection's fill, made as dark (or light) as its text needs to read on it.
QColor selectionFill(const QPalette& palette)
{
    return Contrast::readableFill(
        palette.color(QPalette::Highlight), palette.color(QPalette::HighlightedText));
}

// The row's text at 55 %, or as much more as it takes to read on the row as the small caption
// it is drawn in.
QColor secondary(const QStyleOptionViewItem& option)
{
    const bool selected = option.state & QStyle::State_Selected;
    QColor color = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    color.setAlphaF(0.55);
    return Contrast::readableOver(color,
        selected ? selectionFill(option.palette) : option.palette.color(QPalette::Base),
        Contrast::kSmallText);
}

// The scale applies to the point size: at 10 points, 0.85 gives 8.5 for captions and 0.8 gives 8
// for badges.
QFont captionFont(const QFont& base, qreal scale, bool semibold = false)
{
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * scale);
    if (semibold)
        font.setWeight(QFont::DemiBold);
    return font;
}

// A row without this role yields 0, which is RailRowKind::section, and so is drawn by the base
// class.
RailRowKind kindOf(const QModelIndex& index)
{
    return RailRowKind(index.data(RailRole::kind).toInt());
}

} // namespace

void RailRowDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Only this copy is emptied and recoloured for the background; the row methods below get the
    // option as the view passed it.
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const RailRowKind kind = kindOf(index);
    if (kind == RailRowKind::section) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The selection background and focus frame as the style draws them, without the text.
    opt.text.clear();
    opt.icon = QIcon();
    // The same fill that secondary() measures its contrast against, so the caption is matched to
    // the colour handed to the style.
    opt.palette.setColor(QPalette::Highlight, selectionFill(opt.palette));
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    // The view goes on using this painter for other rows, so pen, brush, font and antialiasing
    // must not leak out.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (kind == RailRowKind::device)
        paintDeviceRow(painter, option, index);
    else
        paintIconRow(painter, option, index);
    painter->restore();
}

void RailRowDelegate::paintIconRow(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRect row = option.rect.adjusted(kSpacing, 0, -kSpacing, 0);
    // The centre of a QRect rounds down, which the + 1 makes up for: in a row 24 high starting at
    // 0 the centre is 11, so the icon covers 4 to 19 with 4 pixels free above and below.
    const QRect iconRect(row.left(), row.center().y() - kIconSize / 2 + 1, kIconSize, kIconSize);
    const QVariant iconData = index.data(RailRole::icon);
    // A missing image and a null one both get the dashed placeholder.
    if (iconData.canConvert<QImage>() && !iconData.value<QImage>().isNull())
        painter->drawImage(iconRect, iconData.value<QImage>());
    else
        painter->drawPixmap(iconRect, dashedApplicationSymbol(kIconSize, secondary(option)));

    const bool playing = index.data(RailRole::playing).toBool();
    // A playing row gives up 6 + 4 = 10 pixels of text width, so a long name is elided before it
    // reaches the dot.
    const int dotRoom = playing ? kDotSize + 4 : 0;
    QRect textRect = row.adjusted(kIconSize + kSpacing, 0, -dotRoom, 0);
    painter->setPen(option.palette.color(
        option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(option.font);
    const QString name = option.fontMetrics.elidedText(
        index.data(Qt::DisplayRole).toString(), Qt::ElideRight, textRect.width());
    painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, name);
    if (playing) {
        const QRect dot(row.right() - kDotSize, row.center().y() - kDotSize / 2, kDotSize, kDotSize);
        painter->setPen(Qt::NoPen);
        painter->setBrush(kSystemGreen);
        painter->drawEllipse(dot);
    }
}

void RailRowDelegate::paintDeviceRow(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRect row = option.rect.adjusted(kSpacing, 2, -kSpacing, -2);
    const QStringList badges = index.data(RailRole::badges).toStringList();

    // Badges from the right edge inwards, then the text in what is left.
    const QFont badgeFont = captionFont(option.font, 0.8, true);
    const QFontMetrics badgeMetrics(badgeFont);
    int right = row.right();
    QList<QRect> badgeRects;
    // Runs from the last badge to the first and prepends, so the rectangles keep the list's
    // indices and the badges read in list order. With the right edge at 200 and widths of 40 and
    // 30, the second covers 171 to 200, the first 127 to 166, and right ends at 122.
    for (qsizetype i = badges.size() - 1; i >= 0; --i) {
        // Leaves 5 pixels on either side of the text; the corner radius of half the height below
        // rounds the ends fully.
        const int width = badgeMetrics.horizontalAdvance(badges[i]) + 10;
        const int height = badgeMetrics.height() + 2;
        badgeRects.prepend(QRect(right - width + 1, row.center().y() - height / 2, width, height));
        right -= width + 4;
    }
    QColor fill = option.palette.color(QPalette::Text);
    fill.setAlphaF(0.12);
    painter->setFont(badgeFont);
    for (qsizetype i = 0; i < badges.size(); ++i) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(fill);
        painter->drawRoundedRect(badgeRects[i], badgeRects[i].height() / 2.0, badgeRects[i].height() / 2.0);
        painter->setPen(option.palette.color(QPalette::Text));
        painter->drawText(badgeRects[i], Qt::AlignCenter, badges[i]);
    }

    // Without badges the text still keeps a little distance from the right edge, as right then has
    // its starting value.
    const QRect text(row.left(), row.top(), right - row.left() - 4, row.height());
    const QFont caption = captionFont(option.font, 0.85);
    const QFontMetrics nameMetrics(option.font);
    const QFontMetrics captionMetrics(caption);
    // Centres both lines as one block: with heights of 16 and 13 and the 1 pixel between them it
    // is 30 high and starts 15 above the centre. The caption's rectangle below repeats that 1
    // pixel.
    const int top = text.center().y() - (nameMetrics.height() + 1 + captionMetrics.height()) / 2;
    painter->setFont(option.font);
    painter->setPen(option.palette.color(
        option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(QRect(text.left(), top, text.width(), nameMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter,
        nameMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, text.width()));
    painter->setFont(caption);
    painter->setPen(secondary(option));
    painter->drawText(
        QRect(text.left(), top + nameMetrics.height() + 1, text.width(), captionMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter,
        captionMetrics.elidedText(index.data(RailRole::subtitle).toString(), Qt::ElideRight, text.width()));
}

QSize RailRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QSize base = QStyledItemDelegate::sizeHint(option, index);
    switch (kindOf(index)) {
    case RailRowKind::section:
        return base;
    case RailRowKind::device: {
        const QFontMetrics caption(captionFont(option.font, 0.85));
        // Heights of 16 and 13 give 38: the two lines, the pixel between them, the 2 pixels
        // paintDeviceRow() trims at top and bottom, and 4 to spare. The caption's scale must equal
        // the one used there.
        return { base.width(), option.fontMetrics.height() + caption.height() + 9 };
    }
    // System mix and process rows: at least 24 high, so the icon keeps its margin even with a
    // small font.
    default:
        return { base.width(), std::max(base.height(), kIconSize + 8) };
    }
}

} // namespace olbrix
