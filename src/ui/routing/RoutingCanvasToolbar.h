#pragma once

#include <QWidget>

class QAbstractButton;
class QLabel;
class QPushButton;
class QToolButton;

namespace olbrix {

class MixOutputsModel;
class MixRunModel;
class MixSourcesModel;
class RoutingCanvasView;

// The bar above the board: the layout switch (two exclusive buttons), the mix's summary, the "Add
// Source" menu, Record for the sidebar's source (none for an output device) and Engage. It acts
// through the mix and capture controllers and moves the root's focus to what it added. Main
// thread.
class RoutingCanvasToolbar final : public QWidget {
    Q_OBJECT

public:
    // `root` and the parts must outlive the toolbar.
    RoutingCanvasToolbar(RoutingCanvasView& root, MixSourcesModel& sources, const MixOutputsModel& outputs,
        MixRunModel& run, QWidget* parent = nullptr);

    QToolButton* diagramButton() const { return m_diagram; }
    QToolButton* mixerButton() const { return m_mixer; }
    QLabel* summaryLabel() const { return m_summary; }
    QToolButton* addButton() const { return m_add; }
    // Hidden for an output-device selection.
    QPushButton* recordButton() const { return m_record; }
    QPushButton* engageButton() const { return m_engage; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void sync();
    void fillAddMenu();
    void toggleRecord();

    RoutingCanvasView& m_root;
    MixSourcesModel& m_sources;
    const MixOutputsModel& m_outputs;
    MixRunModel& m_run;
    QToolButton* m_diagram;
    QToolButton* m_mixer;
    QLabel* m_summary;
    QToolButton* m_add;
    QPushButton* m_record;
    QPushButton* m_engage;
};

} // namespace olbrix
