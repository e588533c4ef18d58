#include "ShellFixture.h"
#include "TextFit.h"
#include "app/shell/ViewStyleSettings.h"
#include "ui/shell/WindowRegistry.h"

#include <QLayout>

namespace olbrix::test {
namespace {

using ShellTextFit = ShellFixture;

std::string sizeText(const QSize& size)
{
    return std::to_string(size.width()) + "x" + std::to_string(size.height());
}

// `window` at `size` (its least where the size is smaller) lays out its texts whole.
void expectWhole(QWidget& window, const QSize& size, const std::string& what)
{
    window.resize(size);
    drawn();
    const auto cuts = cutTexts(window);
    EXPECT_TRUE(cuts.empty()) << what << " at " << sizeText(window.size()) << ":\n" << describe(cuts);
}

// The main window in each style, with its toolbar and sidebar, at its default and least size.
TEST_F(ShellTextFit, EveryStyleShowsItsTextsWholeInTheMainWindow)
{
    start();
    window().show();
    for (const ViewStyle style : kAllViewStyles) {
        shell->styles().setCurrentStyle(style);
        const std::string what = "style " + rawValue(style).toStdString();
        expectWhole(window(), QSize(1280, 800), what);
        expectWhole(window(), QSize(0, 0), what);
    }
}

// Each tool window at the size it opens at and at the least its layout lets it take.
TEST_F(ShellTextFit, EveryToolWindowShowsItsTextsWhole)
{
    start();
    for (const char* id : { "probe", "capture", "plugins", "pianoroll" }) {
        shell->openWindow(QString::fromLatin1(id));
        QWidget* tool = shell->windows().window(QString::fromLatin1(id));
        ASSERT_NE(tool, nullptr) << id;
        tool->show();
        drawn();
        expectWhole(*tool, windowDescription(QString::fromLatin1(id))->defaultSize, id);
        expectWhole(*tool, tool->minimumSizeHint(), id);
    }
}

} // namespace
} // namespace olbrix::test
