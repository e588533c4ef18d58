/*
 * Runs a plug-in's editor in another process and embeds the window it delivers, switching between
 * a message page and that window. start() launches the process and watches its socket and its end
 * through notifiers, while a timer drives its idle work. A delivered window goes to adopt(); an
 * end is reported at once but cleaned up through the event loop, since the report comes from
 * inside the process object's own calls. dropEditor() is the one place that takes a run apart, and
 * it precedes each restart.
 */
#include "ui/plugins/HostedPluginEditor.h"

#include "platform/au/Error.h"
#include "platform/au/lv2/Lv2Unit.h"
#include "ui/plugins/OwnEditorChoice.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QSocketNotifier>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QWindow>

namespace olbrix {

namespace {

// An empty size becomes an invalid QSize, for which isEmpty() is true, so callers can test for
// "none".
QSize editorQSize(au::lv2::WindowSize size)
{
    return size.isEmpty() ? QSize() : QSize(size.width, size.height);
}

} // namespace

// The name is read through m_unit because the argument is already moved from; this relies on
// m_unit being declared before m_name.
HostedPluginEditor::HostedPluginEditor(
    std::shared_ptr<au::lv2::Unit> unit, au::lv2::EditorFacts facts, QWidget* parent)
    : QWidget(parent)
    , m_unit(std::move(unit))
    , m_facts(std::move(facts))
    , m_name(QString::fromStdString(m_unit->facts().name))
{
    m_pages = new QStackedLayout(this);
    m_messagePage = new QWidget(this);
    auto* column = new QVBoxLayout(m_messagePage);
    column->addStretch(1);
    m_text = new QLabel(m_messagePage);
    m_text->setObjectName(QStringLiteral("editorMessage"));
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignCenter);
    column->addWidget(m_text);
    m_again = new QPushButton(editortext::openAgain(), m_messagePage);
    m_again->setObjectName(QStringLiteral("openAgain"));
    connect(m_again, &QPushButton::clicked, this, &HostedPluginEditor::openAgain);
    column->addWidget(m_again, 0, Qt::AlignCenter);
    column->addStretch(1);
    m_pages->addWidget(m_messagePage);

    m_idle.setInterval(kIdleIntervalMs);
    connect(&m_idle, &QTimer::timeout, this, [this] {
        if (m_process)
            m_process->idle(std::chrono::steady_clock::now());
    });
    start();
}

// Needed although the members clean up after themselves: they would be destroyed before QWidget
// deletes its children, so the process would go before the container holding its window.
HostedPluginEditor::~HostedPluginEditor()
{
    shutDown();
}

pid_t HostedPluginEditor::processId() const
{
    return m_process && m_process->isRunning() ? m_process->pid() : 0;
}

QString HostedPluginEditor::message() const
{
    return m_pages->currentWidget() == m_messagePage ? m_text->text() : QString();
}

void HostedPluginEditor::say(const QString& text, bool offerAgain)
{
    m_text->setText(text);
    m_again->setVisible(offerAgain);
    m_pages->setCurrentWidget(m_messagePage);
}

// Expects no run to be left over, so dropEditor() must have been called if there was one.
void HostedPluginEditor::start()
{
    say(editortext::starting(m_name), false);
    au::lv2::EditorProcess::Events events;
    events.windowArrived = [this](const au::lv2::EditorProcess::Window& window) { adopt(window); };
    // Reported from inside the process's own calls: it is dropped once they returned.
    const int run = ++m_runs;
    events.ended = [this, run](au::lv2::EditorProcess::End kind, const std::string& reason) {
        // Only disabled here, not deleted: this may be running inside the notifier's own signal.
        // Left enabled, a closed socket would keep firing.
        if (m_notifier)
            m_notifier->setEnabled(false);
        if (m_exitNotifier)
            m_exitNotifier->setEnabled(false);
        // Said at once; the process is dropped once its calls returned, unless opened again first.
        if (kind != au::lv2::EditorProcess::End::failedToStart)
            say(endedText(kind, reason), true);
        // Queued, because dropping the process here would destroy the object whose call is still
        // on the stack. With this widget as context, the call is discarded if the widget is
        // destroyed first.
        QMetaObject::invokeMethod(
            this,
            [this, run, kind, reason] {
                // If run 1 ends and the user opens the editor again before this is delivered,
                // m_runs is 2 and the late word of run 1 is ignored.
                if (run == m_runs)
                    ended(kind, reason);
            },
            Qt::QueuedConnection);
    };
    events.resizeRequested = [this](au::lv2::WindowSize size) {
        m_editorSize = editorQSize(size);
        emit sizeRequested(m_editorSize);
    };
    // Queued so that a slot may shut the editor down without destroying the process inside its own
    // call.
    events.closeRequested = [this] {
        QMetaObject::invokeMethod(
            this, [this] { emit closeRequested(); }, Qt::QueuedConnection);
    };
    try {
        m_process = au::lv2::EditorProcess::start(
            m_unit, m_facts, au::lv2::editorHostProgram(), std::move(events), editorLogger());
    } catch (const au::Error& error) {
        const QString reason = QString::fromStdString(error.description());
        // start() also runs in the constructor, before the caller can have connected to the
        // signal; queued, it arrives after that. No process, notifier or running timer is left
        // behind on this path.
        QMetaObject::invokeMethod(
            this, [this, reason] { emit failedToStart(reason); }, Qt::QueuedConnection);
        return;
    }
    m_notifier = new QSocketNotifier(m_process->socket(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        if (!m_process)
            return;
        m_process->receive();
        // A closed socket stays readable; the process's own end is watched below.
        if (!m_process->isConnected() && m_notifier)
            m_notifier->setEnabled(false);
    });
    // A negative descriptor means there is nothing to watch, and m_exitNotifier stays null.
    if (m_process->processDescriptor() >= 0) {
        m_exitNotifier = new QSocketNotifier(m_process->processDescriptor(), QSocketNotifier::Read, this);
        connect(m_exitNotifier, &QSocketNotifier::activated, this, [this] {
            if (m_process)
                m_process->processEnded();
        });
    }
    m_idle.start();
}

void HostedPluginEditor::adopt(const au::lv2::EditorProcess::Window& window)
{
    m_editorSize = editorQSize(window.size);
    m_minimum = editorQSize(window.hints.minimum);
    m_maximum = editorQSize(window.hints.maximum);
    QWindow* foreign = QWindow::fromWinId(WId(window.id));
    m_container = QWidget::createWindowContainer(foreign, this);
    // With no minimum from the editor, 1 by 1 keeps the container from collapsing to an empty
    // window.
    m_container->setMinimumSize(m_minimum.isEmpty() ? QSize(1, 1) : m_minimum);
    m_pages->addWidget(m_container);
    m_pages->setCurrentWidget(m_container);
    m_shownWindow = window.id;
    // Emitted before adopted() below, so that if a slot resizes the widget, the process is told
    // the size that results.
    emit editorShown(m_editorSize);
    // The reparenting must have reached the server before the editor's own connection maps it.
    QGuiApplication::sync();
    m_process->adopted({ m_container->width(), m_container->height() });
}

// Arrives through the event loop, so shutDown() may have dropped the process by now; then no
// signal is emitted.
void HostedPluginEditor::ended(au::lv2::EditorProcess::End kind, const std::string& reason)
{
    if (!m_process)
        return;
    // Dropped before either signal goes out, so a slot finds no old process and can open the
    // editor again.
    dropEditor();
    if (kind == au::lv2::EditorProcess::End::failedToStart) {
        emit failedToStart(QString::fromStdString(reason));
        return;
    }
    say(endedText(kind, reason), true);
    emit editorEnded();
}

// Every kind other than hung is worded as a death with its reason.
QString HostedPluginEditor::endedText(au::lv2::EditorProcess::End kind, const std::string& reason) const
{
    return kind == au::lv2::EditorProcess::End::hung ? editortext::hung(m_name)
                                                     : editortext::died(m_name, reason);
}

// Does nothing while a process runs. One that has ended but still awaits its queued cleanup is
// dropped here, and start() then raises m_runs so that the cleanup passes the new run by.
void HostedPluginEditor::openAgain()
{
    if (m_process && m_process->isRunning())
        return;
    dropEditor();
    start();
}

void HostedPluginEditor::shutDown()
{
    dropEditor();
}

// The container goes first, with the server's window it holds; then the process.
void HostedPluginEditor::dropEditor()
{
    // The timer and notifiers go before the process, whose descriptors the notifiers watch. Each
    // step accepts a null or stopped member, so calling this twice does no harm.
    m_idle.stop();
    delete m_notifier;
    m_notifier = nullptr;
    delete m_exitNotifier;
    m_exitNotifier = nullptr;
    if (m_container) {
        m_pages->setCurrentWidget(m_messagePage);
        // m_container is a QPointer and turns null by itself once the widget is deleted. The sizes
        // are left as they were, so editorSize() still gives the last one.
        delete m_container;
    }
    m_shownWindow = 0;
    m_process.reset();
}

} // namespace olbrix
