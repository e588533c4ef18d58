/*
 * Opens a plug-in's editor inside this process, either in a child of this widget's native window
 * or as an external window of its own. make() is the way in: it prepares the window, opens the
 * editor and starts the idle timer, or returns null. Sizes then flow both ways, with the editor's
 * wishes leaving as a signal and the widget's resizes passed on to the editor. The timer runs the
 * editor until it reports that it is finished.
 */
#include "ui/plugins/NativePluginEditor.h"

#include "platform/au/Error.h"
#include "platform/au/lv2/Lv2Editor.h"
#include "platform/au/lv2/Lv2Unit.h"
#include "ui/plugins/OwnEditorChoice.h"

#include <QGuiApplication>
#include <QResizeEvent>

namespace olbrix {

namespace {

QSize qSize(au::lv2::WindowSize size)
{
    return size.isEmpty() ? QSize() : QSize(size.width, size.height);
}

} // namespace

NativePluginEditor::NativePluginEditor(QWidget* parent)
    : QWidget(parent)
{
    m_idle.setInterval(kIdleIntervalMs);
    connect(&m_idle, &QTimer::timeout, this, &NativePluginEditor::runIdle);
}

NativePluginEditor::~NativePluginEditor() = default;

// Returns null in two cases: for a kind other than embedded or external, with reason untouched,
// and when opening fails, with reason filled in.
NativePluginEditor* NativePluginEditor::make(
    const OwnEditorChoice& chosen, const QString& title, QWidget* parent, std::string& reason)
{
    const auto& choice = chosen.choice;
    if (choice.kind != au::lv2::EditorKind::embedded && choice.kind != au::lv2::EditorKind::external)
        return nullptr;
    // Held by a unique_ptr until the end, so a failed opening destroys the widget and takes it out
    // of its parent.
    std::unique_ptr<NativePluginEditor> widget(new NativePluginEditor(parent));
    std::uintptr_t parentWindow = 0;
    if (choice.kind == au::lv2::EditorKind::embedded) {
        widget->setAttribute(Qt::WA_NativeWindow);
        parentWindow = std::uintptr_t(widget->winId());
        // The window must exist on the server before the editor's own connection makes a child in it.
        QGuiApplication::sync();
    }
    au::lv2::Editor::Events events;
    NativePluginEditor* self = widget.get();
    // May be called while open() is still running. m_editor is null then, so requestSize() stores
    // the size without emitting.
    events.resizeRequested = [self](au::lv2::WindowSize size) { self->requestSize(qSize(size)); };
    try {
        widget->m_editor = au::lv2::Editor::open(chosen.unit, chosen.facts, choice.kind, parentWindow,
            title.toStdString(), std::move(events), editorLogger());
    } catch (const au::Error& error) {
        reason = error.description();
        return nullptr;
    }
    if (choice.kind == au::lv2::EditorKind::embedded) {
        const auto hints = widget->m_editor->sizeHints();
        widget->m_minimum = qSize(hints.minimum);
        widget->m_maximum = qSize(hints.maximum);
        // A size asked for during opening wins; otherwise the editor's current size is taken.
        if (widget->m_editorSize.isEmpty())
            widget->m_editorSize = qSize(widget->m_editor->size());
        widget->resize(widget->m_editorSize);
    }
    widget->m_idle.start();
    // Ownership passes to the parent, or to the caller when there is none.
    return widget.release();
}

bool NativePluginEditor::isExternal() const
{
    return m_editor && m_editor->kind() == au::lv2::EditorKind::external;
}

std::uintptr_t NativePluginEditor::editorWindow() const
{
    return m_editor ? m_editor->window() : 0;
}

// An embedded editor appears with the widget, so only an external one is shown here.
void NativePluginEditor::present()
{
    if (isExternal())
        m_editor->show();
}

// The timer stops before the editor is destroyed. Afterwards editorWindow() gives 0 and resizes
// reach no editor.
void NativePluginEditor::shutDown()
{
    m_idle.stop();
    m_editor.reset();
}

// Does not resize the widget itself: the owner decides on the signal, and a resize that follows
// reaches the editor through resizeEvent(). Empty sizes are ignored.
void NativePluginEditor::requestSize(QSize size)
{
    if (size.isEmpty())
        return;
    m_editorSize = size;
    if (!m_editor)
        return; // asked while being made: the size it ends with is taken then
    emit sizeRequested(size);
}

void NativePluginEditor::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // m_given is the last size passed on, so a second event for 400 by 300 is not sent again.
    if (!m_editor || m_editor->kind() != au::lv2::EditorKind::embedded || event->size() == m_given)
        return;
    m_given = event->size();
    m_editor->resize({ m_given.width(), m_given.height() });
}

void NativePluginEditor::runIdle()
{
    if (m_closing || !m_editor)
        return;
    if (m_editor->idle())
        return;
    // The flag and the stopped timer ensure that the request is emitted once. Both are set before
    // the signal, as a slot may shut the editor down, and no member is used after it.
    m_closing = true;
    m_idle.stop();
    emit closeRequested();
}

} // namespace olbrix
