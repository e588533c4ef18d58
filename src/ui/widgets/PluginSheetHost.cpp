#include "ui/widgets/PluginSheetHost.h"

#include "app/chain/MasterChainModel.h"
#include "app/chain/MixInsertsModel.h"
#include "app/view/PickerCatalog.h"
#include "app/view/ViewModel.h"
#include "ui/widgets/FocusSafety.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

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
    delete m_kept; // while the view it opens over is whole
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
    sheet->hide();
    sheet->end();
    // Kept for the next opening, its window and what it drew with it: making them anew was most
    // of an opening's work. Where no window manager hands the keyboard on, the hidden sheet stays
    // the focus window (the one it opened over then counts as active already) or none is: the
    // window it opened over asks for the keyboard back itself.
    if (restoreFocus) {
        QWindow* under = m_parent->window()->windowHandle();
        const QWindow* focus = QGuiApplication::focusWindow();
        if (under && under->isVisible() && (!focus || focus == sheet->windowHandle()))
            under->requestActivate();
        FocusSafety::restoreFocus(m_opener, m_parent);
    }
    m_opener = nullptr;
    emit changed();
}

} // namespace olbrix
