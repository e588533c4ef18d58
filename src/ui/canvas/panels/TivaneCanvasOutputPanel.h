#pragma once

#include "ui/canvas/panels/TivaneCanvasPanel.h"
#include "ui/widgets/KeyedRows.h"

class QLabel;
class QSlider;

namespace olbrix {

struct MixDestination;
class TivaneCanvasPatchRow;
class TivaneCanvasRows;
class TivaneCanvasSectionLabel;
class TivaneCanvasWideButton;

// An output device's panel: the mixes that feed it, the live-sync controls of the one that
// does when it plays to several devices (clock master, drift, delay pad), the device's facts
// from the published inventory, and "Unpatch from everything". Main thread only.
class TivaneCanvasOutputPanel final : public TivaneCanvasPanel {
    Q_OBJECT

public:
    static constexpr int kPadMaxMs = 250;

    TivaneCanvasOutputPanel(const TivaneCanvasPanelContext& context, QString uid, QWidget* parent = nullptr);

    void sync(const TivaneCanvasPanelChoice& choice) override;

    TivaneCanvasPatchRow* fedBy(const QString& destID) const { return m_fedBy.row(destID); }
    // Whether the live-sync block shows (the feeding mix plays to several devices).
    bool hasLiveSync() const;
    TivaneCanvasSectionLabel* liveSyncLabel() const { return m_liveSyncLabel; }
    TivaneCanvasPatchRow* clockRow() const { return m_clock; }
    TivaneCanvasPatchRow* driftRow() const { return m_drift; }
    TivaneCanvasSectionLabel* padLabel() const { return m_padLabel; }
    QSlider* padSlider() const { return m_pad; }
    TivaneCanvasRows* facts() const { return m_facts; }
    TivaneCanvasWideButton* unpatchButton() const { return m_unpatch; }

private:
    void unpatch();
    void pickClock();
    void flipDrift();
    std::optional<QString> feedingID() const;
    void showLiveSync(bool shown);
    void syncFedBy();
    // The feeding mix `d` plays to several devices.
    void syncLiveSync(const MixDestination& d, bool isClock);
    void syncFacts(bool isClock);

    QString m_uid;
    KeyedRows<TivaneCanvasPatchRow> m_fedBy;
    TivaneCanvasSectionLabel* m_liveSyncLabel;
    TivaneCanvasPatchRow* m_clock;
    TivaneCanvasPatchRow* m_drift;
    TivaneCanvasSectionLabel* m_padLabel;
    QSlider* m_pad;
    QLabel* m_padHint;
    QWidget* m_padBlock;
    TivaneCanvasRows* m_facts;
    TivaneCanvasWideButton* m_unpatch;
};

} // namespace olbrix
