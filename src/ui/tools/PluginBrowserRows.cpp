/*
 * Feeds a plug-in list to a Qt view, handing out by role what a row shows. setShown is the one way
 * in: it drops repeated ids and swaps the whole list inside a model reset. The read methods work
 * straight from m_shown, so a row has no state of its own to keep in step.
 */
#include "ui/tools/PluginBrowserRows.h"

#include "ui/widgets/PluginPickerRows.h"

#include <QSet>

namespace olbrix {

void PluginBrowserRows::setShown(std::vector<AudioUnitDescriptor> shown)
{
    // Captured by reference because the algorithm may copy the predicate, and the copies must
    // share one set. Ids a, b, a leave a, b.
    QSet<QString> ids;
    ids.reserve(qsizetype(shown.size()));
    std::erase_if(shown, [&ids](const AudioUnitDescriptor& descriptor) {
        if (ids.contains(descriptor.id))
            return true;
        ids.insert(descriptor.id);
        return false;
    });
    // Compared after the duplicates are gone, as m_shown holds none; otherwise a, b, a would look
    // new against a, b.
    if (shown == m_shown)
        return;
    beginResetModel();
    m_shown = std::move(shown);
    endResetModel();
}

int PluginBrowserRows::rowCount(const QModelIndex& parent) const
{
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_shown.size());
}

QVariant PluginBrowserRows::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const AudioUnitDescriptor& descriptor = m_shown[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return descriptor.name;
    case Qt::AccessibleTextRole: {
        QString text = descriptor.name + QStringLiteral(", ") + PluginPickerRows::captionOf(descriptor)
            + QStringLiteral(", ") + descriptor.formatBadge();
        if (!descriptor.isSandboxSafe)
            text += QStringLiteral(", in-proc");
        if (descriptor.hasSilentSideChain)
            text += QStringLiteral(". ") + AudioUnitDescriptor::silentSideChainNote();
        return text;
    }
    case Qt::ToolTipRole:
        // An invalid QVariant means no tooltip.
        return descriptor.isSandboxSafe ? QVariant() : QVariant(inProcessNote());
    case Qt::UserRole:
        return descriptor.id;
    case captionRole:
        return PluginPickerRows::captionOf(descriptor);
    case badgeRole:
        return descriptor.formatBadge();
    case inProcessRole:
        return !descriptor.isSandboxSafe;
    case sideChainRole:
        return descriptor.hasSilentSideChain;
    case availableRole:
        return descriptor.isAvailable();
    default:
        return {};
    }
}

Qt::ItemFlags PluginBrowserRows::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
}

QString PluginBrowserRows::inProcessNote()
{
    return QStringLiteral("Not sandbox-safe: hosted in-process; a crash could affect the app");
}

} // namespace olbrix
