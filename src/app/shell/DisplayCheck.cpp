#include "app/shell/DisplayCheck.h"

namespace olbrix {

namespace {

// The platform named on the command line, as Qt reads it: `-platform name` or `--platform name`.
QString platformArgument(const QStringList& arguments)
{
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("-platform") || arguments[i] == QLatin1String("--platform"))
            return arguments[i + 1];
    }
    return {};
}

// Whether one of Qt's platforms (a name with its options, `offscreen:configfile=…`) can start.
bool platformRuns(const QString& entry, const std::function<QString(const char*)>& variable)
{
    const QString name = entry.section(QLatin1Char(':'), 0, 0).trimmed();
    if (name.isEmpty())
        return false;
    if (name == QLatin1String("xcb"))
        return !variable("DISPLAY").isEmpty();
    if (name.startsWith(QLatin1String("wayland")))
        return !variable("WAYLAND_DISPLAY").isEmpty();
    // The others (offscreen, minimal, vnc, eglfs, linuxfb…) need no display server.
    return true;
}

} // namespace

std::optional<QString> missingDisplay(
    const QStringList& arguments, const std::function<QString(const char*)>& variable)
{
    QString platforms = platformArgument(arguments);
    if (platforms.isEmpty())
        platforms = variable("QT_QPA_PLATFORM");
    bool runs = false;
    if (platforms.isEmpty()) {
        // Qt's own choice: Wayland or X11, whichever the session offers.
        runs = !variable("DISPLAY").isEmpty() || !variable("WAYLAND_DISPLAY").isEmpty();
    } else {
        // Qt tries each of a list separated by semicolons in turn.
        for (const QString& entry : platforms.split(QLatin1Char(';')))
            runs = runs || platformRuns(entry, variable);
    }
    if (runs)
        return std::nullopt;
    return QStringLiteral("OLBRIX needs a graphical session: start it from a desktop session, or with "
                          "QT_QPA_PLATFORM=offscreen to run it without a screen.");
}

} // namespace olbrix
