#pragma once

#include <QStyledItemDelegate>

namespace olbrix {

// Draws the sidebar's rows from their item data (RailRole): an application with its 16-point
// icon and a green dot while it plays; a device with its channel summary and default badges.
// Main thread only.
class RailRowDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(
        QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void paintIconRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void paintDeviceRow(
        QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
};

} // namespace olbrix
