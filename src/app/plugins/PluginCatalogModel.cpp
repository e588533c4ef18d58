#include "app/plugins/PluginCatalogModel.h"

#include "app/AssignIfChanged.h"
#include "app/plugins/PluginScans.h"
#include "audio/AudioUnitCatalog.h"
#include "core/AudioUnitFilter.h"
#include "platform/dispatch/Queue.h"

namespace olbrix {

PluginCatalogModel::PluginCatalogModel(QObject* parent)
    : PluginCatalogModel([] { return AudioUnitCatalog::installedEffects(); }, parent)
{
}

PluginCatalogModel::PluginCatalogModel(Scan scan, QObject* parent)
    : QObject(parent)
    , m_scan(std::move(scan))
    , m_alive(std::make_shared<Alive>(Alive { this }))
{
}

PluginCatalogModel::~PluginCatalogModel() = default;

void PluginCatalogModel::load()
{
    if (!m_all.empty() || m_isLoading)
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

void PluginCatalogModel::scanThen(void (PluginCatalogModel::*done)(std::vector<AudioUnitDescriptor>))
{
    std::weak_ptr<Alive> alive = m_alive;
    PluginScans::run([scan = m_scan, alive = std::move(alive), done]() mutable {
        auto descriptors = scan();
        dispatch::Queue::main().async(
            [alive = std::move(alive), descriptors = std::move(descriptors), done]() mutable {
                if (const auto owner = alive.lock())
                    (owner->model->*done)(std::move(descriptors));
            });
    });
}

void PluginCatalogModel::publish(std::vector<AudioUnitDescriptor> descriptors)
{
    setAll(std::move(descriptors));
    setLoading(false);
}

void PluginCatalogModel::publishRefresh(std::vector<AudioUnitDescriptor> descriptors)
{
    m_refreshing = false;
    if (!m_isLoading)
        setAll(std::move(descriptors));
}

std::vector<AudioUnitDescriptor> PluginCatalogModel::filtered() const
{
    return AudioUnitFilter::apply(m_all, m_query, m_manufacturer);
}

void PluginCatalogModel::setAll(std::vector<AudioUnitDescriptor> descriptors)
{
    if (m_all == descriptors)
        return;
    m_all = std::move(descriptors);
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
