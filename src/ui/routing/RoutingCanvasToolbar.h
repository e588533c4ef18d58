#pragma once

#include <QWidget>

class QAbstractButton;
class QLabel;
class QPushButton;
class QToolButton;

namespace olbrix {

class RoutingCanvasView;

// The bar above the board: the layout switch (two exclusive buttons), the mix's summary, the "Add
// Source" menu, Record for the sidebar's source (none for an output device) and Engage. It acts
// through the mix and capture controllers and moves the root's focus to what it added. Main
// thread.
class RoutingCanvasToolbar final : public QWidget {
    Q_OBJECT

public:
    explicit RoutingCanvasToolbar(RoutingCanvasView& root, QWidget* parent = nullptr);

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
    QToolButton* m_diagram;
    QToolButton* m_mixer;
    QLabel* m_summary;
    QToolButton* m_add;
    QPushButton* m_record;
    QPushButton* m_engage;
};

} // namespace olbrix
