#pragma once

#include <QSize>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>

namespace au::lv2 {
class Editor;
} // namespace au::lv2

namespace olbrix {

struct OwnEditorChoice;

// An installed plug-in's own editor: an X11 editor embedded in this native widget, or an external
// editor in the window it opens itself (this widget then stays empty and its window unshown). The
// editor's idle work runs here about 30 times a second. Main thread only.
class NativePluginEditor final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kIdleIntervalMs = 33;

    // The chosen X11 or external editor, or none when none was chosen or it did not start (then
    // `reason` says why, and the caller shows the generic editor).
    static NativePluginEditor* make(
        const OwnEditorChoice& chosen, const QString& title, QWidget* parent, std::string& reason);
    ~NativePluginEditor() override;

    bool isExternal() const;
    // The embedded editor's own X window (a child of this widget's).
    std::uintptr_t editorWindow() const;
    // The embedded editor's size as it made itself, and its bounds (empty: none).
    QSize editorSize() const { return m_editorSize; }
    QSize minimumEditorSize() const { return m_minimum; }
    QSize maximumEditorSize() const { return m_maximum; }
    // Shows an external editor's window (again); nothing for an embedded one.
    void present();
    // Ends the editor now (its window goes with it), not when this widget is deleted later: no
    // editor outlives the slot's entry.
    void shutDown();

signals:
    // The editor asked for this size.
    void sizeRequested(QSize size);
    // The editor is to close: its window was closed, it asked to, or its plug-in was started anew.
    void closeRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    explicit NativePluginEditor(QWidget* parent);
    void requestSize(QSize size);
    void runIdle();

    std::unique_ptr<au::lv2::Editor> m_editor;
    QTimer m_idle;
    QSize m_editorSize;
    QSize m_minimum;
    QSize m_maximum;
    QSize m_given;
    bool m_closing = false;
};

} // namespace olbrix
