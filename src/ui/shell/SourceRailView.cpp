/*
 * Shows the applications, inputs and outputs as three sections of one list and keeps one selection
 * among them. A change in the model's inventories leads to `refresh`, which builds a full set of
 * wanted rows, lets `syncSection` merge them into the list, and marks the selection again. Rows
 * are matched by their key string, both when merging and when turning a pick back into a
 * `ChannelSelection`. `m_selection` is the truth and the list's highlight follows it; changes made
 * by the code run with the list's signals blocked, so they are not mistaken for a pick.
 */
#include "ui/shell/SourceRailView.h"

#include "app/AppModel.h"
#include "app/shell/AudioServerLine.h"
#include "audio/DeviceInventory.h"
#include "audio/ProcessInventory.h"
#include "ui/shell/PermissionFooter.h"
#include "ui/shell/ProcessIconCache.h"
#include "ui/shell/RailRow.h"
#include "ui/shell/RailRowDelegate.h"

#include <QHeaderView>
#include <QLabel>
#include <QSignalBlocker>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace olbrix {

namespace {

// The header is enabled but not selectable, so a click on it picks nothing. It carries no key.
QTreeWidgetItem* makeSection(QTreeWidget* list, const QString& title)
{
    auto* item = new QTreeWidgetItem(list, QStringList { title });
    item->setFlags(Qt::ItemIsEnabled);
    item->setData(0, RailRole::kind, int(RailRowKind::section));
    QFont font = item->font(0);
    font.setWeight(QFont::DemiBold);
    font.setPointSizeF(font.pointSizeF() * 0.85);
    item->setFont(0, font);
    // Expansion is kept by the view, so this works only because the item was created inside
    // `list`.
    item->setExpanded(true);
    return item;
}

// The row belongs to no tree yet: the caller owns it until `syncSection` either adds or deletes
// it.
QTreeWidgetItem* makeRow(const QString& key, RailRowKind kind, const QString& title)
{
    auto* item = new QTreeWidgetItem(QStringList { title });
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setData(0, RailRole::key, key);
    item->setData(0, RailRole::kind, int(kind));
    return item;
}

QTreeWidgetItem* deviceRow(const QString& key, const AudioDeviceInfo& device, const QStringList& badges)
{
    QTreeWidgetItem* item = makeRow(key, RailRowKind::device, device.name);
    item->setData(0, RailRole::subtitle, device.channelSummary());
    item->setData(0, RailRole::badges, badges);
    return item;
}

QString keyOf(const QTreeWidgetItem* item)
{
    // An item without a key gives an empty string.
    return item->data(0, RailRole::key).toString();
}

} // namespace

SourceRailView::SourceRailView(AppModel& model, ProcessIconCache& icons, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_icons(icons)
    , m_list(new QTreeWidget(this))
    , m_footer(new PermissionFooter(model.capturePermission(), this))
    , m_serverLine(new QLabel(this))
{
    setObjectName(QStringLiteral("sourceRail"));
    m_list->setObjectName(QStringLiteral("sourceRailList"));
    m_list->setHeaderHidden(true);
    m_list->setRootIsDecorated(false);
    // Rows are children of their section, yet are drawn flush with it; together with the next
    // setting the user cannot fold a section away.
    m_list->setIndentation(0);
    m_list->setItemsExpandable(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setFrameShape(QFrame::NoFrame);
    // The view does not own its delegate, so the list is made its parent.
    m_list->setItemDelegate(new RailRowDelegate(m_list));
    // The order of creation is the order on screen, and `refresh` needs all three sections to
    // exist.
    m_apps = makeSection(m_list, QStringLiteral("Apps"));
    m_inputs = makeSection(m_list, QStringLiteral("Inputs"));
    m_outputs = makeSection(m_list, QStringLiteral("Outputs"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The stretch gives spare height to the list; the footer and the server line keep their own.
    layout->addWidget(m_list, 1);
    layout->addWidget(m_footer);
    m_serverLine->setObjectName(QStringLiteral("audioServerLine"));
    m_serverLine->setForegroundRole(QPalette::PlaceholderText); // the secondary colour
    QFont caption = m_serverLine->font();
    // A 10-point font becomes 8.5 points.
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    m_serverLine->setFont(caption);
    m_serverLine->setContentsMargins(12, 0, 12, 8);
    m_serverLine->hide();
    layout->addWidget(m_serverLine);

    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &SourceRailView::userPicked);
    connect(&model.processInventory(), &ProcessInventory::processesChanged, this, &SourceRailView::refresh);
    DeviceInventory& devices = model.deviceInventory();
    connect(&devices, &DeviceInventory::devicesChanged, this, &SourceRailView::refresh);
    connect(&devices, &DeviceInventory::defaultInputIDChanged, this, &SourceRailView::refresh);
    connect(&devices, &DeviceInventory::defaultOutputIDChanged, this, &SourceRailView::refresh);
    connect(&devices, &DeviceInventory::defaultSystemOutputIDChanged, this, &SourceRailView::refresh);
    // Whether the server answers affects the line's text alone, so the rows are not rebuilt for
    // it.
    connect(&devices, &DeviceInventory::serverAnsweringChanged, this, &SourceRailView::showServerLine);
    // The signals report changes only, so the first fill is done by hand.
    refresh();
}

// Selects from outside without emitting `selectionChanged`, so a listener may call it in response
// without starting a loop.
void SourceRailView::setSelection(const ChannelSelection& selection)
{
    m_selection = selection;
    showSelection();
}

void SourceRailView::refresh()
{
    QList<QTreeWidgetItem*> apps;
    // This key is written out while the others come from `railKey`; the row can be marked or
    // picked only as long as the key functions use the same text.
    QTreeWidgetItem* system
        = makeRow(QStringLiteral("sys"), RailRowKind::systemMix, QStringLiteral("System Mix"));
    // The style looks it up among the desktop's icon themes, which takes long: once per rail.
    if (m_systemMixIcon.isNull())
        m_systemMixIcon = style()->standardIcon(QStyle::SP_MediaVolume).pixmap(16).toImage();
    // Icons are stored as QImage, which compares by content, so `syncSection` can recognise an
    // unchanged one.
    system->setData(0, RailRole::icon, m_systemMixIcon);
    apps.append(system);
    for (const AudioProcessInfo& process : m_model.railProcesses()) {
        QTreeWidgetItem* row = makeRow(
            railKey({ AppSource { process.id } }), RailRowKind::process, m_model.displayName(process));
        row->setData(0, RailRole::playing, process.isRunningOutput);
        if (process.isRunningOutput)
            row->setToolTip(0, QStringLiteral("Playing audio now"));
        // Without an icon the role stays unset, and merging then clears one that an earlier
        // refresh had set.
        if (const std::optional<QImage> icon = m_icons.icon(process))
            row->setData(0, RailRole::icon, *icon);
        apps.append(row);
    }
    QList<QTreeWidgetItem*> inputs;
    for (const AudioDeviceInfo& device : m_model.inputDevices())
        inputs.append(
            deviceRow(railKey({ InputDeviceSource { device.id } }), device, m_model.defaultBadges(device)));
    QList<QTreeWidgetItem*> outputs;
    for (const AudioDeviceInfo& device : m_model.outputDevices())
        outputs.append(deviceRow(
            railKey({ ChannelSelection::Output { device.id } }), device, m_model.defaultBadges(device)));

    // Replacing rows can drop the selected one, which must not count as a pick. Only the list's
    // own signals are blocked, not its model's, so the display still follows.
    const QSignalBlocker blocker(m_list);
    syncSection(m_apps, apps);
    syncSection(m_inputs, inputs);
    syncSection(m_outputs, outputs);
    // New rows arrive unselected. If the selected device has gone, nothing is marked, but
    // `m_selection` is kept, and the row is marked again when a later refresh brings its key back.
    showSelection();
}

// Rows whose keys stay in the same order take the new data in place; otherwise the section's
// rows are replaced (a row holds no state of its own beyond what the model gives it).
void SourceRailView::syncSection(QTreeWidgetItem* section, const QList<QTreeWidgetItem*>& wanted)
{
    // Order counts as well as content: rows sys, a, b against wanted sys, b, a have equal counts
    // but differ at index 1, so the section is replaced.
    bool sameKeys = section->childCount() == wanted.size();
    for (int i = 0; sameKeys && i < wanted.size(); ++i)
        sameKeys = keyOf(section->child(i)) == keyOf(wanted[i]);
    if (!sameKeys) {
        // `takeChildren` hands the old rows over, so they are deleted here; `addChildren` then
        // makes the section the owner of the wanted ones.
        qDeleteAll(section->takeChildren());
        section->addChildren(wanted);
        return;
    }
    for (int i = 0; i < wanted.size(); ++i) {
        QTreeWidgetItem* row = section->child(i);
        // These are the roles that may change while a key stays the same. A further role set in
        // `refresh` or `deviceRow` has to be listed here too, or rows updated in place keep its
        // old value.
        for (int role : { int(Qt::DisplayRole), int(Qt::ToolTipRole), RailRole::subtitle, RailRole::badges,
                 RailRole::playing, RailRole::icon }) {
            // A role the wanted row lacks reads as an invalid QVariant and is copied like any
            // other: when an application stops playing, its tooltip is cleared this way.
            const QVariant value = wanted[i]->data(0, role);
            if (row->data(0, role) != value)
                row->setData(0, role, value);
        }
    }
    // The wanted rows were only carriers of data in this case and never joined the tree.
    qDeleteAll(wanted);
}

void SourceRailView::showSelection()
{
    // When called from `refresh` the signals are blocked already; the blocker restores the state
    // it found, so they stay blocked afterwards.
    const QSignalBlocker blocker(m_list);
    const QString key = railKey(m_selection);
    // Cleared first, so a key that matches no row leaves the list without a selection.
    m_list->clearSelection();
    for (QTreeWidgetItem* section : { m_apps, m_inputs, m_outputs }) {
        for (int i = 0; i < section->childCount(); ++i) {
            if (keyOf(section->child(i)) == key) {
                section->child(i)->setSelected(true);
                m_list->setCurrentItem(section->child(i));
            }
        }
    }
}

void SourceRailView::userPicked()
{
    const QList<QTreeWidgetItem*> picked = m_list->selectedItems();
    // An emptied selection is no choice: `m_selection` keeps its last value and nobody is told.
    if (picked.isEmpty())
        return;
    const std::optional<ChannelSelection> selection = selectionFromRailKey(keyOf(picked.first()));
    // A key that cannot be read back is ignored, and picking the current selection again emits
    // nothing.
    if (!selection || *selection == m_selection)
        return;
    // Stored before the signal, so a listener that comes back through `setSelection` finds the new
    // value in place.
    m_selection = *selection;
    emit selectionChanged(m_selection);
}

void SourceRailView::setAudioServerLine(const QString& text)
{
    // Kept because the line has two inputs, this text and whether the server answers; a change in
    // either composes it afresh.
    m_serverDescription = text;
    showServerLine();
}

void SourceRailView::showServerLine()
{
    const QString line = audioServerLine(m_serverDescription, m_model.deviceInventory().isServerAnswering());
    m_serverLine->setText(line);
    // A hidden label takes no room in the layout, so an empty line leaves no gap below the footer.
    m_serverLine->setVisible(!line.isEmpty());
}

} // namespace olbrix
