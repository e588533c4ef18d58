/*
 * Shows a catalogue model as a picker's source, with both constructors joining up its signals.
 */
#include "app/view/CatalogModelPicker.h"

namespace olbrix {

CatalogModelPicker::CatalogModelPicker()
{
    forwardChanges();
}

CatalogModelPicker::CatalogModelPicker(PluginCatalogModel::Scan scan)
    : m_model(std::move(scan))
{
    forwardChanges();
}

void CatalogModelPicker::forwardChanges()
{
    // List and loading state share one signal, so listeners reread both.
    connect(&m_model, &PluginCatalogModel::allChanged, this, &PickerCatalog::changed);
    connect(&m_model, &PluginCatalogModel::isLoadingChanged, this, &PickerCatalog::changed);
}

} // namespace olbrix
