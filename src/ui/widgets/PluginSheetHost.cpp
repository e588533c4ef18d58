#include "ui/widgets/PluginSheetHost.h"

#include "app/chain/MasterChainController.h"
#include "app/view/PickerCatalog.h"
#include "app/view/ViewModel.h"

namespace olbrix {

PluginSheetHost::PluginSheetHost(ViewModel& model, QWidget* parent)
    : QObject(parent)
    , m_model(model)
    , m_parent(parent)
{
}

PluginSheetHost::~PluginSheetHost()
{
    blockSignals(true);
    close();
}

void PluginSheetHost::open(const QString& destinationID)
{
    if (m_sheet)
        return;
    m_target = destinationID;
    // One catalogue per presentation: every opening scans afresh and forgets the filters.
    m_sheet = new PluginPickerSheet(
        m_model.makePluginCatalog(),
        [this, destinationID](const AudioUnitDescriptor& descriptor) {
            m_model.chain().addPlugin(descriptor, destinationID);
            close();
        },
        m_parent);
    connect(m_sheet, &QDialog::finished, this, &PluginSheetHost::close);
    emit changed();
    m_sheet->open();
}

void PluginSheetHost::close()
{
    m_target.clear();
    if (!m_sheet)
        return;
    PluginPickerSheet* sheet = m_sheet;
    m_sheet = nullptr;
    sheet->disconnect(this);
    sheet->hide();
    sheet->deleteLater(); // the pick came from inside it
    emit changed();
}

} // namespace olbrix
