#include "ui/plugins/PluginEditorWindow.h"

#include "platform/au/AudioUnit.h"
#include "ui/plugins/CustomPluginEditor.h"
#include "ui/plugins/GenericPluginEditor.h"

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
    } else {
        m_editor = new GenericPluginEditor(m_unit, this);
        size = m_editor->sizeHint();
    }
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(m_editor);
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

void PluginEditorWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    finish();
}

void PluginEditorWindow::finish()
{
    if (!m_onClosed)
        return;
    auto onClosed = std::move(m_onClosed);
    m_onClosed = nullptr;
    emit closed();
    onClosed();
}

} // namespace olbrix
