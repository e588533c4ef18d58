/*
 * Turns a shared catalogue, a search and a maker into list rows. `show` works out positions in the
 * catalogue, or leaves them unset when the catalogue's own name order will do, and resets the
 * model only if the rows differ. `data` and `flags` read through `shown()`, which pairs the
 * current catalogue with the current positions, so the two must change together: a position means
 * nothing in another catalogue.
 */
#include "ui/widgets/PluginRows.h"

#include "core/AudioUnitFilter.h"
#include "ui/widgets/PluginRowBadges.h"

#include <QSet>

namespace olbrix {

namespace {

// The first of each id, in order.
std::vector<std::uint32_t> onePerId(const EffectCatalogue& catalogue, std::vector<std::uint32_t> positions)
{
    QSet<QString> ids;
    ids.reserve(qsizetype(positions.size()));
    // The set is captured by reference, so it is shared however the predicate is copied. Ids a, b,
    // a keep the first two positions.
    std::erase_if(positions, [&](std::uint32_t at) {
        const QString& id = catalogue.all()[at].id;
        if (ids.contains(id))
            return true;
        ids.insert(id);
        return false;
    });
    return positions;
}

} // namespace

PluginRows::PluginRows(Use use, QObject* parent)
    : QAbstractListModel(parent)
    , m_use(use)
{
}

void PluginRows::show(
    const SharedEffects& catalogue, const QString& query, const std::optional<QString>& maker)
{
    // A null catalogue is replaced here, because the other methods dereference `m_catalogue`
    // without a test.
    const SharedEffects& now = catalogue ? catalogue : EffectCatalogue::empty();
    std::optional<std::vector<std::uint32_t>> positions;
    if (!AudioUnitFilter::needle(query).isEmpty() || maker)
        positions = now->matching(query, maker);
    // Browsing always ends up with positions of its own, even without a filter, since the name
    // order may hold an id twice.
    if (m_use == Use::browse)
        positions
            = onePerId(*now, positions ? std::move(*positions) : std::vector<std::uint32_t>(now->byName()));
    if (now == m_catalogue && positions == m_positions)
        return;
    // Compares the rows themselves, so a search that happens to leave everything in name order
    // equals no search at all.
    if (now->all() == m_catalogue->all() && (positions ? *positions : now->byName()) == this->positions()) {
        // The same rows from a catalogue read anew.
        m_catalogue = now;
        // Taken over without a signal, but still needed: the old positions need not fit the new
        // catalogue.
        m_positions = std::move(positions);
        return;
    }
    beginResetModel();
    m_catalogue = now;
    m_positions = std::move(positions);
    endResetModel();
}

void PluginRows::clear()
{
    show(EffectCatalogue::empty(), QString(), std::nullopt);
}

int PluginRows::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : static_cast<int>(positions().size());
}

QVariant PluginRows::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const AudioUnitDescriptor& descriptor = shown()[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return descriptor.name;
    case Qt::AccessibleTextRole:
        return accessibleText(descriptor);
    case Qt::ToolTipRole:
        return m_use == Use::browse && !descriptor.isSandboxSafe ? QVariant(inProcessNote()) : QVariant();
    case Qt::UserRole:
        return descriptor.id;
    case captionRole:
        return captionOf(descriptor);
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

Qt::ItemFlags PluginRows::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return Qt::NoItemFlags;
    // Returns before the availability test, so an effect that cannot load stays enabled when
    // browsing.
    if (m_use == Use::browse)
        return Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    if (!shown()[std::size_t(index.row())].isAvailable())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QString PluginRows::accessibleText(const AudioUnitDescriptor& descriptor) const
{
    QString text = descriptor.name + QStringLiteral(", ") + captionOf(descriptor);
    // Picking ends with the name and caption; browsing goes on to the format, the in-process mark
    // and the side-chain note.
    if (m_use == Use::pick)
        return text;
    text += QStringLiteral(", ") + descriptor.formatBadge();
    if (!descriptor.isSandboxSafe)
        text += QStringLiteral(", ") + PluginRowBadges::inProcessText();
    if (descriptor.hasSilentSideChain)
        text += QStringLiteral(". ") + AudioUnitDescriptor::silentSideChainNote();
    return text;
}

QString PluginRows::captionOf(const AudioUnitDescriptor& descriptor)
{
    // One that cannot load says why where its maker would be.
    return descriptor.isAvailable() ? descriptor.manufacturer
                                    : QStringLiteral("Unavailable: ") + descriptor.unavailableReason;
}

QString PluginRows::inProcessNote()
{
    return QStringLiteral("Not sandbox-safe: hosted in-process; a crash could affect the app");
}

} // namespace olbrix
