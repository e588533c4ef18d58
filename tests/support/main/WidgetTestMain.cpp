#include "support/main/TestFolders.h"
#include "support/main/TestFonts.h"
#include "support/main/TestRun.h"

#include <QApplication>
#include <cstdlib>
#include <string_view>

// Widget tests run on the offscreen platform unless the caller chose another, on a screen of a
// common desktop's size rather than the platform's own 800 × 600, where windows open at the sizes
// they ask for, with the fonts the test environment chose.
int main(int argc, char** argv)
{
    olbrix::test::prepareTestProcess();
    olbrix::test::chooseTestFonts(olbrix::test::runFolder());
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (!platform || std::string_view(platform) == "offscreen")
        setenv("QT_QPA_PLATFORM", "offscreen:configfile=" OLBRIX_TEST_SCREENS "/desktop.json", 1);
    QApplication app(argc, argv);
    olbrix::test::applyTestFonts();
    return olbrix::test::runTests(argc, argv);
}
