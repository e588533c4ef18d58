#pragma once

#include "core/BusEventRecord.h"
#include "ui/tools/PianoRollFollower.h"
#include "ui/tools/PianoRollIndex.h"

#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;
class QStackedWidget;
class QTimer;

namespace olbrix {

class PianoRollEventList;
class PianoRollEventModel;
class PianoRollTimeline;

// The "pianoroll" window: a read-only view of the MIDI journal, every event on a time line with
// one lane per channel and listed newest first with the studio action it is bound to. Reads the
// whole journal when shown and on "Refresh" and, while "Follow" is on, what was appended every
// second; the reading runs off the main thread (`PianoRollFollower`), which only takes in the
// outcome. Lines of the journal that do not decode (a torn append) are left out and counted; the
// rest still shows. Once the journal was rotated the header says how far back it reaches. Uses no
// controller. Main thread only.
class PianoRollView : public QWidget {
    Q_OBJECT

public:
    // `journalPath`: the MIDI control service's journal unless a test gives another.
    explicit PianoRollView(QWidget* parent = nullptr);
    explicit PianoRollView(QString journalPath, QWidget* parent = nullptr);
    ~PianoRollView() override;

    // Reads the whole journal; the outcome follows on the main thread.
    void reload();
    // True while a read is under way.
    bool isReading() const;

    const std::vector<BusEventRecord>& records() const { return m_index->records; }
    const std::optional<QString>& loadError() const { return m_loadError; }
    // Why the rotated file was left out of the last whole read; none when it was read or absent.
    const std::optional<QString>& olderError() const { return m_olderError; }
    int skippedLines() const { return m_skippedLines; }
    double pixelsPerSecond() const;
    bool follow() const;

    QLabel* countLabel() const { return m_count; }
    QLabel* errorLabel() const { return m_error; }
    QLabel* skippedLabel() const { return m_skipped; }
    QLabel* reachLabel() const { return m_reach; }
    QCheckBox* followBox() const { return m_follow; }
    QTimer* followTimer() const { return m_followTimer; }
    QSlider* zoomSlider() const { return m_zoom; }
    QPushButton* refreshButton() const { return m_refresh; }
    PianoRollTimeline* timeline() const { return m_timeline; }
    PianoRollEventList* eventList() const { return m_list; }
    // True while the empty state ("Journal is empty.", or "Reading the journal…") shows.
    bool showsEmptyState() const;
    QLabel* emptyTitleLabel() const { return m_emptyTitle; }

    // Slider positions are tenths of a pixel per second.
    static constexpr int zoomSliderScale = 10;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildEmptyState();
    QWidget* buildContent();
    void setFollow(bool on);
    void zoomMoved(int position);
    void refresh();
    void take(PianoRollFollower::Update update);

    std::shared_ptr<const PianoRollIndex> m_index;
    std::optional<QString> m_loadError;
    std::optional<QString> m_olderError;
    int m_skippedLines = 0;
    bool m_rotated = false;

    QLabel* m_count = nullptr;
    QLabel* m_error = nullptr;
    QLabel* m_skipped = nullptr;
    QLabel* m_reach = nullptr;
    QLabel* m_emptyTitle = nullptr;
    QLabel* m_emptyHint = nullptr;
    QCheckBox* m_follow = nullptr;
    QSlider* m_zoom = nullptr;
    QPushButton* m_refresh = nullptr;
    QStackedWidget* m_body = nullptr;
    PianoRollTimeline* m_timeline = nullptr;
    PianoRollEventList* m_list = nullptr;
    PianoRollEventModel* m_model = nullptr;
    QTimer* m_followTimer = nullptr;
    std::unique_ptr<PianoRollFollower> m_follower;
};

} // namespace olbrix
