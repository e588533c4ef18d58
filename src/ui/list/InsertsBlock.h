#pragma once

#include "ui/widgets/ElidedLabel.h"

#include <QString>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <map>
#include <set>

class QCheckBox;
class QLabel;
class QMimeData;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace olbrix {

class MixFiguresModel;
class MixInsertsModel;
class MixOutputsModel;

// One insert of a destination: position, name (opens the editor), "Open", bypass, remove. Rows
// start a drag of their position. Main thread.
class SlotRow final : public QWidget {
    Q_OBJECT

public:
    SlotRow(MixInsertsModel& inserts, QString destinationID, const QUuid& slotID, QWidget* parent = nullptr);
    // `warning`: what is wrong with the insert (its output silenced, or why it was loaded
    // bypassed), shown in place of its maker; empty when nothing is.
    void sync(int position, const QString& name, const QString& manufacturer, bool bypassed,
        const QString& warning = {});

    int position() const { return m_position; }
    QCheckBox* bypassSwitch() const { return m_bypass; }
    ElidedLabel* nameLabel() const { return m_name; }
    ElidedLabel* makerLabel() const { return m_maker; }
    QPushButton* openButton() const { return m_open; }
    QToolButton* removeButton() const { return m_remove; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    MixInsertsModel& m_inserts;
    QString m_destinationID;
    QUuid m_slotID;
    int m_position = 0;
    QPoint m_pressAt;
    QLabel* m_number = nullptr;
    ElidedLabel* m_name = nullptr;
    ElidedLabel* m_maker = nullptr;
    QPushButton* m_open = nullptr;
    QCheckBox* m_bypass = nullptr;
    QToolButton* m_remove = nullptr;
};

// The drop target that holds a destination's slot rows. Main thread.
class SlotList final : public QWidget {
    Q_OBJECT

public:
    static inline const QString kMimeType = QStringLiteral("application/x-olbrix-insert-rows");

    // `onDrop` gets the dragged positions and the drop offset.
    explicit SlotList(std::function<void(const std::set<int>&, int)> onDrop, QWidget* parent = nullptr);
    QVBoxLayout* rows() const { return m_rows; }

    static QMimeData* mimeFor(const std::set<int>& positions);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    std::function<void(const std::set<int>&, int)> m_onDrop;
    QVBoxLayout* m_rows = nullptr;
};

// A destination's inserts in signal order (kept by slot id), the empty-chain note and the footer
// with "Add Plugin" and the latency read-out. Main thread.
class InsertsBlock final : public QWidget {
    Q_OBJECT

public:
    // The parts must outlive the block.
    InsertsBlock(const MixOutputsModel& outputs, MixInsertsModel& inserts, const MixFiguresModel& figures,
        QString destinationID, std::function<void(const QString&)> requestPlugin, QWidget* parent = nullptr);
    void sync();

    SlotRow* row(const QUuid& slotID) const;
    SlotList* slotList() const { return m_list; }
    QLabel* emptyNote() const { return m_empty; }
    QPushButton* addPluginButton() const { return m_addPlugin; }
    QLabel* latency() const { return m_latency; }

private:
    void syncLatency();

    const MixOutputsModel& m_outputs;
    MixInsertsModel& m_inserts;
    const MixFiguresModel& m_figures;
    QString m_destinationID;
    std::function<void(const QString&)> m_requestPlugin;
    QLabel* m_empty = nullptr;
    SlotList* m_list = nullptr;
    std::map<QUuid, SlotRow*> m_rows;
    QPushButton* m_addPlugin = nullptr;
    QLabel* m_latency = nullptr;
};

} // namespace olbrix
