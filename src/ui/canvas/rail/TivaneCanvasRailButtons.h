#pragma once

#include "ui/canvas/rail/TivaneCanvasTools.h"

#include <QAbstractButton>

namespace olbrix {

// The tool rail's three kinds of row, painted without chrome; the whole padded row takes the
// click. Each `set` touches only what changed. Reached by Tab, not taken by a click, so the
// board keeps the keys. Main thread only.

// A group's header: its swatch, and while the rail is open its title and an open/closed chevron.
class TivaneCanvasGroupButton final : public QAbstractButton {
    Q_OBJECT

public:
    explicit TivaneCanvasGroupButton(QWidget* parent = nullptr);

    void set(const QString& title, const QColor& tint, bool groupOpen, bool railOpen);
    bool isGroupOpen() const { return m_groupOpen; }
    bool isRailOpen() const { return m_railOpen; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_tint;
    bool m_groupOpen = false;
    bool m_railOpen = true;
};

// A tool's row: its mark in a box, and while the rail is open its label and, when it has
// choices, a chevron.
class TivaneCanvasToolButton final : public QAbstractButton {
    Q_OBJECT

public:
    explicit TivaneCanvasToolButton(QWidget* parent = nullptr);

    void set(const TivaneCanvasTool& tool, const QColor& tint, bool expanded, bool railOpen);
    const QString& mark() const { return m_mark; }
    bool isExpanded() const { return m_expanded; }
    bool showsChevron() const { return m_hasChoices && m_railOpen; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_mark;
    QColor m_tint;
    bool m_hasChoices = false;
    bool m_expanded = false;
    bool m_railOpen = true;
};

// One entry of a tool's list: a dot lit in the tint while the entry is in the mix or patched,
// and its name.
class TivaneCanvasChoiceButton final : public QAbstractButton {
    Q_OBJECT

public:
    explicit TivaneCanvasChoiceButton(QWidget* parent = nullptr);

    void set(const TivaneCanvasChoice& choice, const QColor& tint);
    const TivaneCanvasChoice& choice() const { return m_choice; }
    QColor dotColour() const;
    QColor textColour() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TivaneCanvasChoice m_choice;
    QColor m_tint;
};

} // namespace olbrix
