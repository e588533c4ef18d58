/*
 * Maps each outcome of a reveal to its status text, where no value means the line stays unchanged.
 */
#include "app/capture/RevealStatusText.h"

#include <QDir>
#include <QFileInfo>

namespace olbrix {

std::optional<QString> revealStatusText(Presenter::RevealOutcome outcome, const QString& path)
{
    const QFileInfo file(path);
    switch (outcome) {
    case Presenter::RevealOutcome::shown:
        return std::nullopt;
    case Presenter::RevealOutcome::folderOpened:
        return QStringLiteral("No file manager answered; opened the folder %1 instead.")
            .arg(QDir::toNativeSeparators(file.absolutePath()));
    case Presenter::RevealOutcome::failed:
        return QStringLiteral("Could not show %1: nothing here opens files or folders.").arg(file.fileName());
    }
    // Reached only by a value outside the three enumerators. Without a default case, compilers can
    // warn when one is added.
    return std::nullopt;
}

} // namespace olbrix
