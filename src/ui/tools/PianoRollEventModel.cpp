/*
 * Presents a shared list of records, stored oldest first, as a table with the newest at the top.
 * The list is replaced as a whole, and rows are mapped back to list positions by counting from its
 * end. Both ways of replacing it swap the pointer between the model's begin and end signals, so
 * views learn of the change around the moment it happens.
 */
#include "ui/tools/PianoRollEventModel.h"

#include "app/midi/MidiControlService.h"
#include "core/StudioBinding.h"
#include "ui/palettes/Tivane.h"
#include "ui/tools/PianoRollText.h"

#include <QColor>

namespace olbrix {

PianoRollEventModel::PianoRollEventModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void PianoRollEventModel::setRecords(std::shared_ptr<const std::vector<BusEventRecord>> records)
{
    beginResetModel();
    m_records = std::move(records);
    endResetModel();
}

void PianoRollEventModel::addNewest(
    std::shared_ptr<const std::vector<BusEventRecord>> records, std::size_t added)
{
    // With nothing added the last row would be -1, not a valid range to insert, so the list is
    // swapped without a signal.
    if (added == 0) {
        m_records = std::move(records);
        return;
    }
    beginInsertRows(QModelIndex(), 0, static_cast<int>(added) - 1);
    m_records = std::move(records);
    endInsertRows();
}

std::size_t PianoRollEventModel::filePosition(int row) const
{
    // Of 5 records, row 0 is position 4 and row 4 is position 0. A row past the end would wrap
    // around, being unsigned.
    return m_records->size() - 1 - static_cast<std::size_t>(row);
}

int PianoRollEventModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_records)
        return 0;
    return static_cast<int>(m_records->size());
}

int PianoRollEventModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columnCount;
}

QVariant PianoRollEventModel::data(const QModelIndex& index, int role) const
{
    // A missing list counts 0 rows, so this also guards the dereference below.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const BusEventRecord& record = (*m_records)[filePosition(index.row())];
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case stampColumn:
            return PianoRollText::stamp(record.at);
        case eventColumn:
            return MidiControlService::describe(record.event);
        case bindingColumn:
            return PianoRollText::binding(record.event);
        default:
            return {};
        }
    }
    if (role == Qt::ForegroundRole) {
        switch (index.column()) {
        case stampColumn:
            return Tivane::dim;
        case eventColumn:
            return Tivane::text;
        case bindingColumn:
            return StudioBinding::verb(record.event) ? Tivane::accent : Tivane::dim;
        default:
            return {};
        }
    }
    return {};
}

} // namespace olbrix
