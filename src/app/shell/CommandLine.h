#pragma once

#include "platform/world/WorldOptions.h"

#include <QString>
#include <QStringList>

namespace olbrix {

// What a launch's command line asks for.
struct CommandLine {
    enum class Action {
        run,
        // Print `text` on standard output and end with status 0, before any window or the running
        // instance is reached.
        showHelp,
        showVersion,
        // Print `text` (the error, then the usage) on standard error and end with status 1.
        fail,
    };

    Action action = Action::run;
    QString text;
    platform::WorldKind world = platform::WorldKind::automatic;
};

// Reads `arguments`, the program's name first, with the application's name and version as
// QCoreApplication holds them. "--help" and "--version" win over anything else on the line; an
// unknown option, a stray argument or both worlds at once fails. Without a world option the
// launch tries PipeWire first. Main thread.
CommandLine parseCommandLine(const QStringList& arguments);

} // namespace olbrix
