#include "ui/plugins/NativePluginEditor.h"

#include "platform/au/Error.h"
#include "platform/au/lv2/Lv2Editor.h"
#include "platform/au/lv2/Lv2EditorFacts.h"
#include "platform/au/lv2/Lv2Unit.h"
#include "platform/oslog/Logger.h"

#include <QGuiApplication>
#include <QResizeEvent>
#include <mutex>
#include <set>

namespace olbrix {

namespace {

oslog::Logger logger()
{
    return oslog::Logger("org.olbrix.olbrix", "lv2");
}

// Once per plug-in for the run: the same plug-in opened again says nothing new.
void logGeneric(const au::lv2::Unit& unit, const std::string& reason)
{
    static std::set<std::string> logged;
    if (reason.empty() || !logged.insert(unit.facts().uri).second)
        return;
    logger().info("generic editor for " + unit.facts().name + " <" + unit.facts().uri + ">: " + reason);
}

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

NativePluginEditor* NativePluginEditor::make(
    const std::shared_ptr<au::AudioUnit>& unit, const QString& title, QWidget* parent)
{
    auto lv2 = std::dynamic_pointer_cast<au::lv2::Unit>(unit);
    if (!lv2)
        return nullptr;
    const auto editors = au::lv2::readEditors(*lv2->plugin());
    const auto choice = au::lv2::chooseEditor(editors, QGuiApplication::platformName().toStdString());
    if (choice.kind == au::lv2::EditorKind::generic) {
        logGeneric(*lv2, choice.reason);
        return nullptr;
    }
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
    events.resizeRequested = [self](au::lv2::WindowSize size) { self->requestSize(qSize(size)); };
    try {
        widget->m_editor = au::lv2::Editor::open(lv2, editors[*choice.editor], choice.kind, parentWindow,
            title.toStdString(), std::move(events), logger());
    } catch (const au::Error& error) {
        logGeneric(*lv2, error.description());
        return nullptr;
    }
    if (choice.kind == au::lv2::EditorKind::embedded) {
        const auto hints = widget->m_editor->sizeHints();
        widget->m_minimum = qSize(hints.minimum);
        widget->m_maximum = qSize(hints.maximum);
        if (widget->m_editorSize.isEmpty())
            widget->m_editorSize = qSize(widget->m_editor->size());
        widget->resize(widget->m_editorSize);
    }
    widget->m_idle.start();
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

void NativePluginEditor::present()
{
    if (isExternal())
        m_editor->show();
}

void NativePluginEditor::shutDown()
{
    m_idle.stop();
    m_editor.reset();
}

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
    m_closing = true;
    m_idle.stop();
    emit closeRequested();
}

} // namespace olbrix
