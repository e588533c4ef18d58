#include "support/main/TestFolders.h"

#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

// Widget tests run on the offscreen platform unless the caller chose another.
int main(int argc, char** argv)
{
    olbrix::test::isolateUserFolders();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("OLBRIX-test"));
    QCoreApplication::setApplicationName(QStringLiteral("OLBRIX-test"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
