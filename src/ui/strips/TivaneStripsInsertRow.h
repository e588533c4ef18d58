#pragma once

#include "ui/strips/TivaneStripsInspectorRows.h"

#include <QWidget>
#include <functional>

class QAbstractButton;
class QLabel;

namespace olbrix {

class TivaneStripsIconButton;
class TivaneStripsPlateButton;

// One insert row of the destination page: its letter, then the slot's name (opening its editor),
// ↑, ↓, Ø and ×, or the "empty slot" button that asks for the picker. Updated in place. Main thread.
class TivaneStripsInsertRow final : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        std::function<void(const QUuid& slot)> open;
        std::function<void(int from, int to)> move;
        std::function<void(const QUuid& slot)> bypass;
        std::function<void(const QUuid& slot)> remove;
        std::function<void()> requestPlugin;
    };

    TivaneStripsInsertRow(Actions actions, QWidget* parent = nullptr);

    // `busy`: a plug-in load or a recall is in flight (the empty slot waits).
    void set(const TivaneStripsInsertRowContent& row, bool busy);
    const TivaneStripsInsertRowContent& content() const { return m_row; }

    QString letter() const;
    QAbstractButton* nameButton() const;
    TivaneStripsIconButton* upButton() const { return m_up; }
    TivaneStripsIconButton* downButton() const { return m_down; }
    TivaneStripsIconButton* bypassButton() const { return m_bypass; }
    TivaneStripsIconButton* removeButton() const { return m_remove; }
    QAbstractButton* emptyButton() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Actions m_actions;
    TivaneStripsInsertRowContent m_row;
    QLabel* m_letter = nullptr;
    TivaneStripsPlateButton* m_name = nullptr;
    TivaneStripsIconButton* m_up = nullptr;
    TivaneStripsIconButton* m_down = nullptr;
    TivaneStripsIconButton* m_bypass = nullptr;
    TivaneStripsIconButton* m_remove = nullptr;
    TivaneStripsPlateButton* m_empty = nullptr;
};

} // namespace olbrix
