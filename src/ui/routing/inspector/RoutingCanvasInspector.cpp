/*
 * Decides which page the inspector column shows and keeps it current. Model signals lead to
 * `refresh`, which works out the page for the focus, rebuilds the widget when its key differs,
 * then has `syncPage` fill it with data. A source's own change takes a shorter path straight to
 * its page. `m_current` is the widget in the layout, and the typed pointers tell which kind it is.
 */
#include "ui/routing/inspector/RoutingCanvasInspector.h"

#include "app/chain/MixDestination.h"
#include "app/chain/MixInsertsModel.h"
#include "app/chain/MixOutputsModel.h"
#include "app/chain/MixRunModel.h"
#include "app/chain/MixShownParts.h"
#include "app/chain/MixSourcesModel.h"
#include "app/view/FigureText.h"
#include "app/view/ViewModel.h"
#include "ui/routing/inspector/RoutingCanvasDevicePage.h"
#include "ui/routing/inspector/RoutingCanvasInspectorContext.h"
#include "ui/routing/inspector/RoutingCanvasInspectorParts.h"
#include "ui/routing/inspector/RoutingCanvasMixPage.h"
#include "ui/routing/inspector/RoutingCanvasPendingPage.h"
#include "ui/routing/inspector/RoutingCanvasSourcePage.h"

#include <QVBoxLayout>

namespace olbrix {

namespace Rules = RoutingCanvasInspectorRules;

RoutingCanvasInspector::RoutingCanvasInspector(const RoutingCanvasInspectorContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_stack(new QVBoxLayout(this))
{
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setSpacing(0);
    setAutoFillBackground(true);
    ViewModel& model = m_context.model;
    const MixShownParts& mix = m_context.mix;
    connect(&mix.sources, &MixSourcesModel::channelsChanged, this, &RoutingCanvasInspector::refresh);
    connect(&mix.sources, &MixSourcesModel::sourceChanged, this, &RoutingCanvasInspector::syncSource);
    connect(&mix.outputs, &MixOutputsModel::destinationsChanged, this, &RoutingCanvasInspector::refresh);
    connect(
        &mix.outputs, &MixOutputsModel::destinationChanged, this, &RoutingCanvasInspector::syncDestination);
    connect(&mix.inserts, &MixInsertsModel::isBusyChanged, this, &RoutingCanvasInspector::refresh);
    connect(&mix.run, &MixRunModel::isEngagedChanged, this, &RoutingCanvasInspector::refresh);
    connect(&model, &ViewModel::devicesChanged, this, &RoutingCanvasInspector::refresh);
    connect(&model, &ViewModel::processesChanged, this, &RoutingCanvasInspector::refresh);
    // Shows the page for a focus that is already set, without waiting for a signal.
    refresh();
}

void RoutingCanvasInspector::clearPage()
{
    if (m_current) {
        m_stack->removeWidget(m_current);
        // Deletion waits for the event loop, so the old page is hidden at once; otherwise it could
        // stay visible along with the new one until then.
        m_current->hide();
        m_current->deleteLater();
    }
    m_current = nullptr;
    // These point at the same widget as `m_current`, so they are cleared with it: the sync methods
    // test them for null to find out which page is there.
    m_source = nullptr;
    m_pending = nullptr;
    m_mix = nullptr;
    m_device = nullptr;
    m_missing = nullptr;
}

void RoutingCanvasInspector::refresh()
{
    ViewModel& model = m_context.model;
    const MixShownParts& mix = m_context.mix;
    const auto& focus = m_context.focus;
    // Stored first, because `makePage` and `syncPage` both read `m_page`.
    m_page = Rules::page(focus, mix.sources.channels(), mix.outputs.destinations(), model.outputDevices(),
        model.processes(), model.inputDevices());
    QString key = QString::number(static_cast<int>(m_page.kind));
    // The key holds what a page is built from. Page kind 3 with focus kind 1, text mic, number 0
    // and no message gives 3:1:mic:0: as the key. The index is left out, so a device that only
    // moves in its list keeps its page; the message is in, since the missing page takes it only
    // when built.
    if (focus)
        key += u':' + QString::number(static_cast<int>(focus->kind)) + u':' + focus->text + u':'
            + QString::number(focus->number) + u':' + m_page.message;
    if (key != m_key) {
        clearPage();
        m_key = key;
        m_current = makePage();
        if (m_current) {
            m_stack->addWidget(m_current);
            m_current->show();
        }
    }
    syncPage();
}

void RoutingCanvasInspector::syncSource(const QString& sourceID)
{
    if (m_source && m_source->sourceID() == sourceID)
        m_source->sync();
}

void RoutingCanvasInspector::syncDestination(const QString& destinationID)
{
    if (m_mix && m_mix->destinationID() != destinationID)
        return;
    refresh();
}

QWidget* RoutingCanvasInspector::makePage()
{
    const auto& focus = m_context.focus;
    const auto toMain = [this] { m_context.setFocus(RoutingCanvasFocus::mix(MixDestination::mainID)); };
    const auto close = [this] { m_context.setFocus(std::nullopt); };
    RoutingCanvasInspectorPage* page = nullptr;
    switch (m_page.kind) {
    case Rules::Page::Kind::none:
        return nullptr;
    case Rules::Page::Kind::missing:
        m_missing = new RoutingCanvasMissingPage(m_page.message);
        connect(m_missing, &RoutingCanvasMissingPage::showMain, this, toMain);
        // Returns early: this page isn't a RoutingCanvasInspectorPage, so the connections below
        // the switch don't fit it.
        return m_missing;
    case Rules::Page::Kind::source:
        // This case and those after it read `focus`, so `Rules::page` may answer with their kinds
        // only while a focus is set.
        page = m_source = new RoutingCanvasSourcePage(m_context, focus->text);
        break;
    case Rules::Page::Kind::mix:
        page = m_mix = new RoutingCanvasMixPage(m_context, focus->text);
        break;
    case Rules::Page::Kind::device:
        page = m_device = new RoutingCanvasDevicePage(m_context, focus->text);
        break;
    case Rules::Page::Kind::pendingApp:
        page = m_pending = new RoutingCanvasPendingPage(m_context, AppSource { focus->number });
        break;
    case Rules::Page::Kind::pendingInput:
        page = m_pending = new RoutingCanvasPendingPage(m_context, InputDeviceSource { focus->number });
        break;
    }
    connect(page, &RoutingCanvasInspectorPage::showMain, this, toMain);
    connect(page, &RoutingCanvasInspectorPage::closeInspector, this, close);
    return page;
}

void RoutingCanvasInspector::syncPage()
{
    ViewModel& model = m_context.model;
    if (m_source)
        m_source->sync();
    if (m_mix)
        m_mix->sync();
    // The index counts only for the list it was looked up in, so `syncPage` has to run straight
    // after `refresh` has worked out `m_page`.
    if (m_device)
        m_device->sync(model.outputDevices().at(m_page.index));
    // `m_pending` serves applications and inputs alike, so the kind tells which list the index
    // belongs to.
    if (m_pending && m_page.kind == Rules::Page::Kind::pendingApp) {
        const AudioProcessInfo process = model.processes().at(m_page.index);
        m_pending->set(
            model.displayName(process), Rules::pendingAppSubtitle(process), Rules::pendingAppRows(process));
    }
    if (m_pending && m_page.kind == Rules::Page::Kind::pendingInput) {
        const AudioDeviceInfo device = model.inputDevices().at(m_page.index);
        m_pending->set(device.name, Rules::pendingInputSubtitle(device),
            Rules::pendingInputRows(device, FigureText::sampleRate(device.nominalSampleRate)));
    }
}

} // namespace olbrix
