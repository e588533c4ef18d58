#pragma once

#include <QStyledItemDelegate>

namespace olbrix {

// Paints a picker row (PluginRows): the name over the maker (or why it cannot load) in a
// smaller, secondary shade, the format badge at the right; a row that cannot load in the disabled
// shades. Nothing is made per row, so a catalogue of any size costs only the rows in view.
// Main thread only.
class PluginPickerRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(
        QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    // The height of a row whose caption keeps to one line, in the font it was measured in.
    mutable QFont m_plainFont;
    mutable int m_plainHeight = -1;
};

} // namespace olbrix
