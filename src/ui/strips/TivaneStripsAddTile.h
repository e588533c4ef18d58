#pragma once

#include <QToolButton>

namespace olbrix {

class MixOutputsModel;
class MixSourcesModel;
class ViewModel;

// The dashed tile after the strips whose menu adds the system mix, an application, an input device
// or a send. Nothing in the menu is disabled: adding a source already in the mix changes nothing.
// The menu is built as it opens. Main thread.
class TivaneStripsAddTile final : public QToolButton {
    Q_OBJECT

public:
    // `model` must outlive the tile.
    // `model` gives the applications and inputs there are; it and the parts must outlive the tile.
    TivaneStripsAddTile(
        ViewModel& model, MixSourcesModel& sources, MixOutputsModel& outputs, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void buildMenu();

    ViewModel& m_model;
    MixSourcesModel& m_sources;
    MixOutputsModel& m_outputs;
};

// The column between the last source strip and Main in the rack, with its "+" that adds a send.
class TivaneStripsTrunk final : public QWidget {
    Q_OBJECT

public:
    // `outputs` must outlive the trunk.
    explicit TivaneStripsTrunk(MixOutputsModel& outputs, QWidget* parent = nullptr);

    QAbstractButton* addButton() const { return m_add; }

private:
    QAbstractButton* m_add = nullptr;
};

// The note over an empty rack. Clicks pass through it to the tiles beneath.
class TivaneStripsEmptyNote final : public QWidget {
public:
    explicit TivaneStripsEmptyNote(QWidget* parent = nullptr);

    // Where the socket and the two lines are drawn: centred in the note, as tall as they need.
    QRectF drawnRect() const;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace olbrix
