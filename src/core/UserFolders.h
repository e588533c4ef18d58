#pragma once

#include <QString>
#include <optional>

// The user's own folders, where OLBRIX keeps everything it writes. Read from the environment at
// each call; any thread.
namespace olbrix::UserFolders {

// HOME when it names an existing folder by an absolute path other than the root. Without one
// (HOME unset, as under `env -i`, or pointing nowhere) Qt would place every user folder under the
// root, "//.local/share", which root may write: OLBRIX writes nothing then.
std::optional<QString> home();

// Why there is no home, in words: "HOME is not set", "HOME (\"x\") is not a folder".
QString whyNoHome();

} // namespace olbrix::UserFolders
