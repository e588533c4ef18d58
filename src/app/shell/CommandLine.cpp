/*
 * Maps the argument list to an action, a text and a world with a parser that lives only for the
 * call. It prints nothing and ends nothing; the caller acts on the result. The checks run from
 * help through version to errors, and the first that applies decides the action.
 */
#include "app/shell/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace olbrix {

CommandLine parseCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Routes live audio through mixes of effects to output devices."));
    const QCommandLineOption help({ QStringLiteral("h"), QStringLiteral("help") },
        QStringLiteral("Displays help on commandline options."));
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption emulated(QStringLiteral("emulated"),
        QStringLiteral("Runs on the emulated audio server and its built-in devices and applications."));
    parser.addOption(emulated);
    const QCommandLineOption pipewire(QStringLiteral("pipewire"),
        QStringLiteral("Runs on the desktop's PipeWire and does not start without it. Without --pipewire or "
                       "--emulated, OLBRIX runs on PipeWire when it answers within half a second, else on "
                       "the emulated audio server."));
    parser.addOption(pipewire);

    CommandLine result;
    // parse() reports an error through its return value, where process() would print it and end
    // the program itself.
    bool parsed = parser.parse(arguments);
    QString error = parser.errorText();
    if (parser.isSet(emulated))
        result.world = platform::WorldKind::emulated;
    if (parser.isSet(pipewire))
        result.world = platform::WorldKind::pipewire;
    // The parser accepts both options together, so the clash is turned into a failure here;
    // `world` already holds pipewire, but the action becomes fail.
    if (parsed && parser.isSet(emulated) && parser.isSet(pipewire)) {
        parsed = false;
        error = QStringLiteral("--emulated and --pipewire exclude each other.");
    }
    if (parser.isSet(help)) {
        result.action = CommandLine::Action::showHelp;
        result.text = parser.helpText();
    } else if (parser.isSet(version)) {
        result.action = CommandLine::Action::showVersion;
        result.text
            = QCoreApplication::applicationName() + u' ' + QCoreApplication::applicationVersion() + u'\n';
    } else if (!parsed || !parser.positionalArguments().isEmpty()) {
        result.action = CommandLine::Action::fail;
        // A successful parse leaves no error text, so a stray word gets its own: "foo" gives
        // "Unexpected argument 'foo'."
        if (parsed)
            error
                = QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().constFirst());
        result.text = error + u'\n' + parser.helpText();
    }
    return result;
}

} // namespace olbrix
