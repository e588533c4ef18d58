/*
 * Creates every action once, in the constructor, and afterwards only rewrites what the actions
 * show. Commands leave through the items' triggered signals, towards the mix run, the MIDI service
 * or the window-opening callback. Changes come back through the models' own signals, and those
 * lead to one of three sync methods, each covering its own group of lines. sync() runs all three:
 * at the end of construction, whenever the menu is about to show, and after the MIDI switch was
 * used.
 */
#include "ui/shell/MenuBarMenu.h"

#include "app/AppModel.h"
#include "app/chain/MixOutputsModel.h"
#include "app/chain/MixRunModel.h"
#include "app/midi/MidiControlService.h"
#include "app/view/PresenceText.h"
#include "audio/DeviceInventory.h"
#include "audio/ProcessInventory.h"
#include "ui/palettes/Tivane.h"
#include "ui/shell/ShellIcons.h"

#include <QCoreApplication>
#include <QSignalBlocker>

namespace olbrix {

namespace {

QAction* addText(QMenu* menu)
{
    QAction* action = menu->addAction(QString());
    action->setEnabled(false); // a line to read, not to choose
    return action;
}

} // namespace

// The order of the calls below is the order of the items in the menu. The sync methods use the
// stored action pointers without checking them, so each of those actions has to exist before the
// closing sync().
MenuBarMenu::MenuBarMenu(
    AppModel& model, MixRunModel& run, const MixOutputsModel& outputs, OpenWindow openWindow, QWidget* parent)
    : QMenu(QStringLiteral("OLBRIX"), parent)
    , m_model(model)
    , m_run(run)
    , m_outputs(outputs)
    , m_openWindow(std::move(openWindow))
{
    setObjectName(QStringLiteral("menuBarMenu"));
    setToolTipsVisible(true);
    MidiControlService& midi = m_model.midi();

    m_inventory = addText(this);
    m_mixState = addText(this);
    addSeparator();
    m_openMain = addWindowItem(QStringLiteral("Open OLBRIX"), QStringLiteral("main"), QString());
    m_openMain->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    m_engage = addAction(QString());
    m_engage->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Space));
    // The engaged state is read when the item is chosen, so one item serves both directions;
    // syncMix() only keeps its label in step.
    connect(m_engage, &QAction::triggered, this, [this] {
        if (m_run.isEngaged())
            m_run.disengage();
        else
            m_run.engage();
    });
    addWindowItem(QStringLiteral("Quick Capture…"), QStringLiteral("capture"),
        QStringLiteral("Record system mix or a single app"));
    addSeparator();
    m_midi = addAction(QStringLiteral("MIDI Control (Studio bank)"));
    m_midi->setCheckable(true);
    m_midi->setToolTip(
        QStringLiteral("Virtual destination \"OLBRIX Control\" + every source (MIDI, controllers). "
                       "CC7 rides gains; notes 60/62 engage/record; PC recalls presets."));
    // triggered comes from a choice in the menu or the shortcut, not from setChecked(), so
    // syncMidi() can set the check mark without switching the service again.
    connect(m_midi, &QAction::triggered, this, [this](bool on) {
        m_model.midi().setEnabled(on);
        sync(); // a refused start leaves the switch off
    });
    m_midiStatus = addText(this);
    addWindowItem(QStringLiteral("Piano Roll…"), QStringLiteral("pianoroll"),
        QStringLiteral(
            "Read-only audit trail of every MIDI event that landed — what was commanded, and when"));
    addSeparator();
    addWindowItem(QStringLiteral("Plugins…"), QStringLiteral("plugins"),
        QStringLiteral("Every effect plug-in OLBRIX can host, from any maker"));
    addWindowItem(QStringLiteral("V1 Erede…"), QStringLiteral("probe"), QString());
    m_quit = addAction(QStringLiteral("Quit OLBRIX"));
    m_quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(m_quit, &QAction::triggered, this, [] { QCoreApplication::quit(); });

    // Each part follows only its own sources: counting the applications sorts the whole list, which
    // a stream of MIDI events must not repeat.
    connect(&m_model.deviceInventory(), &DeviceInventory::devicesChanged, this, &MenuBarMenu::syncInventory);
    connect(
        &m_model.processInventory(), &ProcessInventory::processesChanged, this, &MenuBarMenu::syncInventory);
    connect(&m_run, &MixRunModel::isEngagedChanged, this, &MenuBarMenu::syncMix);
    connect(&m_run, &MixRunModel::statusLineChanged, this, &MenuBarMenu::syncMix);
    connect(&m_outputs, &MixOutputsModel::presenceChanged, this, &MenuBarMenu::syncMix);
    // The loop variable takes a single type from the list, so a signal added here must have the
    // same signature as the other four.
    for (auto signal : { &MidiControlService::isListeningChanged, &MidiControlService::statusLineChanged,
             &MidiControlService::eventCountChanged, &MidiControlService::lastEventTextChanged })
        connect(&midi, signal, this, &MenuBarMenu::syncMidi);
    // Which applications count can change without an inventory publication.
    connect(this, &QMenu::aboutToShow, this, &MenuBarMenu::sync);
    sync();
}

// An empty tool tip is not set, because QAction then falls back to the item's own text. The id is
// copied into the handler, as the caller's string is usually a temporary.
QAction* MenuBarMenu::addWindowItem(const QString& text, const QString& windowID, const QString& toolTip)
{
    QAction* action = addAction(text);
    if (!toolTip.isEmpty())
        action->setToolTip(toolTip);
    // The callback is tested at each click: calling an empty std::function would throw.
    connect(action, &QAction::triggered, this, [this, windowID] {
        if (m_openWindow)
            m_openWindow(windowID);
    });
    return action;
}

void MenuBarMenu::sync()
{
    syncInventory();
    syncMix();
    syncMidi();
}

// The second number is the length of the model's rail list, not that of the process inventory
// whose signal leads here. Three devices and five listed applications read "3 devices · 5 apps".
void MenuBarMenu::syncInventory()
{
    m_inventory->setText(QStringLiteral("%1 devices · %2 apps")
                             .arg(m_model.deviceInventory().devices().size())
                             .arg(m_model.railProcesses().size()));
}

void MenuBarMenu::syncMix()
{
    // Read once, so that the state line, the dot and the engage item all describe the same moment.
    const bool engaged = m_run.isEngaged();
    // Menus show no coloured text everywhere; the dot carries the green of the engaged state.
    m_mixState->setText(engaged
            ? PresenceText::engageLabel(m_run, m_outputs) + QStringLiteral(" · ") + m_run.statusLine()
            : QStringLiteral("Idle"));
    // The null icon takes away the dot left from an engaged mix.
    m_mixState->setIcon(engaged ? QIcon(dotSymbol(8, Tivane::accent)) : QIcon());
    m_engage->setText(engaged ? QStringLiteral("Disengage Mix") : QStringLiteral("Engage Mix"));
    m_engage->setToolTip(engaged ? QStringLiteral("Stop re-emitting through the mix")
                                 : QStringLiteral("Run audio through Main + Sends"));
}

void MenuBarMenu::syncMidi()
{
    MidiControlService& midi = m_model.midi();
    {
        // Taking over the service's state must not make the item announce a toggle, as if the user
        // had flipped it.
        const QSignalBlocker blocker(m_midi);
        m_midi->setChecked(midi.isListening());
    }
    // The line is hidden while the service is not listening, but its text is still written below.
    m_midiStatus->setVisible(midi.isListening());
    // The form of arg() with several strings fills all the places in one pass, so a "%2" inside a
    // status line or an event text stays as it is. It takes strings only, hence the conversion of
    // the count.
    m_midiStatus->setText(
        QStringLiteral("%1 · %2 events · last: %3")
            .arg(midi.statusLine(), QString::number(midi.eventCount()), midi.lastEventText()));
}

} // namespace olbrix
