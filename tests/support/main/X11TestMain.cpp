#include "support/PrivateXServer.h"
#include "support/main/TestFolders.h"
#include "support/main/TestFonts.h"
#include "support/main/TestRun.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>

// Tests of what only an X11 desktop shows (plug-ins' own editors): a private X server started here,
// before the application, and Qt's xcb platform on it.
int main(int argc, char** argv)
{
    olbrix::test::prepareTestProcess();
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
        result = olbrix::test::runTests(argc, argv);
    }
    return result;
}
