/*
 * Turns inserts, latency and preset names into plain values for the destination page to draw:
 * rows, readouts and menu items. Nothing here touches a widget or keeps state, so each result
 * depends on the arguments alone. The menu text is made in two steps: the items are built with
 * their full text, then shortened for a given font and width.
 */
#include "ui/strips/TivaneStripsInspectorRows.h"

#include "app/view/FigureText.h"
#include "ui/palettes/Tivane.h"
#include "ui/strips/TivaneStripsDestinationLabels.h"

#include <algorithm>

namespace olbrix {

namespace {
constexpr int kLetteredRows = 8;
constexpr int kMinimumRows = 5;
} // namespace

std::vector<TivaneStripsInsertRowContent> tivaneStripsInspectorInsertRows(
    const std::vector<InsertSlot>& inserts)
{
    const int count = static_cast<int>(inserts.size());
    // No inserts or four give five rows, five give six and eight give nine.
    const int rows = std::max(kMinimumRows, count + 1);
    std::vector<TivaneStripsInsertRowContent> result;
    result.reserve(static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i) {
        TivaneStripsInsertRowContent row;
        row.index = i;
        // Row 7 is "h" and row 8 is "9", so the numbers carry on from the count of letters.
        row.letter = i < kLetteredRows ? QString(QChar(u'a' + i)) : QString::number(i + 1);
        if (i < count) {
            row.slot = inserts[static_cast<std::size_t>(i)];
            // Of three inserts the first can only go down and the last only up; a single insert
            // can do neither. Empty rows keep both flags false.
            row.canMoveUp = i > 0;
            row.canMoveDown = i < count - 1;
        }
        result.push_back(row);
    }
    return result;
}

std::vector<TivaneStripsReadout> tivaneStripsDelayReadouts(
    double latencyMs, const std::vector<InsertSlot>& inserts, qsizetype feeders, qsizetype outputs)
{
    // Counts the inserts that are not bypassed, so it is at most the "Inserts" figure.
    const auto active
        = std::count_if(inserts.begin(), inserts.end(), [](const InsertSlot& s) { return !s.isBypassed; });
    return {
        { QStringLiteral("Reported PDC"), FigureText::milliseconds(latencyMs),
            TivaneStripsDestinationLabels::pdcColour(latencyMs) },
        { QStringLiteral("Inserts"), QString::number(inserts.size()), Tivane::text },
        { QStringLiteral("Active"), QString::number(active), Tivane::accent },
        { QStringLiteral("Sources feeding"), QString::number(feeders),
            feeders == 0 ? Tivane::bad : Tivane::text },
        { QStringLiteral("Outputs"), QString::number(outputs), outputs == 0 ? Tivane::bad : Tivane::text },
    };
}

std::optional<QString> tivaneStripsInsertsTrailing(double latencyMs)
{
    // Written as a negation so that NaN gives no text either, as zero and negative values do.
    if (!(latencyMs > 0.0))
        return std::nullopt;
    return FigureText::milliseconds(latencyMs);
}

std::vector<TivaneStripsRecallItem> tivaneStripsRecallItems(
    const QStringList& presetNames, const std::vector<ChainPresetStore::Unreadable>& unreadable)
{
    using Kind = TivaneStripsRecallItem::Kind;
    std::vector<TivaneStripsRecallItem> items;
    for (const QString& name : presetNames)
        items.push_back({ Kind::preset, name, name });
    // The separator needs entries on both sides; with one group empty the menu has none.
    if (!presetNames.isEmpty() && !unreadable.empty())
        items.push_back({ Kind::separator, QString(), QString() });
    for (const auto& file : unreadable)
        items.push_back({ Kind::unreadable,
            QStringLiteral("\u201C%1\u201D \u2014 %2").arg(file.fileName, file.reason), file.fileName });
    return items;
}

QString tivaneStripsRecallShown(const TivaneStripsRecallItem& item, const QFontMetrics& metrics, int width)
{
    if (metrics.horizontalAdvance(item.text) <= width)
        return item.text;
    QString shown = item.text;
    // Searching for an empty name would match at 0, so it is treated as not found and the text is
    // only cut at its end.
    const qsizetype at = item.name.isEmpty() ? -1 : item.text.indexOf(item.name);
    // With width 300, 8 pixels before the name, 200 after it and letters averaging 7, 92 remain
    // but the floor gives the name 112. The line is then 20 too wide, and the last elision takes
    // that from the end of the reason.
    if (at >= 0) {
        const QString before = item.text.left(at);
        const QString after = item.text.mid(at + item.name.size());
        // The name gives way first, but keeps some sixteen letters to be told by.
        const int room
            = std::max(width - metrics.horizontalAdvance(before) - metrics.horizontalAdvance(after),
                16 * metrics.averageCharWidth());
        shown = before + metrics.elidedText(item.name, Qt::ElideMiddle, room) + after;
    }
    return metrics.elidedText(shown, Qt::ElideRight, width);
}

int tivaneStripsRecallWidth(const QFontMetrics& metrics, int screenWidth)
{
    // The menu's own frame, margins and check column around the text.
    constexpr int kMenuChrome = 96;
    // With letters averaging 7, a 1920-pixel screen gives 560 and a 400-pixel one 304. The floor
    // of 1 keeps the width positive on a screen narrower than the menu's chrome.
    return std::max(1, std::min(80 * metrics.averageCharWidth(), screenWidth - kMenuChrome));
}

} // namespace olbrix
