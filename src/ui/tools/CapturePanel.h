#pragma once

#include "app/capture/CaptureController.h"

#include <QHash>
#include <QWidget>
#include <vector>

class QButtonGroup;
class QComboBox;
class QLabel;
class QShortcut;
class QPushButton;

namespace olbrix {

class CaptureMeter;
class ViewModel;
class ElidedLabel;
class DiagnosticsPane;

// The capture window's content: source and format pickers, the recordings folder, the record
// button (Space presses it), elapsed time, level, the last recording and the diagnostics of the
// source opened. A view of the run's capture controller, which it only binds and calls; every
// widget is updated in place when the controller changes. Main thread only.
class CapturePanel : public QWidget {
    Q_OBJECT

public:
    // Lists the sources `model` offers; `capture` and `model` must outlive the panel.
    CapturePanel(CaptureController& capture, ViewModel& model, QWidget* parent = nullptr);

    static QString timecode(double seconds);

    // Lists the applications and input devices again (the inventories changed).
    void refreshSources();

    QComboBox* sourcePicker() const { return m_source; }
    QButtonGroup* formatPicker() const { return m_formats; }
    ElidedLabel* folderLabel() const { return m_folder; }
    QPushButton* chooseButton() const { return m_choose; }
    QPushButton* recordButton() const { return m_record; }
    QLabel* elapsedLabel() const { return m_elapsed; }
    CaptureMeter* meter() const { return m_meter; }
    QWidget* lastRecordingRow() const { return m_lastRow; }
    QLabel* lastRecordingName() const { return m_lastName; }
    QPushButton* revealButton() const { return m_reveal; }
    DiagnosticsPane* diagnostics() const { return m_diagnostics; }
    QLabel* statusLabel() const { return m_status; }

private:
    struct SourceEntry {
        QString key;
        QString text;
        CaptureController::Source source;
    };

    QWidget* buildFolderRow();
    QWidget* buildRecordRow();
    QWidget* buildLastRecordingRow();
    void pressRecord();
    // Space, unless a text field has focus.
    void spacePressed();
    void sourceChosen(int index);
    std::vector<SourceEntry> sourceEntries() const;
    void syncSources();
    void syncRecording();
    // The record button's symbol and text in its state's colour, made readable on the button.
    void tintRecord();
    void syncFolder();
    void syncLastRecording();
    void syncStatus();
    void syncDiagnostics();

    CaptureController& m_capture;
    ViewModel& m_model;
    std::vector<SourceEntry> m_entries;

    QComboBox* m_source = nullptr;
    QButtonGroup* m_formats = nullptr;
    ElidedLabel* m_folder = nullptr;
    QPushButton* m_choose = nullptr;
    QPushButton* m_record = nullptr;
    QLabel* m_elapsed = nullptr;
    CaptureMeter* m_meter = nullptr;
    QWidget* m_lastRow = nullptr;
    QLabel* m_lastIcon = nullptr;
    QLabel* m_lastName = nullptr;
    QPushButton* m_reveal = nullptr;
    DiagnosticsPane* m_diagnostics = nullptr;
    QLabel* m_status = nullptr;
};

} // namespace olbrix
