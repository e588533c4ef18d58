#pragma once

#include "app/view/ViewRecorder.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace olbrix {

// "Record": records the selected source with the run's recorder; Record/Stop, running time,
// "Reveal" of the last recording and the recorder's status line. Main thread.
class RecordSection final : public QWidget {
    Q_OBJECT

public:
    RecordSection(ViewRecorder& recorder, SourceKind source, QWidget* parent = nullptr);
    void sync();

    QPushButton* recordButton() const { return m_record; }
    QLabel* elapsed() const { return m_elapsed; }
    QPushButton* revealButton() const { return m_reveal; }
    QLabel* statusLine() const { return m_status; }

private:
    ViewRecorder& m_recorder;
    SourceKind m_source;
    QPushButton* m_record = nullptr;
    QWidget* m_time = nullptr;
    QLabel* m_elapsed = nullptr;
    QPushButton* m_reveal = nullptr;
    QLabel* m_status = nullptr;
};

} // namespace olbrix
