#pragma once

#include "ui/canvas/rail/TivaneCanvasTools.h"

#include <QHash>
#include <QWidget>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace olbrix {

class TivaneCanvasGroupButton;
class TivaneCanvasToolView;

// One group of the rail: its header, and while open its tools and (in the open rail) its hint.
// Tools are kept by id from one render to the next. Main thread only.
class TivaneCanvasToolGroupView final : public QWidget {
    Q_OBJECT

public:
    explicit TivaneCanvasToolGroupView(QWidget* parent = nullptr);

    void set(const TivaneCanvasToolGroup& group, bool groupOpen, bool railOpen,
        const std::optional<QString>& openTool);
    const TivaneCanvasToolGroup& group() const { return m_group; }

    TivaneCanvasGroupButton* header() const { return m_header; }
    TivaneCanvasToolView* toolView(const QString& toolID) const { return m_tools.value(toolID); }
    QLabel* hintLabel() const { return m_hint; }

signals:
    void headerClicked(const QString& groupID);
    void toolClicked(const QString& toolID);
    void choiceClicked(const QString& toolID, const QString& choiceID);

private:
    TivaneCanvasToolGroup m_group;
    QVBoxLayout* m_column;
    TivaneCanvasGroupButton* m_header;
    QLabel* m_hint;
    QHash<QString, TivaneCanvasToolView*> m_tools;
};

} // namespace olbrix
