#pragma once

#include "app/plugins/PluginCatalogModel.h"
#include "app/view/PickerCatalog.h"

namespace olbrix {

// A plug-in catalogue model of its own, as the picker sees it. Main thread only.
class CatalogModelPicker final : public PickerCatalog {
    Q_OBJECT

public:
    // Scans the installed effects.
    CatalogModelPicker();
    explicit CatalogModelPicker(PluginCatalogModel::Scan scan);

    const SharedEffects& catalogue() const override { return m_model.catalogue(); }
    bool isLoading() const override { return m_model.isLoading(); }
    void load() override { m_model.load(); }

private:
    void forwardChanges();

    PluginCatalogModel m_model;
};

} // namespace olbrix
