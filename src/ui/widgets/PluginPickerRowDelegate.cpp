#include "ui/widgets/PluginPickerRowDelegate.h"

#include "ui/widgets/Contrast.h"
#include "ui/widgets/PluginRowBadges.h"
#include "ui/widgets/PluginRows.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>

namespace olbrix {

namespace {

constexpr QMargins kPadding { 8, 4, 8, 4 };
constexpr int kLineSpacing = 1;
constexpr int kBadgeGap = 6;
constexpr int kWrap = Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop;

// A caption's font: the row's, at 85 %.
QFont captionFont(const QFont& base)
{
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * 0.85);
    return font;
}

// The row's pieces laid out in `row`.
struct RowLayout {
    QRect name;
    QRect caption;
    PluginRowBadges::Placed badges;
};

// `wraps`: the caption may take several lines (a reason why an effect cannot load often does); a
// maker keeps to one, so that a row of an effect that loads costs no measuring of its texts.
RowLayout layOut(
    const QRect& row, const QFont& font, const QString& caption, const QString& badge, bool wraps)
{
    const QFontMetrics nameMetrics(font);
    const QFontMetrics captionMetrics(captionFont(font));
    const QRect inner = row.marginsRemoved(kPadding);
    const PluginRowBadges badges { badge };
    const int textWidth = std::max(1, inner.width() - badges.width() - kBadgeGap);
    const int captionHeight = wraps
        ? std::max(captionMetrics.height(),
            captionMetrics.boundingRect(QRect(0, 0, textWidth, 100000), kWrap, caption).height())
        : captionMetrics.height();
    RowLayout layout;
    layout.name = QRect(inner.left(), inner.top(), textWidth, nameMetrics.height());
    layout.caption = QRect(inner.left(), layout.name.bottom() + 1 + kLineSpacing, textWidth, captionHeight);
    layout.badges = badges.place(inner.right() + 1, (layout.name.top() + layout.caption.bottom() + 1) / 2);
    return layout;
}

} // namespace

void PluginPickerRowDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString name = opt.text;
    opt.text.clear();
    // The style's own row: its background, selection and focus.
    const QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

    const bool enabled = index.flags() & Qt::ItemIsEnabled;
    const bool selected = opt.state & QStyle::State_Selected;
    const QPalette::ColorGroup group = !enabled ? QPalette::Disabled
        : (opt.state & QStyle::State_Active)    ? QPalette::Active
                                                : QPalette::Inactive;
    const QColor background = opt.palette.color(group, selected ? QPalette::Highlight : QPalette::Base);
    const QColor ink = opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    // The placeholder colour, as dark (or light) as it takes to read on the row.
    const QColor secondary = selected || !enabled
        ? ink
        : Contrast::readableOver(opt.palette.color(group, QPalette::PlaceholderText), background);

    const QString caption = index.data(PluginRows::captionRole).toString();
    const QString badge = index.data(PluginRows::badgeRole).toString();
    const RowLayout layout = layOut(opt.rect, opt.font, caption, badge, !enabled);
    const QFont small = captionFont(opt.font);
    painter->save();
    painter->setFont(opt.font);
    painter->setPen(ink);
    painter->drawText(layout.name, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(opt.font).elidedText(name, Qt::ElideRight, layout.name.width()));
    painter->setFont(small);
    painter->setPen(secondary);
    painter->drawText(layout.caption, kWrap,
        enabled ? QFontMetrics(small).elidedText(caption, Qt::ElideRight, layout.caption.width()) : caption);
    painter->restore();
    PluginRowBadges { badge }.paint(*painter, layout.badges, secondary, background);
}

QSize PluginPickerRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int width = pluginRowWidth(option);
    // Only a wrapping caption's height depends on its text and the badge beside it; the others'
    // is the fonts', measured once for thousands of rows.
    if (index.flags() & Qt::ItemIsEnabled) {
        if (m_plainHeight < 0 || m_plainFont != option.font) {
            m_plainFont = option.font;
            m_plainHeight = kPadding.top() + QFontMetrics(option.font).height() + kLineSpacing
                + QFontMetrics(captionFont(option.font)).height() + kPadding.bottom();
        }
        return { width, m_plainHeight };
    }
    const RowLayout layout = layOut(QRect(0, 0, width, 0), option.font,
        index.data(PluginRows::captionRole).toString(), index.data(PluginRows::badgeRole).toString(), true);
    return { width, layout.caption.bottom() + 1 + kPadding.bottom() };
}

} // namespace olbrix
