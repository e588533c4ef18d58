#pragma once

#include "core/BusEventRecord.h"

#include <QAbstractTableModel>
#include <memory>
#include <vector>

namespace olbrix {

// The piano roll's event list, newest first: per row the time stamp, the event's text and the
// studio action it is bound to now. Rows are worked out when the list asks for them, so a long
// journal costs only what scrolls into view. Main thread only.
class PianoRollEventModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { stampColumn, eventColumn, bindingColumn, m_columnCount };

    explicit PianoRollEventModel(QObject* parent = nullptr);

    void setRecords(std::shared_ptr<const std::vector<BusEventRecord>> records);
    // `records` is the list now shown with `added` more at its end: they come in as the top
    // rows, and the rows below keep their places (a reset would cost a long list dearly).
    void addNewest(std::shared_ptr<const std::vector<BusEventRecord>> records, std::size_t added);
    // The file position of the record shown in `row`.
    std::size_t filePosition(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    std::shared_ptr<const std::vector<BusEventRecord>> m_records;
};

} // namespace olbrix
