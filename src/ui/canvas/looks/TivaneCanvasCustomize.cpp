/*
 * Reads and writes per-node looks as two dictionaries in the settings, one for symbols and one for
 * photo paths. The public getters and setters only pick the dictionary; one shared reader and one
 * shared writer do the work. Both go through the same type check, so a dictionary that fails it
 * gives no look on reading and an empty start on writing.
 */
#include "ui/canvas/looks/TivaneCanvasCustomize.h"

#include "app/Presenter.h"

#include <QSettings>
#include <QVariantMap>

namespace olbrix::TivaneCanvasCustomize {

namespace {

// None unless the stored value is a dictionary whose every value is a text.
std::optional<QVariantMap> readMap(const QString& key)
{
    const QVariant stored = QSettings().value(key);
    // A key that was never written gives an invalid variant, whose type is no map, so it ends here
    // as well.
    if (stored.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    QVariantMap map = stored.toMap();
    // One wrong value discards the whole dictionary: with "a" holding a text and "b" a number, "a"
    // reads as none too.
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        if (it.value().typeId() != QMetaType::QString)
            return std::nullopt;
    return map;
}

std::optional<QString> readOne(const QString& key, const QString& nodeID)
{
    const auto map = readMap(key);
    if (!map || !map->contains(nodeID))
        return std::nullopt;
    return map->value(nodeID).toString();
}

void writeOne(const QString& key, const std::optional<QString>& value, const QString& nodeID)
{
    // The dictionary is stored as one value, so it is read, changed in one entry and written back
    // whole; the other nodes' entries come through unchanged. With nothing usable stored it starts
    // empty.
    QVariantMap map = readMap(key).value_or(QVariantMap());
    if (value && !value->isEmpty())
        map.insert(nodeID, *value);
    else
        map.remove(nodeID);
    // Written after a removal too, so taking out the last entry leaves an empty dictionary under
    // the key.
    QSettings().setValue(key, map);
}

} // namespace

const QStringList& symbolChoices()
{
    // Built on the first call and kept, so the returned reference stays good for later callers.
    static const QStringList choices {
        QStringLiteral("waveform"),
        QStringLiteral("app"),
        QStringLiteral("mic"),
        QStringLiteral("hifispeaker"),
        QStringLiteral("tv"),
        QStringLiteral("slider.vertical.3"),
        QStringLiteral("rectangle.3.group"),
        QStringLiteral("arrow.up.right.square"),
        QStringLiteral("clock"),
        QStringLiteral("chart.bar"),
        QStringLiteral("record.circle"),
        QStringLiteral("music.note"),
        QStringLiteral("headphones"),
        QStringLiteral("cable.connector"),
        QStringLiteral("speaker.wave.3"),
        QStringLiteral("pianokeys"),
        QStringLiteral("dial.low"),
        QStringLiteral("tuningfork"),
        QStringLiteral("metronome"),
        QStringLiteral("star.fill"),
        QStringLiteral("heart.fill"),
        QStringLiteral("bolt.fill"),
        QStringLiteral("flame"),
        QStringLiteral("leaf"),
        QStringLiteral("person.crop.circle"),
    };
    return choices;
}

std::optional<QString> symbol(const QString& nodeID)
{
    return readOne(kSymbolsKey, nodeID);
}

std::optional<QUrl> photoURL(const QString& nodeID)
{
    const auto path = readOne(kPhotosKey, nodeID);
    if (!path)
        return std::nullopt;
    // A local path is turned into a URL here, so callers do not have to add the scheme or escape
    // characters.
    return QUrl::fromLocalFile(*path);
}

void setSymbol(const std::optional<QString>& name, const QString& nodeID)
{
    writeOne(kSymbolsKey, name, nodeID);
}

void setPhotoPath(const std::optional<QString>& path, const QString& nodeID)
{
    writeOne(kPhotosKey, path, nodeID);
}

std::optional<QString> pickPhoto()
{
    // The chosen path is only handed back; it becomes a node's photo when the caller passes it to
    // setPhotoPath.
    return presenter().choosePhoto();
}

} // namespace olbrix::TivaneCanvasCustomize
