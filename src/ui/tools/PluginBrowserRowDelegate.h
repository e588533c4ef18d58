#pragma once

#include <QStyledItemDelegate>

namespace olbrix {

// Paints a plug-in browser row (PluginRows): the name over the maker (or why it cannot load,
// wrapped) in the caption font and the secondary shade, below that the side-chain note when it has
// one; at the right the format badge and, for an effect hosted in process, the orange "in-proc"
// badge, whose tooltip shows over it. Nothing is made per row, so a catalogue of any size costs
// only the rows in view. Main thread only.
class PluginBrowserRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(
        QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;

private:
    // The height of a row of one-line texts, in the font it was measured in.
    mutable QFont m_plainFont;
    mutable int m_plainHeight = -1;
};

} // namespace olbrix
