#include "support/main/RealtimeGuard.h"
#include "support/main/TestFolders.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

// Tests run on the main thread with a Qt application object, so the main queue can be pumped.
int main(int argc, char** argv)
{
    olbrix::test::installRealtimeGuard();
    olbrix::test::isolateUserFolders();
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("OLBRIX-test"));
    QCoreApplication::setApplicationName(QStringLiteral("OLBRIX-test"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
