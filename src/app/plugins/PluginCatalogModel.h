#pragma once

#include "core/AudioUnitDescriptor.h"
#include "core/EffectCatalogue.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace olbrix {

// The installed effects behind the plug-in browser and the plug-in picker, with the user's search
// text and maker filter. Each view that shows a catalogue owns one; each model asks for itself,
// once, on the scan thread (PluginScans), and the platform's catalogue answers from what it read. Each
// observable value signals only real changes. Main thread only: construction, every call and destruction.
class PluginCatalogModel final : public QObject {
    Q_OBJECT

public:
    // Lists the installed effects; runs on a worker thread, so it must not touch the model.
    using Scan = std::function<std::vector<AudioUnitDescriptor>()>;
    // The same, as a catalogue: the one it gave before while nothing changed.
    using CatalogueScan = std::function<SharedEffects()>;

    // Scans the installed effects (AudioUnitCatalog).
    explicit PluginCatalogModel(QObject* parent = nullptr);
    explicit PluginCatalogModel(Scan scan, QObject* parent = nullptr);
    explicit PluginCatalogModel(CatalogueScan scan, QObject* parent = nullptr);
    // A scan still running finishes on its own and its result is dropped.
    ~PluginCatalogModel() override;

    const std::vector<AudioUnitDescriptor>& all() const { return m_catalogue->all(); }
    // `all` with its order by name and its makers; shared, never changed: a new list is a new one.
    const SharedEffects& catalogue() const { return m_catalogue; }
    // A rescan is setAll({}) followed by load().
    void setAll(std::vector<AudioUnitDescriptor> descriptors);
    bool isLoading() const { return m_isLoading; }
    const QString& query() const { return m_query; }
    void setQuery(const QString& query);
    // None: any maker.
    const std::optional<QString>& manufacturer() const { return m_manufacturer; }
    void setManufacturer(const std::optional<QString>& manufacturer);

    // `all` filtered by `query` and `manufacturer`, sorted by name; computed on every call.
    std::vector<AudioUnitDescriptor> filtered() const;

    // Starts a scan unless the list is filled or a scan runs; returns at once.
    void load();
    // Asks the catalogue again in the background while the list stays as it is and `isLoading`
    // stays clear: `all` changes only if what is installed did. Nothing while a scan or another
    // refresh runs; a scan started meanwhile has the last word.
    void refresh();

signals:
    void allChanged();
    void isLoadingChanged(bool loading);
    void queryChanged(const QString& query);
    void manufacturerChanged();

private:
    struct Alive {
        PluginCatalogModel* model;
    };

    // Runs the scan on the scan thread and hands its result to `done` on the main thread, unless
    // the model is gone by then.
    void scanThen(void (PluginCatalogModel::*done)(SharedEffects));
    void publish(SharedEffects catalogue);
    void publishRefresh(SharedEffects catalogue);
    void setCatalogue(SharedEffects catalogue);
    void setLoading(bool loading);

    SharedEffects m_catalogue = EffectCatalogue::empty();
    bool m_isLoading = false;
    bool m_refreshing = false;
    QString m_query;
    std::optional<QString> m_manufacturer;
    const CatalogueScan m_scan;
    // Scans hold it weakly; it goes with the model, so a late result finds nobody to publish to.
    const std::shared_ptr<Alive> m_alive;
};

} // namespace olbrix
