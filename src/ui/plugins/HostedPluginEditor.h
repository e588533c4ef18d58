#pragma once

#include "platform/au/lv2/Lv2EditorChoice.h"
#include "platform/au/lv2/Lv2EditorProcess.h"

#include <QPointer>
#include <QSize>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <memory>

class QLabel;
class QPushButton;
class QSocketNotifier;
class QStackedLayout;
class QWindow;

namespace au::lv2 {
class Unit;
} // namespace au::lv2

namespace olbrix {

// An installed plug-in's Gtk 2 or X11 editor, shown by the editor host program in a process of its own and
// adopted into this widget once its window arrives; what it writes reaches the plug-in at the next
// block, and every value change reaches it at its idle (about 30 times a second). When the process
// dies or stops answering, the widget says so in words with a way to open the editor again; the
// plug-in plays on. Main thread only.
class HostedPluginEditor final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kIdleIntervalMs = 33;

    HostedPluginEditor(std::shared_ptr<au::lv2::Unit> unit, au::lv2::EditorFacts facts, QWidget* parent);
    ~HostedPluginEditor() override;

    // The editor's own X window once adopted; 0 before, and once it ended.
    std::uintptr_t editorWindow() const { return m_shownWindow; }
    // The editor host's process id; 0 when none runs.
    pid_t processId() const;
    // The editor's size as it arrived, and its bounds (empty: none).
    QSize editorSize() const { return m_editorSize; }
    QSize minimumEditorSize() const { return m_minimum; }
    QSize maximumEditorSize() const { return m_maximum; }
    // What the widget says when no editor is shown (starting, ended); empty while one is.
    QString message() const;
    // Starts the editor again after it ended.
    void openAgain();
    // Ends the editor and its process now.
    void shutDown();

signals:
    // The editor's window was adopted at this size.
    void editorShown(QSize size);
    // The editor asks for a new size, or to be closed.
    void sizeRequested(QSize size);
    void closeRequested();
    // It ended after it was shown; the widget says why.
    void editorEnded();
    // It never started: the caller shows the generic editor with the reason.
    void failedToStart(const QString& reason);

private:
    void start();
    void adopt(const au::lv2::EditorProcess::Window& window);
    void ended(au::lv2::EditorProcess::End kind, const std::string& reason);
    void dropEditor();
    QString endedText(au::lv2::EditorProcess::End kind, const std::string& reason) const;
    void say(const QString& text, bool offerAgain);

    std::shared_ptr<au::lv2::Unit> m_unit;
    au::lv2::EditorFacts m_facts;
    QString m_name;
    std::unique_ptr<au::lv2::EditorProcess> m_process;
    // Counts the processes started, so that word of one that ended never drops a later one.
    int m_runs = 0;
    QSocketNotifier* m_notifier = nullptr;
    // Readable once the process has ended.
    QSocketNotifier* m_exitNotifier = nullptr;
    QTimer m_idle;
    QStackedLayout* m_pages = nullptr;
    QWidget* m_messagePage = nullptr;
    QLabel* m_text = nullptr;
    QPushButton* m_again = nullptr;
    QPointer<QWidget> m_container;
    std::uintptr_t m_shownWindow = 0;
    QSize m_editorSize;
    QSize m_minimum;
    QSize m_maximum;
};

} // namespace olbrix
