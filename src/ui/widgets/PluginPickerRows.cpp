/*
 * Serves a vector of descriptors as a flat list: `setShown` swaps the whole vector within a model
 * reset, and views read it back by row number through `data` and `flags`.
 */
#include "ui/widgets/PluginPickerRows.h"

namespace olbrix {

void PluginPickerRows::setShown(std::vector<AudioUnitDescriptor> shown)
{
    // The reset makes views drop their indexes, selection and current row, which would otherwise
    // refer to the old list.
    beginResetModel();
    m_shown = std::move(shown);
    endResetModel();
}

int PluginPickerRows::rowCount(const QModelIndex& parent) const
{
    // A valid parent is itself a row, and rows have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_shown.size());
}

QVariant PluginPickerRows::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const AudioUnitDescriptor& descriptor = m_shown[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return descriptor.name;
    case Qt::AccessibleTextRole:
        // Reads as "name, maker", or as "name, Unavailable: reason".
        return descriptor.name + QStringLiteral(", ") + captionOf(descriptor);
    case Qt::UserRole:
        return descriptor.id;
    case captionRole:
        return captionOf(descriptor);
    case badgeRole:
        return descriptor.formatBadge();
    default:
        return {};
    }
}

Qt::ItemFlags PluginPickerRows::flags(const QModelIndex& index) const
{
    // The range is tested before the row is read. Without flags, an unavailable row stays listed
    // but cannot be selected.
    if (!index.isValid() || index.row() >= rowCount()
        || !m_shown[static_cast<std::size_t>(index.row())].isAvailable())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QString PluginPickerRows::captionOf(const AudioUnitDescriptor& descriptor)
{
    // One that cannot load says why where its maker would be.
    return descriptor.isAvailable() ? descriptor.manufacturer
                                    : QStringLiteral("Unavailable: ") + descriptor.unavailableReason;
}

} // namespace olbrix
