/*
 * Fills a top-level window with the first editor that works for a unit, and ties the window's size
 * to it. The constructor takes a custom layout if there is one; otherwise showOwnEditor tries a
 * hosted editor, then a native one, and ends in showGeneric. A hosted editor reports by signals,
 * so its size, or its failure and the generic editor in its place, can come after construction.
 * fitEditor passes the editor's limits on to the window and releaseFit lifts them. Closing and
 * destruction both lead to finish, which ends the editors and then notifies the outside once.
 */
#include "ui/plugins/PluginEditorWindow.h"

#include "platform/au/AudioUnit.h"
#include "platform/au/lv2/Lv2Unit.h"
#include "ui/plugins/CustomPluginEditor.h"
#include "ui/plugins/GenericPluginEditor.h"
#include "ui/plugins/HostedPluginEditor.h"
#include "ui/plugins/NativePluginEditor.h"
#include "ui/plugins/OwnEditorChoice.h"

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
    // The window goes away by itself after closing, so whoever keeps a pointer to it needs a
    // guarded one.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);
    m_box = new QVBoxLayout(this);
    m_box->setContentsMargins(0, 0, 0, 0);
    m_ownEditor = layout && layout->preferredWidth() > 0;
    if (m_ownEditor) {
        m_editor = new CustomPluginEditor(m_unit, *layout, this);
        m_box->addWidget(m_editor);
        resize(contentSize(QSize(layout->preferredWidth(), layout->preferredHeight())));
    } else {
        showOwnEditor(title);
    }
    // Comes last because the position depends on the size set above.
    centre();
}

void PluginEditorWindow::centre()
{
    // Takes half the window's size off the screen's middle: a 400 × 300 window on a free 1920 ×
    // 1080 area at the origin lands at 760, 390.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void PluginEditorWindow::showOwnEditor(const QString& title)
{
    const auto chosen = OwnEditorChoice::of(m_unit);
    // A copy, because `make` below takes it by reference and may replace it with its own reason.
    std::string reason = chosen.choice.reason;
    if (chosen.choice.kind == au::lv2::EditorKind::hosted) {
        m_hosted = new HostedPluginEditor(chosen.unit, chosen.facts, this);
        m_editor = m_hosted;
        m_ownEditor = true;
        m_box->addWidget(m_editor);
        // The editor's size is not known yet. An empty QSize is -1 × -1, so the window starts at
        // the minimum content size.
        resize(contentSize(QSize()));
        connect(m_hosted, &HostedPluginEditor::editorShown, this, [this](QSize size) {
            // Its size arrives after the window was centred for the first time.
            const bool first = !m_hostedShown;
            // A later editorShown fits the window again but does not move it from where the user
            // has put it.
            m_hostedShown = true;
            fitEditor(m_hosted, size, m_hosted->minimumEditorSize(), m_hosted->maximumEditorSize());
            if (first)
                centre();
        });
        connect(m_hosted, &HostedPluginEditor::sizeRequested, this, [this](QSize size) {
            fitEditor(m_hosted, size, m_hosted->minimumEditorSize(), m_hosted->maximumEditorSize());
        });
        connect(m_hosted, &HostedPluginEditor::closeRequested, this, &QWidget::close);
        connect(m_hosted, &HostedPluginEditor::editorEnded, this, [this] { releaseFit(m_hosted); });
        connect(m_hosted, &HostedPluginEditor::failedToStart, this, [this](const QString& why) {
            // The editor ends at once, but the widget is deleted later, because this runs inside
            // its own signal. Hiding it frees its place in the layout meanwhile, and the null
            // pointer keeps finish from shutting it down again.
            m_hosted->shutDown();
            m_hosted->hide();
            m_hosted->deleteLater();
            m_hosted = nullptr;
            // Limits left from an earlier fit must go first, or the generic editor's resize would
            // be held to them.
            releaseFit(nullptr);
            // `chosen` no longer exists when this runs, so the LV2 unit is obtained from m_unit
            // again.
            logGenericEditor(*std::dynamic_pointer_cast<au::lv2::Unit>(m_unit), why.toStdString());
            showGeneric(why.toStdString());
        });
        return;
    }
    if ((m_native = NativePluginEditor::make(chosen, title, this, reason))) {
        m_editor = m_native;
        m_ownEditor = true;
        m_box->addWidget(m_editor);
        connect(m_native, &NativePluginEditor::closeRequested, this, &QWidget::close);
        connect(m_native, &NativePluginEditor::sizeRequested, this, &PluginEditorWindow::followEditor);
        // followEditor ignores external editors, so this window, which only stands for the editor,
        // gets its size here.
        if (m_native->isExternal())
            resize(contentSize(m_native->editorSize()));
        else
            followEditor(m_native->editorSize());
        return;
    }
    // Other kinds of unit have no LV2 facts to log.
    if (chosen.unit)
        logGenericEditor(*chosen.unit, reason);
    showGeneric(reason);
}

void PluginEditorWindow::showGeneric(const std::string& reason)
{
    const auto lv2 = std::dynamic_pointer_cast<au::lv2::Unit>(m_unit);
    const QString name = lv2 ? QString::fromStdString(lv2->facts().name) : windowTitle();
    auto* generic = new GenericPluginEditor(
        m_unit, reason.empty() ? QString() : editortext::ownEditorNotShown(name, reason), this);
    m_editor = generic;
    // Needed after a failed hosted editor, which had already set this to true.
    m_ownEditor = false;
    m_box->addWidget(m_editor);
    resize(contentSize(generic->sizeHint()));
}

PluginEditorWindow::~PluginEditorWindow()
{
    // Covers a window deleted without being closed; after a normal close, finish returns at once.
    finish();
}

QSize PluginEditorWindow::contentSize(QSize size)
{
    // Each dimension is raised separately: 200 × 400 becomes 320 × 400.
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

void PluginEditorWindow::followEditor(QSize size)
{
    if (!m_native || m_native->isExternal())
        return;
    fitEditor(m_native, size, m_native->minimumEditorSize(), m_native->maximumEditorSize());
}

// An editor's size is the content's, but never under the minimum content: a smaller one sits in
// the middle. Its bounds are the window's, and an editor that states none cannot be resized, nor
// then can the window.
void PluginEditorWindow::fitEditor(QWidget* editor, QSize size, QSize minimum, QSize maximum)
{
    // A size with no width or height is ignored, and the limits in force stay.
    if (size.isEmpty())
        return;
    const QSize largest(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // Without bounds both are fixed: a 200 × 100 editor keeps its size inside a 320 × 180 window.
    if (minimum.isEmpty() && maximum.isEmpty()) {
        editor->setFixedSize(size);
        m_box->setAlignment(editor, Qt::AlignCenter);
        setFixedSize(contentSize(size));
        return;
    }
    // Here at least one bound is given. A missing minimum becomes 1 × 1 and a missing maximum the
    // largest size Qt allows. All limits are set before the resizes below, since Qt holds a resize
    // to the limits in force.
    editor->setMinimumSize(minimum.isEmpty() ? QSize(1, 1) : minimum);
    editor->setMaximumSize(maximum.isEmpty() ? largest : maximum.boundedTo(largest));
    // An editor that cannot grow to the minimum content is centred; others fill the window. With a
    // maximum of 250 × 400 the window may reach 320 × 400, and the editor sits in the middle of
    // its width.
    const bool narrow = !maximum.isEmpty()
        && (maximum.width() < kMinimumContent.width() || maximum.height() < kMinimumContent.height());
    m_box->setAlignment(editor, narrow ? Qt::AlignCenter : Qt::Alignment());
    setMinimumSize(contentSize(minimum.isEmpty() ? QSize(1, 1) : minimum));
    setMaximumSize(maximum.isEmpty() ? largest : contentSize(maximum).boundedTo(largest));
    editor->resize(size);
    resize(contentSize(size));
}

// What the window shows instead of a sized editor (a message, the generic editor) may take any size.
void PluginEditorWindow::releaseFit(QWidget* editor)
{
    // Null means that the editor is already gone, so only the window's own limits are lifted.
    if (editor) {
        editor->setMinimumSize(0, 0);
        editor->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        m_box->setAlignment(editor, Qt::Alignment());
    }
    setMinimumSize(kMinimumContent);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

void PluginEditorWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    finish();
}

void PluginEditorWindow::finish()
{
    // The callback doubles as the mark that closing is still to be done, so the constructor must
    // be given a callable one. The destructor's call after a close finds it empty and stops here.
    if (!m_onClosed)
        return;
    // Editors end before anyone is told, so neither the receivers of `closed` nor the callback
    // meet a running one.
    if (m_native)
        m_native->shutDown();
    if (m_hosted)
        m_hosted->shutDown();
    // Cleared before anything is notified, so a receiver that closes the window again gets no
    // second round. The explicit null is needed because a moved-from std::function may still hold
    // something.
    auto onClosed = std::move(m_onClosed);
    m_onClosed = nullptr;
    // The signal goes first: PluginEditorPresenter has then dropped its entry by the time the
    // callback runs.
    emit closed();
    onClosed();
}

} // namespace olbrix
