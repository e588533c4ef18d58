#pragma once

#include <QUuid>
#include <QWidget>

class QLabel;
class QMenu;
class QPushButton;
class QToolButton;

namespace olbrix {

class MixInsertsModel;
class RoutingCanvasSwitch;
struct InsertSlot;

// One insert of a mix in the inspector: name and maker, "Open", the active switch and remove;
// "Move Up"/"Move Down" from its context menu. Updated in place by `set`. Main thread.
class RoutingCanvasPluginRow final : public QWidget {
    Q_OBJECT

public:
    RoutingCanvasPluginRow(MixInsertsModel& inserts, QString destinationID, QWidget* parent = nullptr);

    void set(const InsertSlot& slot, int index, int count);

    // The context menu as it would open; none while it would be empty. The caller owns it.
    QMenu* makeMenu();

    QLabel* nameLabel() const { return m_name; }
    QPushButton* openButton() const { return m_open; }
    RoutingCanvasSwitch* activeSwitch() const { return m_active; }
    QToolButton* removeButton() const { return m_remove; }

private:
    MixInsertsModel& m_inserts;
    QString m_destinationID;
    QUuid m_slotID;
    int m_index = 0;
    int m_count = 0;
    QLabel* m_name;
    QLabel* m_maker;
    QPushButton* m_open;
    RoutingCanvasSwitch* m_active;
    QToolButton* m_remove;
};

} // namespace olbrix
