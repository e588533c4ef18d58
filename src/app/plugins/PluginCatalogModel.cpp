/*
 * Fills the plug-in list from scans run on a worker thread. load() and refresh() share scanThen(),
 * which runs the scan there and posts the result to the main thread, where publish() or
 * publishRefresh() takes it. Both end in setCatalogue(), which signals only when the list differs.
 */
#include "app/plugins/PluginCatalogModel.h"

#include "app/AssignIfChanged.h"
#include "app/plugins/PluginScans.h"
#include "audio/AudioUnitCatalog.h"
#include "platform/dispatch/Queue.h"

namespace olbrix {

PluginCatalogModel::PluginCatalogModel(QObject* parent)
    : PluginCatalogModel(CatalogueScan([] { return AudioUnitCatalog::installed(); }), parent)
{
}

// Wraps a plain list scan so that one kind of scan is stored.
PluginCatalogModel::PluginCatalogModel(Scan scan, QObject* parent)
    : PluginCatalogModel(
        CatalogueScan([scan = std::move(scan)] { return EffectCatalogue::make(scan()); }), parent)
{
}

PluginCatalogModel::PluginCatalogModel(CatalogueScan scan, QObject* parent)
    : QObject(parent)
    , m_scan(std::move(scan))
    , m_alive(std::make_shared<Alive>(Alive { this }))
{
}

PluginCatalogModel::~PluginCatalogModel() = default;

void PluginCatalogModel::load()
{
    // A scan that found nothing leaves the list empty, so a later load() scans again.
    if (!all().empty() || m_isLoading)
        return;
    setLoading(true);
    scanThen(&PluginCatalogModel::publish);
}

void PluginCatalogModel::refresh()
{
    if (m_isLoading || m_refreshing)
        return;
    m_refreshing = true;
    scanThen(&PluginCatalogModel::publishRefresh);
}

void PluginCatalogModel::scanThen(void (PluginCatalogModel::*done)(SharedEffects))
{
    std::weak_ptr<Alive> alive = m_alive;
    // The task takes a copy of the scan and a weak handle, so the worker never reads the model.
    // The handle is locked on the main thread, where the model is also destroyed, so it cannot go
    // away during the call.
    PluginScans::run([scan = m_scan, alive = std::move(alive), done]() mutable {
        auto catalogue = scan();
        dispatch::Queue::main().async(
            [alive = std::move(alive), catalogue = std::move(catalogue), done]() mutable {
                if (const auto owner = alive.lock())
                    (owner->model->*done)(std::move(catalogue));
            });
    });
}

void PluginCatalogModel::publish(SharedEffects catalogue)
{
    // Set before loading ends, so whoever hears isLoadingChanged(false) already finds the new
    // list.
    setCatalogue(std::move(catalogue));
    setLoading(false);
}

void PluginCatalogModel::publishRefresh(SharedEffects catalogue)
{
    // Cleared even when the result is dropped; otherwise no later refresh could start.
    m_refreshing = false;
    // If a load began during the refresh, its own result is still to come and replaces the list,
    // so this one is dropped.
    if (!m_isLoading)
        setCatalogue(std::move(catalogue));
}

std::vector<AudioUnitDescriptor> PluginCatalogModel::filtered() const
{
    std::vector<AudioUnitDescriptor> kept;
    // matching() gives positions in all(), in the order the result keeps.
    for (const std::uint32_t at : m_catalogue->matching(m_query, m_manufacturer))
        kept.push_back(all()[at]);
    return kept;
}

void PluginCatalogModel::setAll(std::vector<AudioUnitDescriptor> descriptors)
{
    // An empty list must really clear the catalogue, because load() does nothing while it is
    // filled.
    if (all() != descriptors)
        setCatalogue(
            descriptors.empty() ? EffectCatalogue::empty() : EffectCatalogue::make(std::move(descriptors)));
}

void PluginCatalogModel::setCatalogue(SharedEffects catalogue)
{
    // A scan may return null; all() dereferences the stored catalogue, so it must not be.
    if (!catalogue)
        catalogue = EffectCatalogue::empty();
    // The same list anew keeps the one shown, and where the user scrolled to.
    if (catalogue == m_catalogue || catalogue->all() == all())
        return;
    m_catalogue = std::move(catalogue);
    emit allChanged();
}

void PluginCatalogModel::setLoading(bool loading)
{
    if (assignIfChanged(m_isLoading, loading))
        emit isLoadingChanged(loading);
}

void PluginCatalogModel::setQuery(const QString& query)
{
    if (assignIfChanged(m_query, query))
        emit queryChanged(query);
}

void PluginCatalogModel::setManufacturer(const std::optional<QString>& manufacturer)
{
    if (assignIfChanged(m_manufacturer, manufacturer))
        emit manufacturerChanged();
}

} // namespace olbrix
