#pragma once

#include "ui/canvas/panels/TivaneCanvasPanel.h"
#include "ui/widgets/KeyedRows.h"

class QSlider;

namespace olbrix {

class TivaneCanvasNote;
class TivaneCanvasPatchRow;
class TivaneCanvasRows;
class TivaneCanvasSectionLabel;
class TivaneCanvasWideButton;

// A source's panel: its LEVEL (a linear gain of 0 to 2 on the slider), the destinations it goes
// to, three facts and "Remove from mix". Main thread only.
class TivaneCanvasSourcePanel final : public TivaneCanvasPanel {
    Q_OBJECT

public:
    // The slider's steps over 0…2; its ends give exactly 0 and 2.
    static constexpr int kSteps = 2000;

    TivaneCanvasSourcePanel(
        const TivaneCanvasPanelContext& context, QString channelID, QWidget* parent = nullptr);

    void sync(const TivaneCanvasPanelChoice& choice) override;

    TivaneCanvasSectionLabel* levelLabel() const { return m_level; }
    QSlider* slider() const { return m_slider; }
    TivaneCanvasPatchRow* goesTo(const QString& destID) const { return m_goesTo.row(destID); }
    const QStringList& goesToIDs() const { return m_goesTo.keys(); }
    TivaneCanvasRows* facts() const { return m_facts; }
    TivaneCanvasWideButton* removeButton() const { return m_remove; }

private:
    QString m_channelID;
    TivaneCanvasSectionLabel* m_level;
    QSlider* m_slider;
    QVBoxLayout* m_goesToColumn;
    KeyedRows<TivaneCanvasPatchRow> m_goesTo;
    TivaneCanvasRows* m_facts;
    TivaneCanvasWideButton* m_remove;
};

} // namespace olbrix
