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
        QStringLiteral(
            "Runs on the emulated audio server and its built-in devices and applications (the default)."));
    parser.addOption(emulated);

    CommandLine result;
    const bool parsed = parser.parse(arguments);
    if (parser.isSet(emulated))
        result.world = platform::WorldKind::emulated;
    if (parser.isSet(help)) {
        result.action = CommandLine::Action::showHelp;
        result.text = parser.helpText();
    } else if (parser.isSet(version)) {
        result.action = CommandLine::Action::showVersion;
        result.text
            = QCoreApplication::applicationName() + u' ' + QCoreApplication::applicationVersion() + u'\n';
    } else if (!parsed || !parser.positionalArguments().isEmpty()) {
        result.action = CommandLine::Action::fail;
        const QString error = parsed
            ? QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().constFirst())
            : parser.errorText();
        result.text = error + u'\n' + parser.helpText();
    }
    return result;
}

} // namespace olbrix
