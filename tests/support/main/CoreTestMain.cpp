#include "support/main/TestRun.h"

#include <QCoreApplication>

// Tests run on the main thread with a Qt application object, so the main queue can be pumped.
int main(int argc, char** argv)
{
    olbrix::test::prepareTestProcess();
    QCoreApplication app(argc, argv);
    return olbrix::test::runTests(argc, argv);
}
