#include "app/plugins/PluginScans.h"
#include "app/shell/CommandLine.h"
#include "app/shell/DisplayCheck.h"
#include "core/AppIdentity.h"
#include "ui/shell/ShellApplication.h"

#include <QApplication>
#include <cstdio>
#include <optional>

namespace {

QStringList argumentsOf(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

void print(const QString& text, std::FILE* stream)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication::setOrganizationName(QString::fromUtf8(olbrix::kApplicationName));
    QCoreApplication::setApplicationName(QString::fromUtf8(olbrix::kApplicationName));
    QCoreApplication::setApplicationVersion(QStringLiteral(OLBRIX_VERSION));

    // Help and version answer before any window system, audio server or running instance is
    // reached; the core application only names the program in the usage line.
    using Action = olbrix::CommandLine::Action;
    const Action first = olbrix::parseCommandLine(argumentsOf(argc, argv)).action;
    if (first == Action::showHelp || first == Action::showVersion) {
        const QCoreApplication core(argc, argv);
        print(olbrix::parseCommandLine(QCoreApplication::arguments()).text, stdout);
        return 0;
    }

    // Qt aborts when its platform finds no display; say what to do instead, as a failed start.
    const auto variable = [](const char* name) { return qEnvironmentVariable(name); };
    if (const std::optional<QString> missing = olbrix::missingDisplay(argumentsOf(argc, argv), variable)) {
        print(*missing + QLatin1Char('\n'), stderr);
        return 1;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QString::fromUtf8(olbrix::kApplicationName));
    // Read again without the options Qt took for itself.
    const olbrix::CommandLine command = olbrix::parseCommandLine(QApplication::arguments());
    if (command.action == Action::fail) {
        print(command.text, stderr);
        return 1;
    }

    olbrix::StartupOptions options;
    options.world = command.world;
    QString failure;
    using Refusal = olbrix::ShellApplication::Refusal;
    Refusal refusal = Refusal::failed;
    const std::unique_ptr<olbrix::ShellApplication> shell
        = olbrix::ShellApplication::start(options, &failure, &refusal);
    if (!shell) {
        const QString name = QString::fromUtf8(olbrix::kApplicationName);
        switch (refusal) {
        case Refusal::anotherInstanceRaised:
            print(QStringLiteral("%1 is already running; raised its window.\n").arg(name), stdout);
            return 0;
        case Refusal::anotherInstanceSilent:
            print(QStringLiteral("%1 is already running but did not answer; its window may not have come "
                                 "forward.\n")
                      .arg(name),
                stderr);
            return 1;
        case Refusal::failed:
            print(QStringLiteral("%1 cannot start: %2.\n").arg(name, failure), stderr);
            return 1;
        }
    }
    // The installed plug-ins are read while the window comes up, so the first list answers at once.
    olbrix::PluginScans::warmUp();
    return QApplication::exec();
}
