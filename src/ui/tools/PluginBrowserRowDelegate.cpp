/*
 * Paints plug-in rows straight from the model's roles, with no widget per row. Painting, the
 * tooltip and the height of rows that wrap all go through layOut(), so what is drawn, measured and
 * hovered agrees. Rows that do not wrap take a cached height in sizeHint(), which has to equal
 * what layOut() would give them.
 */
#include "ui/tools/PluginBrowserRowDelegate.h"

#include "ui/widgets/Contrast.h"
#include "ui/widgets/PluginRowBadges.h"
#include "ui/widgets/PluginRows.h"
#include "ui/widgets/WidgetStyle.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace olbrix {

namespace {

constexpr QMargins kPadding { 16, 4, 16, 4 };
constexpr int kSpacing = 10;
constexpr int kLineSpacing = 2;
// Measuring and drawing must use the same flags, or wrapped text would not fit the height reserved
// for it.
constexpr int kWrap = Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop;

// What a row shows, as its roles give it.
struct RowFacts {
    QString name;
    QString caption;
    QString badge;
    bool inProcess = false;
    bool sideChain = false;
    bool available = true;

    // A role the model does not supply reads as an empty string or false, so a row without
    // availableRole counts as unavailable despite the member's default.
    explicit RowFacts(const QModelIndex& index)
        : name(index.data(Qt::DisplayRole).toString())
        , caption(index.data(PluginRows::captionRole).toString())
        , badge(index.data(PluginRows::badgeRole).toString())
        , inProcess(index.data(PluginRows::inProcessRole).toBool())
        , sideChain(index.data(PluginRows::sideChainRole).toBool())
        , available(index.data(PluginRows::availableRole).toBool())
    {
    }
    PluginRowBadges badges() const { return { badge, inProcess }; }
};

// The row's pieces laid out in `row`.
struct RowLayout {
    QRect name;
    QRect caption;
    QRect sideChain; // empty without a side-chain
    PluginRowBadges::Placed badges;
    // Counted from the row's top and including the padding above and below.
    int height = 0;
};

int wrappedHeight(const QFontMetrics& metrics, int width, const QString& text)
{
    // The 100000 leaves the height practically unlimited so that only the width makes the text
    // wrap. An empty text still gets one line.
    return std::max(metrics.height(), metrics.boundingRect(QRect(0, 0, width, 100000), kWrap, text).height());
}

// A maker keeps to one line, so a row of an effect that loads costs no measuring of its texts;
// a reason why one cannot load, and the side-chain note, wrap.
RowLayout layOut(const QRect& row, const QFont& font, const RowFacts& facts)
{
    const QFontMetrics nameMetrics(font);
    const QFontMetrics captionMetrics(WidgetStyle::caption());
    const QRect inner = row.marginsRemoved(kPadding);
    // A row 400 wide leaves 368 inside the padding; with badges 60 wide the text gets 368 - 60 -
    // 10 = 298. It never drops below one pixel, however narrow the row.
    const int textWidth = std::max(1, inner.width() - facts.badges().width() - kSpacing);

    RowLayout layout;
    layout.name = QRect(inner.left(), inner.top(), textWidth, nameMetrics.height());
    const int captionHeight
        = facts.available ? captionMetrics.height() : wrappedHeight(captionMetrics, textWidth, facts.caption);
    // QRect's bottom() is the last row of pixels inside, hence the + 1: a name at 4 and 16 high
    // ends at 19, so the caption starts at 22.
    layout.caption = QRect(inner.left(), layout.name.bottom() + 1 + kLineSpacing, textWidth, captionHeight);
    int bottom = layout.caption.bottom();
    if (facts.sideChain) {
        const QString note = AudioUnitDescriptor::silentSideChainNote();
        layout.sideChain = QRect(inner.left(), bottom + 1 + kLineSpacing, textWidth,
            wrappedHeight(captionMetrics, textWidth, note));
        bottom = layout.sideChain.bottom();
    }
    // Continuing that example, a caption 13 high ends at 34 and the height is 34 + 1 - 0 + 4 = 39.
    layout.height = bottom + 1 - row.top() + kPadding.bottom();
    // Uses the height just worked out, not that of `row`, which sizeHint() passes as 0.
    layout.badges = facts.badges().place(inner.right() + 1, row.top() + layout.height / 2);
    return layout;
}

} // namespace

void PluginBrowserRowDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // With the text cleared, the style does not draw the name under the one painted below.
    opt.text.clear();
    // The style's own row: its background and the keyboard's focus.
    const QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

    const RowFacts facts(index);
    const QPalette::ColorGroup group
        = (opt.state & QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;
    const QColor background = opt.palette.color(group, QPalette::Base);
    const QColor ink = opt.palette.color(facts.available ? group : QPalette::Disabled, QPalette::Text);
    QPalette shades = opt.palette;
    // secondary() is given a palette but no group, so the group is set on a copy first.
    shades.setCurrentColorGroup(group);
    const QColor secondary = Contrast::readableOver(WidgetStyle::secondary(shades), background);
    const RowLayout layout = layOut(opt.rect, opt.font, facts);
    const QFont caption = WidgetStyle::caption();

    // The view goes on using this painter for other rows, so font and pen must be restored.
    painter->save();
    painter->setFont(opt.font);
    painter->setPen(ink);
    painter->drawText(layout.name, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(opt.font).elidedText(facts.name, Qt::ElideRight, layout.name.width()));
    painter->setFont(caption);
    painter->setPen(secondary);
    // An elided maker fits its one line despite the wrap flag; a reason is drawn whole, as
    // layOut() measured it.
    painter->drawText(layout.caption, kWrap,
        facts.available
            ? QFontMetrics(caption).elidedText(facts.caption, Qt::ElideRight, layout.caption.width())
            : facts.caption);
    if (facts.sideChain)
        painter->drawText(layout.sideChain, kWrap, AudioUnitDescriptor::silentSideChainNote());
    facts.badges().paint(*painter, layout.badges, WidgetStyle::secondary(shades), background);
    painter->restore();
}

QSize PluginBrowserRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int width = pluginRowWidth(option);
    // Only a text that wraps makes a row's height depend on its texts: thousands of rows of
    // effects that load are measured without shaping one of them.
    const bool wraps
        = index.data(PluginRows::sideChainRole).toBool() || !index.data(PluginRows::availableRole).toBool();
    if (!wraps) {
        // A negative height means nothing was measured yet; a change of font measures again. The
        // sum must keep matching layOut(), here 4 + 16 + 2 + 13 + 4 = 39.
        if (m_plainHeight < 0 || m_plainFont != option.font) {
            m_plainFont = option.font;
            m_plainHeight = kPadding.top() + QFontMetrics(option.font).height() + kLineSpacing
                + QFontMetrics(WidgetStyle::caption()).height() + kPadding.bottom();
        }
        return { width, m_plainHeight };
    }
    // The height passed in can be 0 because layOut() reads only the position and width of the row.
    return { width, layOut(QRect(0, 0, width, 0), option.font, RowFacts(index)).height };
}

bool PluginBrowserRowDelegate::helpEvent(
    QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    // The note belongs to the "in-proc" badge: it shows over the badge only.
    const RowLayout layout = layOut(option.rect, option.font, RowFacts(index));
    if (!layout.badges.inProcess.contains(event->pos())) {
        // Takes down a tip that may still be showing from another place.
        QToolTip::hideText();
        return false;
    }
    // Given the badge's rectangle, in the viewport's coordinates, Qt hides the tip once the cursor
    // leaves it.
    QToolTip::showText(event->globalPos(), index.data(Qt::ToolTipRole).toString(), view->viewport(),
        layout.badges.inProcess);
    return true;
}

} // namespace olbrix
