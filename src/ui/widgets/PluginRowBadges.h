#pragma once

#include <QColor>
#include <QRect>
#include <QString>

class QListView;
class QPainter;
class QStyleOptionViewItem;

namespace olbrix {

// The badges at the right of a plug-in row, in the picker and the Plugins window: the effect's
// format and, where the list says so, the orange "in-proc" of an effect hosted in the
// application's own process. Main thread only.
struct PluginRowBadges {
    QString format;
    bool inProcess = false;

    struct Placed {
        QRect format;
        QRect inProcess; // empty without one
    };

    static QString inProcessText();
    // How wide they are together.
    int width() const;
    // Where they go: against `right`, centred on `middle`.
    Placed place(int right, int middle) const;
    // Paints them where `place` put them; the format badge in `secondary`, over `background`.
    void paint(
        QPainter& painter, const Placed& placed, const QColor& secondary, const QColor& background) const;
};

// The width a plug-in row is laid out in: its view's, else the option's.
int pluginRowWidth(const QStyleOptionViewItem& option);
// Lays `list`'s rows out again whenever its width changes, a scroll bar coming or going included:
// Qt's list lays out again only when its height changes.
void keepPluginRowsAtListWidth(QListView& list);

} // namespace olbrix
