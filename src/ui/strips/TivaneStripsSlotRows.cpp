/*
 * Turns a list of any length into exactly three rows, lettered a to c. Entries fill the rows in
 * order and blank rows make up the rest; when there are more than three, the last row becomes a
 * count of those not shown. The rows carry an action and the id it applies to, so whoever handles
 * a press needs no index into the source list.
 */
#include "ui/strips/TivaneStripsSlotRows.h"

#include "ui/palettes/Native.h"
#include "ui/palettes/Tivane.h"

namespace olbrix {

namespace {

constexpr int kRows = 3;

QString rowLetter(int index)
{
    return QString(QChar(u'a' + index));
}

TivaneStripsSlotRowContent summaryRow(std::size_t count, const QString& noun)
{
    TivaneStripsSlotRowContent row;
    row.letter = QStringLiteral("c+");
    // The first two entries have rows of their own, so five entries give "3" here. The count is
    // unsigned and must be at least 2, which callers ensure by asking only above three.
    row.label = QString::number(count - 2) + noun;
    row.tint = Tivane::warn;
    row.filled = true;
    row.dimmed = true;
    row.action = TivaneStripsSlotRowContent::Action::select;
    return row;
}

TivaneStripsSlotRowContent blankRow(int index)
{
    TivaneStripsSlotRowContent row;
    row.letter = rowLetter(index);
    row.label = QStringLiteral("\u2014");
    row.tint = Tivane::line;
    return row;
}

} // namespace

std::vector<TivaneStripsSlotRowContent> tivaneStripsAssignRows(
    const QSet<QString>& routedIDs, const std::vector<MixDestination>& destinations)
{
    std::vector<TivaneStripsSlotRowContent> rows;
    const std::size_t count = destinations.size();
    for (int i = 0; i < kRows; ++i) {
        const auto index = static_cast<std::size_t>(i);
        // Exactly three entries still get a row each; with four, the third row stands for the last
        // two and reads "2 more".
        if (i == kRows - 1 && count > kRows) {
            rows.push_back(summaryRow(count, QStringLiteral(" more")));
        } else if (index < count) {
            const MixDestination& destination = destinations[index];
            const bool routed = routedIDs.contains(destination.id);
            TivaneStripsSlotRowContent row;
            row.letter = rowLetter(i);
            row.label = destination.name;
            row.tint = destination.isMain ? Tivane::accent : Tivane::warn;
            row.filled = routed;
            // An unrouted destination stays listed and can be pressed; it is only drawn unfilled
            // and dimmed.
            row.dimmed = !routed;
            row.action = TivaneStripsSlotRowContent::Action::toggleRoute;
            row.destinationID = destination.id;
            rows.push_back(row);
        } else {
            rows.push_back(blankRow(i));
        }
    }
    return rows;
}

std::vector<TivaneStripsSlotRowContent> tivaneStripsInsertRows(const std::vector<InsertSlot>& inserts)
{
    std::vector<TivaneStripsSlotRowContent> rows;
    const std::size_t count = inserts.size();
    for (int i = 0; i < kRows; ++i) {
        const auto index = static_cast<std::size_t>(i);
        if (i == kRows - 1 && count > kRows) {
            rows.push_back(summaryRow(count, QStringLiteral(" more inserts")));
        } else if (index < count) {
            const InsertSlot& slot = inserts[index];
            TivaneStripsSlotRowContent row;
            row.letter = rowLetter(i);
            row.label = slot.name;
            row.tint = Native::plugin;
            row.filled = true;
            // A bypassed insert still occupies its slot, so it stays filled and is only dimmed.
            row.dimmed = slot.isBypassed;
            row.action = TivaneStripsSlotRowContent::Action::openEditor;
            row.slotID = slot.id;
            rows.push_back(row);
        } else {
            TivaneStripsSlotRowContent row = blankRow(i);
            // Unlike a blank assign row, an empty insert slot can be pressed, to ask for a plugin;
            // it carries no slot id.
            row.action = TivaneStripsSlotRowContent::Action::requestPlugin;
            rows.push_back(row);
        }
    }
    return rows;
}

} // namespace olbrix
