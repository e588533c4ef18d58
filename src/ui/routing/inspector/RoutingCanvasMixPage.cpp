/*
 * Builds the page for one mix and refreshes it in place from the shared models. The constructor
 * lays out the groups once and ends in `sync`, which reads the destination, its feeders, the
 * output devices and the insert chain again and passes them to the rows. User actions go straight
 * to the models, or through the context's `requestPlugin`; apart from them the page holds only its
 * id and the rows it reuses. It keeps a reference to the context, which must outlive it.
 */
#include "ui/routing/inspector/RoutingCanvasMixPage.h"

#include "app/chain/MixInsertsModel.h"
#include "app/chain/MixOutputsModel.h"
#include "app/chain/MixShownParts.h"
#include "app/chain/MixSourcesModel.h"
#include "app/view/MixFigures.h"
#include "app/view/ViewModel.h"
#include "ui/routing/blocks/RoutingCanvasDetailRows.h"
#include "ui/routing/blocks/RoutingCanvasGroup.h"
#include "ui/routing/blocks/RoutingCanvasRows.h"
#include "ui/routing/blocks/RoutingCanvasToggleRow.h"
#include "ui/routing/inspector/RoutingCanvasInspectorContext.h"
#include "ui/routing/inspector/RoutingCanvasInspectorRules.h"
#include "ui/routing/inspector/RoutingCanvasPluginRow.h"
#include "ui/widgets/DesignPaint.h"
#include "ui/widgets/FocusSafety.h"

#include <QLineEdit>
#include <QVBoxLayout>
#include <utility>

namespace olbrix {

namespace Rules = RoutingCanvasInspectorRules;

// Whether this is Main is settled here once: only a send gets the name field and the remove
// button, so `m_name` and `m_remove` stay null on Main and must be checked before use.
RoutingCanvasMixPage::RoutingCanvasMixPage(
    const RoutingCanvasInspectorContext& context, QString destinationID, QWidget* parent)
    : RoutingCanvasInspectorPage(parent)
    , m_context(context)
    , m_id(std::move(destinationID))
{
    const MixShownParts& mix = m_context.mix;
    // An id that finds no destination is laid out as a send.
    const bool isMain = mix.outputs.destination(m_id) && mix.outputs.destination(m_id)->isMain;
    if (!isMain) {
        auto* box = new QWidget;
        auto* padding = new QVBoxLayout(box);
        padding->setContentsMargins(13, 10, 13, 10);
        m_name = new QLineEdit;
        m_name->setFrame(false);
        m_name->setPlaceholderText(QStringLiteral("Send name"));
        m_name->setFont(DesignPaint::font(13));
        padding->addWidget(m_name);
        addSection(new RoutingCanvasGroup(QStringLiteral("Name"), box));
        // `textEdited` fires for typing but not for `setText`, so the name written by `sync` does
        // not come back as another rename.
        connect(m_name, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_context.mix.outputs.renameSend(m_id, text); });
    }
    m_outputRows = new RoutingCanvasRows;
    m_outputsGroup = new RoutingCanvasGroup(QStringLiteral("Plays through"), m_outputRows);
    addSection(m_outputsGroup);
    m_pluginRows = new RoutingCanvasRows;
    m_pluginsGroup = new RoutingCanvasGroup(QStringLiteral("Plug-ins"), m_pluginRows);
    addSection(m_pluginsGroup);
    // Not placed in a group here: `sync` appends it as the last of the plug-in rows.
    m_addPlugin = new RoutingCanvasAddRow(QStringLiteral("Add Plug-in"));
    connect(m_addPlugin, &QAbstractButton::clicked, this, [this] { m_context.requestPlugin(m_id); });
    m_details = new RoutingCanvasDetailRows;
    addSection(new RoutingCanvasGroup(QStringLiteral("Details"), m_details));
    if (!isMain) {
        m_remove = routingCanvasRemoveButton(QStringLiteral("Remove Send"));
        FocusSafety::guardDestructive(m_remove);
        addSection(m_remove);
        connect(m_remove, &QPushButton::clicked, this, [this] {
            m_context.mix.outputs.removeSend(m_id);
            // The page was showing the send just removed, so it asks for the focus to go to Main.
            emit showMain();
        });
    }
    sync();
}

RoutingCanvasPluginRow* RoutingCanvasMixPage::pluginRow(int index) const
{
    // Indexes the chain order as of the last `sync`; out of range gives null.
    return index >= 0 && index < m_pluginOrder.size() ? m_pluginOrder[index] : nullptr;
}

void RoutingCanvasMixPage::sync()
{
    const MixShownParts& mix = m_context.mix;
    const auto destination = mix.outputs.destination(m_id);
    // With the destination gone, what the page showed last stays untouched.
    if (!destination)
        return;
    const QStringList feeders = Rules::feederNames(m_id, mix.sources.channels());
    // "Plug-ins" and "Plug-in delay": what the inserts themselves delay.
    const double latency = MixFigures::pluginDelayMs(mix.figures, m_id);

    header()->set(destination->name, Rules::mixSubtitle(*destination, static_cast<int>(feeders.size())),
        Rules::mixSymbol(*destination), Rules::mixTint(*destination));
    // Never under the user's cursor: a rename echoes back while they type.
    if (m_name && !m_name->hasFocus() && m_name->text() != destination->name)
        m_name->setText(destination->name);

    QList<QWidget*> outputRows;
    QHash<QString, RoutingCanvasToggleRow*> outputs;
    for (const auto& device : m_context.model.outputDevices()) {
        // Rows are looked up by device uid and reused, so one keeps its widget and its connection
        // across refreshes; `value` gives null for a device not seen at the last `sync`.
        RoutingCanvasToggleRow* row = m_outputs.value(device.uid);
        if (!row) {
            row = new RoutingCanvasToggleRow;
            // The uid is copied because the handler outlives the loop variable. The handler reads
            // the destination again when flipped, so the toggle starts from the current outputs
            // and not from those of the `sync` that made the row.
            const QString uid = device.uid;
            connect(row, &RoutingCanvasToggleRow::flipped, this, [this, uid] {
                const MixShownParts& c = m_context.mix;
                c.outputs.setOutputs(Rules::outputToggle(c.outputs.destination(m_id), uid), m_id);
            });
        }
        row->set(device.name, Rules::outputRowSubtitle(device), destination->outputUIDs.contains(device.uid));
        outputs.insert(device.uid, row);
        outputRows.append(row);
    }
    // Replacing the map drops the rows of devices no longer listed, so `outputRow` stops finding
    // them.
    m_outputs = outputs;
    m_outputRows->setRows(outputRows);
    m_outputsGroup->set(QStringLiteral("Plays through"), std::nullopt, mix.outputs.outputSummary(m_id));

    const auto& inserts = destination->chain.slotList();
    QList<QWidget*> pluginRows;
    QHash<QUuid, RoutingCanvasPluginRow*> plugins;
    m_pluginOrder.clear();
    for (int i = 0; i < static_cast<int>(inserts.size()); ++i) {
        // Keyed by slot id, not position: a reordered insert keeps its row, and only the index
        // given to `set` changes.
        RoutingCanvasPluginRow* row = m_plugins.value(inserts[i].id);
        if (!row)
            row = new RoutingCanvasPluginRow(mix.inserts, m_id);
        // Needed on old rows too, since an insert added or removed elsewhere changes the index or
        // count that their move menu is built from.
        row->set(inserts[i], i, static_cast<int>(inserts.size()));
        plugins.insert(inserts[i].id, row);
        pluginRows.append(row);
        m_pluginOrder.append(row);
    }
    // Goes in on each refresh because `setRows` takes the whole list; an empty chain still shows
    // this one row.
    pluginRows.append(m_addPlugin);
    m_plugins = plugins;
    m_pluginRows->setRows(pluginRows);
    FocusSafety::setEnabledKeepingFocus(m_addPlugin, !mix.inserts.isBusy());
    m_pluginsGroup->set(QStringLiteral("Plug-ins"), Rules::pluginTrailing(latency),
        QStringLiteral("Serial, top to bottom. Bypassed plug-ins drop out of the delay."));

    // Counts `presentOutputs`, not the `outputUIDs` that set the switches above.
    m_details->setRows(
        Rules::mixDetails(feeders, latency, static_cast<int>(mix.outputs.presentOutputs(m_id).size())));
}

} // namespace olbrix
