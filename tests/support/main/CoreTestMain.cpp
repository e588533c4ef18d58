#include "support/main/Leftovers.h"
#include "support/main/PluginLibraries.h"
#include "support/main/RealtimeGuard.h"
#include "support/main/TestFolders.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

// Tests run on the main thread with a Qt application object, so the main queue can be pumped.
int main(int argc, char** argv)
{
    olbrix::test::installRealtimeGuard();
    olbrix::test::keepPluginLibrariesMapped();
    olbrix::test::isolateUserFolders();
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("OLBRIX-test"));
    QCoreApplication::setApplicationName(QStringLiteral("OLBRIX-test"));
    ::testing::InitGoogleTest(&argc, argv);
    olbrix::test::giveEachTestItsOwnFolders();
    olbrix::test::watchForLeftovers();
    const int failed = RUN_ALL_TESTS();
    return failed != 0 || olbrix::test::testsWithLeftovers() > 0 ? 1 : 0;
}
