#include "support/PrivateXServer.h"
#include "support/main/Leftovers.h"
#include "support/main/PluginLibraries.h"
#include "support/main/RealtimeGuard.h"
#include "support/main/TestFolders.h"
#include "support/main/TestFonts.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

// Tests of what only an X11 desktop shows (plug-ins' own editors): a private X server started here,
// before the application, and Qt's xcb platform on it.
int main(int argc, char** argv)
{
    olbrix::test::installRealtimeGuard();
    olbrix::test::keepPluginLibrariesMapped();
    olbrix::test::isolateUserFolders();
    olbrix::test::chooseTestFonts(olbrix::test::runFolder());
    olbrix::test::PrivateXServer server;
    if (!server.start()) {
        std::fprintf(stderr, "no X server: %s\n", server.error().toUtf8().constData());
        return 1;
    }
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    int result = 0;
    {
        QApplication app(argc, argv);
        olbrix::test::applyTestFonts();
        QCoreApplication::setOrganizationName(QStringLiteral("OLBRIX-test"));
        QCoreApplication::setApplicationName(QStringLiteral("OLBRIX-test"));
        ::testing::InitGoogleTest(&argc, argv);
        olbrix::test::giveEachTestItsOwnFolders();
        olbrix::test::watchForLeftovers();
        const int failed = RUN_ALL_TESTS();
        result = failed != 0 || olbrix::test::testsWithLeftovers() > 0 ? 1 : 0;
    }
    return result;
}
