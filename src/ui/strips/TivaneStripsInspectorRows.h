#pragma once

#include "audio/ChainPresetStore.h"
#include "core/InsertSlot.h"

#include <QColor>
#include <QFontMetrics>
#include <QString>
#include <optional>
#include <vector>

namespace olbrix {

// One insert row of the destination page: a slot with its controls, or an empty socket.
struct TivaneStripsInsertRowContent {
    int index = 0;
    QString letter;
    std::optional<InsertSlot> slot;
    bool canMoveUp = false;
    bool canMoveDown = false;
    // What is wrong with the insert (`MixInsertsModel::insertWarning`); empty when nothing is.
    QString warning;
    friend bool operator==(const TivaneStripsInsertRowContent&, const TivaneStripsInsertRowContent&)
        = default;
};

// Never fewer than five rows, and always one empty row after the last insert; lettered "a" to
// "h", then "9", "10", ….
std::vector<TivaneStripsInsertRowContent> tivaneStripsInspectorInsertRows(
    const std::vector<InsertSlot>& inserts);

// One line of the DELAY block.
struct TivaneStripsReadout {
    QString key;
    QString value;
    QColor colour;
    friend bool operator==(const TivaneStripsReadout&, const TivaneStripsReadout&) = default;
};

// "Reported PDC", "Inserts", "Active", "Sources feeding", "Outputs", in that order.
std::vector<TivaneStripsReadout> tivaneStripsDelayReadouts(
    double latencyMs, const std::vector<InsertSlot>& inserts, qsizetype feeders, qsizetype outputs);

// The INSERTS section's trailing "%.1f ms", only above 0.
std::optional<QString> tivaneStripsInsertsTrailing(double latencyMs);

// One item of the CHAIN PRESETS "Recall…" menu: a stored preset to recall, or after a separator a
// ".json" file of the presets folder that is no preset this version reads, shown disabled with
// why.
struct TivaneStripsRecallItem {
    enum class Kind { preset, separator, unreadable };
    Kind kind = Kind::preset;
    QString text;
    // The preset's or the file's name within `text`.
    QString name;
    friend bool operator==(const TivaneStripsRecallItem&, const TivaneStripsRecallItem&) = default;
};

// The presets by name, in the list's order, then the unreadable files in theirs.
std::vector<TivaneStripsRecallItem> tivaneStripsRecallItems(
    const QStringList& presetNames, const std::vector<ChainPresetStore::Unreadable>& unreadable);

// What an item shows in at most `width` pixels of `metrics`: its text whole where it fits; else
// its name shortened in the middle (to no less than some sixteen letters), so that as much of a file's
// reason shows as fits, and what still does not fit cut at the end. The menu's tooltip keeps the
// whole text.
QString tivaneStripsRecallShown(const TivaneStripsRecallItem& item, const QFontMetrics& metrics, int width);

// The widest an item's text may be in a menu on a screen `screenWidth` pixels wide, in `metrics`:
// about eighty characters, and never so wide that the menu would not fit the screen.
int tivaneStripsRecallWidth(const QFontMetrics& metrics, int screenWidth);

} // namespace olbrix
