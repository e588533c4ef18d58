#pragma once

#include <QAbstractScrollArea>

class QAbstractItemModel;

namespace olbrix {

// The piano roll's event list: one row per record of a `PianoRollEventModel`, newest first, in
// three columns (time stamp, event, studio action). A journal holds up to a million records, and
// an item view keeps a header section per row, whose upkeep at that length stalls the window for
// a tenth of a second at every reset or insertion; this list is a virtual height behind a scroll
// bar that asks the model only for the rows in view. Inserted rows keep the scroll position, as
// an item view does. Main thread only.
class PianoRollEventList : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit PianoRollEventList(QAbstractItemModel* model, QWidget* parent = nullptr);

    QAbstractItemModel* model() const { return m_model; }
    int rowHeight() const { return m_rowHeight; }
    // Left edges of the event and action columns.
    int eventColumnX() const { return m_eventX; }
    int bindingColumnX() const { return m_bindingX; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateScrollRange();

    QAbstractItemModel* m_model;
    int m_rowHeight = 16;
    int m_eventX = 0;
    int m_bindingX = 0;
};

} // namespace olbrix
