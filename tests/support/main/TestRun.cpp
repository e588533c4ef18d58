/*
 * Splits a test program's start into the part before the Qt application exists and the part after
 * it, ending in the exit code.
 */
#include "support/main/TestRun.h"

#include "support/main/Leftovers.h"
#include "support/main/PluginLibraries.h"
#include "support/main/RealtimeGuard.h"
#include "support/main/TestFolders.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace olbrix::test {

void prepareTestProcess()
{
    installRealtimeGuard();
    keepPluginLibrariesMapped();
    isolateUserFolders();
}

int runTests(int& argc, char** argv)
{
    // Set before any test runs, because a default-constructed QSettings derives its file from
    // these names.
    QCoreApplication::setOrganizationName(QStringLiteral("OLBRIX-test"));
    QCoreApplication::setApplicationName(QStringLiteral("OLBRIX-test"));
    ::testing::InitGoogleTest(&argc, argv);
    giveEachTestItsOwnFolders();
    watchForLeftovers();
    const int failed = RUN_ALL_TESTS();
    return failed != 0 || testsWithLeftovers() > 0 ? 1 : 0;
}

} // namespace olbrix::test
