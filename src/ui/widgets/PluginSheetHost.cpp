#include "ui/widgets/PluginSheetHost.h"

#include "app/chain/MasterChainModel.h"
#include "app/chain/MixInsertsModel.h"
#include "app/view/PickerCatalog.h"
#include "app/view/ViewModel.h"
#include "ui/widgets/FocusSafety.h"

#include <QPixmapCache>
#include <QWidget>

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
    dismiss(false); // the view is going: nothing to give the focus to
}

void PluginSheetHost::open(const QString& destinationID)
{
    if (m_sheet)
        return;
    m_target = destinationID;
    QWidget* focused = m_parent->window()->focusWidget();
    m_opener = focused && m_parent->isAncestorOf(focused) ? focused : m_parent;
    // One catalogue per presentation: every opening scans afresh and forgets the filters.
    auto onPick = [this, destinationID](const AudioUnitDescriptor& descriptor) {
        m_model.chain().inserts().addPlugin(descriptor, destinationID);
        close();
    };
    if (m_kept) {
        m_kept->present(m_model.makePluginCatalog(), std::move(onPick));
    } else {
        m_kept = new PluginPickerSheet(m_model.makePluginCatalog(), std::move(onPick), m_parent);
        connect(m_kept, &QDialog::finished, this, &PluginSheetHost::close);
    }
    m_sheet = m_kept;
    emit changed();
    m_sheet->open();
}

void PluginSheetHost::close()
{
    dismiss(true);
}

void PluginSheetHost::dismiss(bool restoreFocus)
{
    m_target.clear();
    if (!m_sheet)
        return;
    PluginPickerSheet* sheet = m_sheet;
    m_sheet = nullptr;
    // Not kept for the next opening: a hidden sheet stayed the active window and kept the
    // keyboard from the window it opened over.
    sheet->disconnect(this);
    sheet->hide();
    sheet->end();
    m_kept = nullptr;
    // What the style drew for the sheet stays in Qt's pixmap cache under its palette's serial
    // number, new for each sheet, never used again (as for a tool window: WindowRegistry).
    connect(sheet, &QObject::destroyed, [] { QPixmapCache::clear(); });
    sheet->deleteLater(); // the pick came from inside it
    if (restoreFocus)
        FocusSafety::restoreFocus(m_opener, m_parent);
    m_opener = nullptr;
    emit changed();
}

} // namespace olbrix
