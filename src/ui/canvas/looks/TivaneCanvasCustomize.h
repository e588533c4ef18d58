#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace olbrix {

// The looks a user gave canvas nodes: a symbol name or a photo path per node id, each kept as
// one dictionary value under "canvas.node.symbols" and "canvas.node.photos" in the stored
// settings (device UIDs in node ids may hold "/", which a key per node would split). Nothing is
// kept in memory: every read goes to the settings. A stored value of the wrong kind reads as no
// look and is replaced whole by the next write. Main thread only.
namespace TivaneCanvasCustomize {

inline const QString kSymbolsKey = QStringLiteral("canvas.node.symbols");
inline const QString kPhotosKey = QStringLiteral("canvas.node.photos");

// The 25 symbols a node can wear, in the order they are offered.
const QStringList& symbolChoices();

std::optional<QString> symbol(const QString& nodeID);
// The stored path as a file URL; whether the file exists is not checked.
std::optional<QUrl> photoURL(const QString& nodeID);
// None or an empty text removes the node's entry.
void setSymbol(const std::optional<QString>& name, const QString& nodeID);
void setPhotoPath(const std::optional<QString>& path, const QString& nodeID);
// Asks the presenter for an image file; none when cancelled. Stores nothing itself.
std::optional<QString> pickPhoto();

} // namespace TivaneCanvasCustomize

} // namespace olbrix
