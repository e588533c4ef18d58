#pragma once

#include "ui/canvas/rail/TivaneCanvasTools.h"

#include <QHash>
#include <QWidget>

class QLabel;
class QScrollArea;

namespace olbrix {

class MixOutputsModel;
class MixSourcesModel;
class TivaneCanvasHairline;
class TivaneCanvasSymbolButton;
class TivaneCanvasToolGroupView;
class TivaneCanvasView;

// The column of tools left of the board, 236 points wide or collapsed to 58: four groups of
// tools that add sources and sends, call the plug-in picker for the focused destination and
// patch output devices, without drawing wires. Its catalogue is rebuilt after every render of
// the canvas, and its rows are kept by id, so an open list survives a refresh. Whether it is
// open, which groups are open and which tool's list shows belong to the canvas's state: a click
// asks the canvas to change them. Main thread only.
class TivaneCanvasToolRail final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kOpenWidth = 236;
    static constexpr int kCollapsedWidth = 58;

    // `view` and the mix's parts must outlive the rail.
    TivaneCanvasToolRail(TivaneCanvasView& view, MixSourcesModel& sources, MixOutputsModel& outputs,
        QWidget* parent = nullptr);

    // The catalogue as last shown.
    const std::vector<TivaneCanvasToolGroup>& groups() const { return m_groups; }
    TivaneCanvasToolGroupView* groupView(const QString& groupID) const { return m_groupViews.value(groupID); }
    TivaneCanvasSymbolButton* collapseButton() const { return m_collapse; }
    QLabel* keySummary() const { return m_keys; }
    QScrollArea* scrollArea() const { return m_scroll; }

    // What a click on a tool or choice does to the mix (or the picker).
    void perform(const TivaneCanvasAction& action);

private:
    void sync();
    void clickTool(const QString& toolID);
    void clickChoice(const QString& toolID, const QString& choiceID);
    void toggleGroup(const QString& groupID);
    const TivaneCanvasTool* tool(const QString& toolID) const;

    TivaneCanvasView& m_view;
    MixSourcesModel& m_sources;
    MixOutputsModel& m_outputs;
    std::vector<TivaneCanvasToolGroup> m_groups;
    QLabel* m_title;
    TivaneCanvasSymbolButton* m_collapse;
    QScrollArea* m_scroll;
    QWidget* m_content;
    TivaneCanvasHairline* m_keysLine;
    QLabel* m_keys;
    QHash<QString, TivaneCanvasToolGroupView*> m_groupViews;
};

} // namespace olbrix
