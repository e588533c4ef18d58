/*
 * Tests how the launch arguments become an action, a choice of audio world and a text to print. A
 * table runs parseCommandLine() over complete argument lists, program name included, and a second
 * test looks at the help and failure texts more closely. The fixture sets a fixed application
 * version, since the version text is built from it.
 */
#include "app/shell/CommandLine.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace olbrix {
namespace {

using Action = CommandLine::Action;

class CommandLineTest : public ::testing::Test {
protected:
    CommandLineTest() { QCoreApplication::setApplicationVersion(QStringLiteral("1.2.3")); }
    ~CommandLineTest() override { QCoreApplication::setApplicationVersion(m_version); }

private:
    // Initialised before the constructor's body runs, so it holds the version from before the
    // fixture changed it. The destructor puts that one back for later tests.
    QString m_version = QCoreApplication::applicationVersion();
};

TEST_F(CommandLineTest, ReadsWhatALaunchAsksFor)
{
    using platform::WorldKind;
    struct Case {
        QStringList arguments;
        Action action;
        QString inText; // empty: no text
        WorldKind world = WorldKind::automatic;
    };
    // Stands for the list of options: a text that contains it has printed the help.
    const QString options = QStringLiteral("--emulated");
    // Rows that leave out the world expect automatic. The version rows look for a space before the
    // number and a line feed after it, so the number must end its line.
    const Case cases[] = {
        { { "olbrix" }, Action::run, {} },
        { { "olbrix", "--emulated" }, Action::run, {}, WorldKind::emulated },
        { { "olbrix", "--pipewire" }, Action::run, {}, WorldKind::pipewire },
        { { "olbrix", "--help" }, Action::showHelp, options },
        { { "olbrix", "-h" }, Action::showHelp, QStringLiteral("--version") },
        { { "olbrix", "--version" }, Action::showVersion, QStringLiteral(" 1.2.3\n") },
        { { "olbrix", "-v" }, Action::showVersion, QStringLiteral(" 1.2.3\n") },
        // Help and version win over whatever else the line holds.
        { { "olbrix", "--no-such-option", "--help" }, Action::showHelp, options },
        { { "olbrix", "stray", "--version" }, Action::showVersion, QStringLiteral("1.2.3") },
        { { "olbrix", "--no-such-option" }, Action::fail,
            QStringLiteral("Unknown option 'no-such-option'.") },
        { { "olbrix", "stray" }, Action::fail, QStringLiteral("Unexpected argument 'stray'.") },
        { { "olbrix", "--emulated", "--pipewire" }, Action::fail,
            QStringLiteral("--emulated and --pipewire exclude each other."), WorldKind::pipewire },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const CommandLine line = parseCommandLine(c.arguments);
        EXPECT_EQ(line.action, c.action);
        // The world matters only to a launch that runs, so the one given in the row with two
        // exclusive options is not compared.
        if (c.action == Action::run) {
            EXPECT_EQ(line.world, c.world);
        }
        // A row without a text demands an empty one, so an ordinary run must have nothing to
        // print.
        if (c.inText.isEmpty())
            EXPECT_TRUE(line.text.isEmpty());
        else
            EXPECT_TRUE(line.text.contains(c.inText)) << line.text.toStdString();
    }
}

TEST_F(CommandLineTest, HelpListsEveryOptionAndAFailureShowsTheUsage)
{
    const QString help = parseCommandLine({ "olbrix", "--help" }).text;
    for (const char* option : { "--help", "--version", "--emulated", "--pipewire" })
        EXPECT_TRUE(help.contains(QLatin1String(option))) << option;
    // The text begins with the reason on a line of its own, and the usage comes after it.
    const QString failure = parseCommandLine({ "olbrix", "--bogus" }).text;
    EXPECT_TRUE(failure.startsWith(QStringLiteral("Unknown option 'bogus'.\n")));
    EXPECT_TRUE(failure.contains(QStringLiteral("--emulated")));
}

} // namespace
} // namespace olbrix
