#include "ui/plugins/PluginEditorWindow.h"

#include "platform/au/AudioUnit.h"
#include "ui/plugins/CustomPluginEditor.h"
#include "ui/plugins/GenericPluginEditor.h"
#include "ui/plugins/NativePluginEditor.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace olbrix {

PluginEditorWindow::PluginEditorWindow(std::shared_ptr<au::AudioUnit> unit,
    const std::shared_ptr<const au::ViewFactory>& layout, const QString& title,
    std::function<void()> onClosed)
    : QWidget(nullptr,
        Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
            | Qt::WindowMaximizeButtonHint)
    , m_unit(std::move(unit))
    , m_onClosed(std::move(onClosed))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);
    QSize size;
    m_ownEditor = layout && layout->preferredWidth() > 0;
    if (m_ownEditor) {
        m_editor = new CustomPluginEditor(m_unit, *layout, this);
        size = QSize(layout->preferredWidth(), layout->preferredHeight());
    } else if ((m_native = NativePluginEditor::make(m_unit, title, this))) {
        m_editor = m_native;
        m_ownEditor = true;
        size = m_native->editorSize();
        connect(m_native, &NativePluginEditor::closeRequested, this, &QWidget::close);
        connect(m_native, &NativePluginEditor::sizeRequested, this, &PluginEditorWindow::followEditor);
    } else {
        m_editor = new GenericPluginEditor(m_unit, this);
        size = m_editor->sizeHint();
    }
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(m_editor);
    if (m_native && !m_native->isExternal())
        followEditor(size);
    else
        resize(contentSize(size));
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

PluginEditorWindow::~PluginEditorWindow()
{
    finish();
}

QSize PluginEditorWindow::contentSize(QSize size)
{
    return size.expandedTo(kMinimumContent);
}

void PluginEditorWindow::present()
{
    if (m_native && m_native->isExternal()) {
        m_native->present();
        return;
    }
    show();
    raise();
    activateWindow();
}

// An embedded editor's size is the content's; its bounds are the window's, and an editor that
// states none keeps the size it asks for.
void PluginEditorWindow::followEditor(QSize size)
{
    if (!m_native || m_native->isExternal() || size.isEmpty())
        return;
    const QSize minimum = m_native->minimumEditorSize();
    const QSize maximum = m_native->maximumEditorSize();
    if (minimum.isEmpty() && maximum.isEmpty()) {
        m_native->setFixedSize(size);
    } else {
        m_native->setMinimumSize(minimum.isEmpty() ? QSize(1, 1) : minimum);
        const QSize largest(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        m_native->setMaximumSize(maximum.isEmpty() ? largest : maximum.boundedTo(largest));
    }
    m_native->resize(size);
    resize(size);
}

void PluginEditorWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    finish();
}

void PluginEditorWindow::finish()
{
    if (!m_onClosed)
        return;
    if (m_native)
        m_native->shutDown();
    auto onClosed = std::move(m_onClosed);
    m_onClosed = nullptr;
    emit closed();
    onClosed();
}

} // namespace olbrix
