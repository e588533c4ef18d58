#include "../InkMarks.h"
#include "../TextFit.h"
#include "ShellFixture.h"
#include "app/chain/MixStatusText.h"
#include "app/chain/SilentOutputs.h"
#include "app/shell/ViewStyleSettings.h"
#include "platform/dispatch/MainPump.h"
#include "support/ChildTestEnvironment.h"
#include "ui/Settle.h"
#include "ui/canvas/TivaneCanvasView.h"
#include "ui/canvas/board/TivaneCanvasBoard.h"
#include "ui/canvas/board/TivaneCanvasBoardGeometry.h"
#include "ui/shell/EngageToolbarButton.h"
#include "ui/shell/PairMenu.h"
#include "ui/shell/WindowDescription.h"
#include "ui/shell/WindowFit.h"
#include "ui/shell/WindowRegistry.h"
#include "ui/strips/TivaneStripsAddTile.h"
#include "ui/strips/TivaneStripsView.h"
#include "ui/widgets/Contrast.h"
#include "ui/widgets/PluginPickerSheet.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>
#include <iostream>

namespace olbrix {
namespace {

// The desktop's own appearance, which the console and the routing diagram follow: the light one
// the offscreen platform gives, and a dark one as dark desktops set it.
QPalette lightDesktop()
{
    return QApplication::style()->standardPalette();
}

QPalette darkDesktop()
{
    QPalette p;
    const QColor window(0x2b, 0x2b, 0x2e), base(0x1f, 0x1f, 0x22), text(0xf2, 0xf2, 0xf2);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(0x36, 0x36, 0x3a));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Highlight, QColor(0x35, 0x84, 0xe4));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(0xa0, 0xa0, 0xa4));
    p.setColor(QPalette::Light, QColor(0x4a, 0x4a, 0x4e));
    p.setColor(QPalette::Midlight, QColor(0x40, 0x40, 0x44));
    p.setColor(QPalette::Mid, QColor(0x3a, 0x3a, 0x3e));
    p.setColor(QPalette::Dark, QColor(0x1a, 0x1a, 0x1c));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Link, QColor(0x62, 0xa0, 0xea));
    p.setColor(QPalette::BrightText, Qt::white);
    for (const auto role : { QPalette::Text, QPalette::WindowText, QPalette::ButtonText })
        p.setColor(QPalette::Disabled, role, QColor(0x8a, 0x8a, 0x8e));
    return p;
}

std::string describe(const test::InkMark& mark)
{
    return QStringLiteral("%1:1 (needs %2:1) at %3,%4 %5×%6, ink %7 on %8")
        .arg(mark.ratio, 0, 'f', 2)
        .arg(mark.required(), 0, 'f', 1)
        .arg(mark.box.x())
        .arg(mark.box.y())
        .arg(mark.box.width())
        .arg(mark.box.height())
        .arg(mark.ink.name(), mark.background.name())
        .toStdString();
}

// Each style's main window as a user sees it, over a mix with sources, a send and an output,
// engaged: every text and symbol on it must read.
// The widget as drawn on a screen of two device pixels per point, where a glyph's strokes show
// their own colour (see inkMarks).
QImage shot(QWidget& widget)
{
    QImage image(widget.size() * 2, QImage::Format_RGB32);
    image.setDevicePixelRatio(2);
    image.fill(widget.palette().color(QPalette::Window));
    widget.render(&image);
    return image;
}

class StyleContrastTest : public test::ShellFixture {
protected:
    static constexpr double kDecoration = 1.5;

    void SetUp() override
    {
        start();
        MasterChainController& chain = shell->model().chain();
        chain.addChannel(SystemMixSource {}, QStringLiteral("System Mix"));
        chain.addChannel(AppSource { world.appA }, QStringLiteral("App A"));
        chain.addSend();
        chain.setOutputs({ QString::fromStdString(test::MixWorld::usbUID) }, QStringLiteral("send.1"));
        chain.toggleRoute(QStringLiteral("app.") + QString::number(world.appA), QStringLiteral("send.1"));
        chain.engage();
        ASSERT_TRUE(chain.isEngaged());
    }
    void TearDown() override { QApplication::setPalette(lightDesktop()); }

    void show(ViewStyle style)
    {
        ViewStyleSettings& styles = shell->styles();
        if (!styles.pair().contains(style))
            styles.setPair(
                StylePair(style, styles.pair().a() == style ? styles.pair().b() : styles.pair().a()));
        styles.setCurrentStyle(style);
        settle();
    }
    static void settle() { test::settleEvents(3); }
    // The marks of the window as it is drawn now, but those of disabled controls, which need not
    // read (they do nothing), and the decoration under 1.5:1: every style draws its dividers, card
    // edges, grid and tool wires in line colours that lie at 1.1:1 to 1.45:1 on purpose, and
    // nothing meant to be read comes near that (a symbol drawn in the wrong colour is caught by
    // the checks of the controls themselves).
    std::vector<test::InkMark> marks(QWidget& shown)
    {
        std::vector<test::InkMark> all = test::inkMarks(shot(shown));
        std::erase_if(all, [](const test::InkMark& mark) { return mark.ratio < kDecoration; });
        const auto leaveOut = [&all](const QRect& area) {
            std::erase_if(all, [&](const test::InkMark& mark) { return area.contains(mark.box); });
        };
        for (const QWidget* widget : shown.findChildren<QWidget*>()) {
            if (widget->isEnabled() || !widget->isVisible())
                continue;
            leaveOut(QRect(widget->mapTo(&shown, QPoint()), widget->size()));
        }
        // The empty box of an unchecked check box is the desktop style's own frame, not a symbol.
        for (QCheckBox* box : shown.findChildren<QCheckBox*>()) {
            if (box->isChecked() || !box->isVisible())
                continue;
            QStyleOptionButton option;
            option.initFrom(box);
            const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
            leaveOut(QRect(box->mapTo(&shown, indicator.topLeft()), indicator.size()).adjusted(-2, -2, 2, 2));
        }
        // A scroll bar is the desktop style's own control, whose arrow at an end of its range is
        // drawn faint on purpose (it does nothing there).
        for (const QScrollBar* bar : shown.findChildren<QScrollBar*>()) {
            if (bar->isVisible())
                leaveOut(QRect(bar->mapTo(&shown, QPoint()), bar->size()));
        }
        // What a scrolled view cuts at its edge is no whole mark: a control half in view shows
        // its frame and the tops of its letters as one group.
        for (const QAbstractScrollArea* area : shown.findChildren<QAbstractScrollArea*>()) {
            if (!area->isVisible())
                continue;
            const QRect view(area->viewport()->mapTo(&shown, QPoint()), area->viewport()->size());
            std::erase_if(all, [&](const test::InkMark& mark) {
                return view.intersects(mark.box) && !view.adjusted(1, 1, -1, -1).contains(mark.box);
            });
        }
        return all;
    }
    // The worst mark of the main window as it is drawn now; says it on standard output for the
    // record.
    std::optional<test::InkMark> measure(const std::string& what) { return measure(window(), what); }
    std::optional<test::InkMark> measure(QWidget& shown, const std::string& what)
    {
        auto found = marks(shown);
        const auto worst = test::worstMark(found);
        std::cout << "[ contrast ] " << what << ": " << (worst ? describe(*worst) : "no marks") << '\n';
        if (qEnvironmentVariableIsSet("OLBRIX_CONTRAST_SHOTS")) {
            shot(shown).save(qEnvironmentVariable("OLBRIX_CONTRAST_SHOTS") + QLatin1Char('/')
                + QString::fromStdString(what).replace(QLatin1Char(' '), QLatin1Char('-'))
                + QStringLiteral(".png"));
            std::sort(found.begin(), found.end(),
                [](const test::InkMark& a, const test::InkMark& b) { return a.margin() < b.margin(); });
            QSet<QString> pairs;
            for (const auto& mark : found) {
                const QString pair = mark.ink.name() + mark.background.name();
                if (mark.margin() < 1.0 && !pairs.contains(pair)) {
                    pairs.insert(pair);
                    std::cout << "    " << describe(mark) << '\n';
                }
            }
        }
        return worst;
    }
};

// Each tool window reads on a light and a dark desktop, and again after the desktop switches while
// it is open.
TEST_F(StyleContrastTest, EveryToolWindowReadsOnEitherDesktopAndAfterASwitch)
{
    const char* const tools[] = { "capture", "probe", "pianoroll", "plugins" };
    for (const bool startsDark : { false, true }) {
        for (const char* id : tools) {
            QApplication::setPalette(startsDark ? darkDesktop() : lightDesktop());
            shell->openWindow(QLatin1String(id));
            settle();
            QWidget* tool = shell->windows().window(QLatin1String(id));
            ASSERT_TRUE(tool && tool->isVisible()) << id;
            const std::string name = tool->windowTitle().toStdString();
            for (const bool switched : { false, true }) {
                if (switched) {
                    QApplication::setPalette(startsDark ? lightDesktop() : darkDesktop());
                    settle();
                }
                const bool dark = startsDark != switched;
                const std::string what = name + (dark ? " on a dark desktop" : " on a light desktop")
                    + (switched ? " after a switch" : "");
                SCOPED_TRACE(what);
                const auto worst = measure(*tool, what);
                ASSERT_TRUE(worst);
                EXPECT_GE(worst->margin(), 1.0) << describe(*worst);
            }
            tool->close();
            settle();
        }
    }
}

TEST_F(StyleContrastTest, EveryStyleReadsOnALightAndADarkDesktop)
{
    for (const bool dark : { false, true }) {
        QApplication::setPalette(dark ? darkDesktop() : lightDesktop());
        for (const ViewStyle style : kAllViewStyles) {
            const std::string what = rawValue(style).toStdString() + (dark ? " on a dark desktop" : "");
            SCOPED_TRACE(what);
            show(style);
            const auto worst = measure(what);
            ASSERT_TRUE(worst);
            EXPECT_GE(worst->margin(), 1.0) << describe(*worst);
        }
    }
}

// Every style at one desktop font and screen scale, run only inside the programs the next test
// starts: on an empty mix and on one with sources, a send and an output, on a light and a dark
// desktop, each style built afresh in that appearance, the main window as it first opens on the
// screen, and each tool window. Each fits the screen, frame and all; its texts are whole (what a window too
// small for its content scrolls to counts); the canvas shows every tile of its graph; every mark reads.
class ScreenReadingChild : public StyleContrastTest {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("OLBRIX_TEST_READING_SCREEN"))
            GTEST_SKIP() << "run by StyleReading.EveryStyleReadsWholeAtEachFontAndScale";
        start();
        window().show();
    }
    void buildMix()
    {
        MasterChainController& chain = shell->model().chain();
        chain.addChannel(SystemMixSource {}, QStringLiteral("System Mix"));
        chain.addChannel(AppSource { world.appA }, QStringLiteral("App A"));
        chain.addSend();
        chain.setOutputs({ QString::fromStdString(test::MixWorld::usbUID) }, QStringLiteral("send.1"));
        chain.toggleRoute(QStringLiteral("app.") + QString::number(world.appA), QStringLiteral("send.1"));
        chain.engage();
        ASSERT_TRUE(chain.isEngaged());
        // The mix world's clock stands still, so after two seconds its outputs are said to play
        // nothing: every mix state is read with that, the longest status line, not only on a slow run.
        const QString quiet
            = MixStatusText::playsNothing(QStringLiteral("Send 1"), SilentOutputs::kQuietSeconds);
        ASSERT_TRUE(dispatch::pumpMainUntil([&] { return chain.statusLine() == quiet; }));
    }
    void expectWhole(const std::string& what)
    {
        MainWindowView& main = window();
        const QRect available = main.screen()->availableGeometry();
        EXPECT_LE(main.width() + kWindowDecorationAllowance.width(), available.width()) << what;
        EXPECT_LE(main.height() + kWindowDecorationAllowance.height(), available.height()) << what;
        test::drawn();
        const auto cuts = test::cutTexts(main);
        EXPECT_TRUE(cuts.empty()) << what << ":\n" << test::describe(cuts);
        if (auto* canvas = qobject_cast<TivaneCanvasView*>(main.detail())) {
            const TivaneCanvasBoard& board = *canvas->board();
            EXPECT_TRUE(
                TivaneCanvasBoardGeometry::showsEveryNode(board.graph(), board.view(), QSizeF(board.size())))
                << what << ": a tile of the graph lies past the board's edge";
            EXPECT_GE(board.view().zoom, TivaneCanvasBoardGeometry::kReadableZoom) << what;
        }
    }
    void expectNoScrollAtTheDefaultSize(const std::string& what);
};

// At scale 1 the screen holds the main window's default size, at which the empty canvas fits
// whole: its content does not scroll.
void ScreenReadingChild::expectNoScrollAtTheDefaultSize(const std::string& what)
{
    if (qEnvironmentVariable("QT_SCALE_FACTOR") != QStringLiteral("1"))
        return;
    MainWindowView& main = window();
    ASSERT_EQ(main.size(), windowDescription(QStringLiteral("main"))->defaultSize) << what;
    const auto* room = main.findChild<QScrollArea*>(QStringLiteral("mainRoom"));
    ASSERT_TRUE(room) << what;
    EXPECT_EQ(room->verticalScrollBar()->maximum(), 0) << what << ": the content scrolls down";
    EXPECT_EQ(room->horizontalScrollBar()->maximum(), 0) << what << ": the content scrolls across";
}

TEST_F(ScreenReadingChild, EveryStyleReadsWholeOnThisScreen)
{
    const std::string screen = qEnvironmentVariable("OLBRIX_TEST_READING_SCREEN").toStdString();
    const auto other = [](ViewStyle style) {
        return style == ViewStyle::console ? ViewStyle::routing : ViewStyle::console;
    };
    std::optional<test::InkMark> worst;
    std::string worstWhere;
    for (const bool mixed : { false, true }) {
        if (mixed)
            buildMix();
        for (const bool dark : { false, true }) {
            QApplication::setPalette(dark ? darkDesktop() : lightDesktop());
            for (const ViewStyle style : kAllViewStyles) {
                const std::string what = screen + " " + rawValue(style).toStdString()
                    + (dark ? " dark" : " light") + (mixed ? " mix" : " empty");
                SCOPED_TRACE(what);
                show(other(style));
                show(style);
                expectWhole(what);
                if (style == ViewStyle::canvas && !mixed)
                    expectNoScrollAtTheDefaultSize(what);
                const auto mark = measure(what);
                ASSERT_TRUE(mark);
                EXPECT_GE(mark->margin(), 1.0) << describe(*mark);
                if (!worst || mark->margin() < worst->margin()) {
                    worst = mark;
                    worstWhere = what;
                }
            }
            // The tool windows, in the same appearance, as they open beside the main window.
            if (mixed)
                continue;
            for (const char* id : { "capture", "probe", "pianoroll", "plugins" }) {
                const std::string what = screen + " " + id + (dark ? " dark" : " light");
                SCOPED_TRACE(what);
                shell->openWindow(QLatin1String(id));
                QWidget* tool = shell->windows().window(QLatin1String(id));
                ASSERT_TRUE(tool);
                settle();
                const QRect available = tool->screen()->availableGeometry();
                EXPECT_LE(tool->width() + kWindowDecorationAllowance.width(), available.width());
                EXPECT_LE(tool->height() + kWindowDecorationAllowance.height(), available.height());
                test::drawn();
                const auto cuts = test::cutTexts(*tool);
                EXPECT_TRUE(cuts.empty()) << what << ":\n" << test::describe(cuts);
                const auto mark = measure(*tool, what);
                ASSERT_TRUE(mark);
                EXPECT_GE(mark->margin(), 1.0) << describe(*mark);
                if (mark->margin() < worst->margin()) {
                    worst = mark;
                    worstWhere = what;
                }
                tool->close();
                settle();
            }
        }
    }
    std::cout << "[ worst ] " << screen << ": " << worstWhere << ", " << describe(*worst) << '\n';
}

// The table of desktop fonts and scales on a 1440 × 900 screen (at scale 2, 720 × 450 points):
// each case in a program of its own, since a scale holds for a whole run, three at a time.
TEST(StyleReading, EveryStyleReadsWholeAtEachFontAndScale)
{
    struct Case {
        const char* points;
        const char* scale;
    };
    const Case cases[]
        = { { "9", "1" }, { "9", "1.5" }, { "9", "2" }, { "13", "1" }, { "13", "1.5" }, { "13", "2" } };
    const auto started = [](const Case& c) {
        auto child = std::make_unique<QProcess>();
        QProcessEnvironment environment = test::childTestEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
            QStringLiteral("offscreen:configfile=" OLBRIX_TEST_SCREENS "/laptop-1440x900.json"));
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QLatin1String(c.scale));
        environment.insert(QStringLiteral("OLBRIX_TEST_FONT_POINTS"), QLatin1String(c.points));
        environment.insert(QStringLiteral("OLBRIX_TEST_READING_SCREEN"),
            QStringLiteral("%1pt scale %2").arg(QLatin1String(c.points), QLatin1String(c.scale)));
        environment.insert(QStringLiteral("OLBRIX_LOG_QUIET"), QStringLiteral("1"));
        child->setProcessEnvironment(environment);
        child->setProcessChannelMode(QProcess::MergedChannels);
        child->start(QCoreApplication::applicationFilePath(),
            { QStringLiteral("--gtest_filter=ScreenReadingChild.EveryStyleReadsWholeOnThisScreen") });
        return child;
    };
    constexpr std::size_t kAtOnce = 3;
    for (std::size_t first = 0; first < std::size(cases); first += kAtOnce) {
        std::vector<std::pair<const Case*, std::unique_ptr<QProcess>>> running;
        for (std::size_t i = first; i < std::min(first + kAtOnce, std::size(cases)); ++i)
            running.emplace_back(&cases[i], started(cases[i]));
        for (auto& [c, child] : running) {
            SCOPED_TRACE(std::string(c->points) + " pt at scale " + c->scale);
            ASSERT_TRUE(child->waitForFinished(300000));
            const QString output = QString::fromLocal8Bit(child->readAll());
            for (const QString& line : output.split(QLatin1Char('\n')))
                if (line.startsWith(QStringLiteral("[ worst ]")))
                    std::cout << line.toStdString() << '\n';
            EXPECT_EQ(child->exitCode(), 0) << output.toStdString();
            EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
        }
    }
}

// The pair menu turns a light style into a dark one: the toolbar it sits in turns with it.
TEST_F(StyleContrastTest, ADarkStyleChosenFromThePairMenuReadsAtOnce)
{
    for (const ViewStyle dark : { ViewStyle::canvas, ViewStyle::strips }) {
        SCOPED_TRACE(rawValue(dark).toStdString());
        shell->styles().setPair(StylePair(ViewStyle::console, ViewStyle::routing));
        show(ViewStyle::console);
        PairMenu* pair = window().pairMenu();
        pair->item(StylePair::Slot::a, dark)->trigger();
        settle();
        ASSERT_EQ(shell->styles().currentStyle(), dark);
        const auto worst = measure(rawValue(dark).toStdString() + " from the pair menu");
        ASSERT_TRUE(worst);
        EXPECT_GE(worst->margin(), 1.0) << describe(*worst);
        // The toolbar buttons' own colours (their hover and press) are the window's now, not the
        // light ones; the engage button's text is its own state's colour.
        for (const auto role : { QPalette::Button, QPalette::ButtonText, QPalette::Window })
            EXPECT_EQ(pair->palette().color(role), window().palette().color(role)) << role;
        for (const auto role : { QPalette::Button, QPalette::Window })
            EXPECT_EQ(window().engageButton()->palette().color(role), window().palette().color(role)) << role;
        const QRect button(pair->mapTo(&window(), QPoint()), pair->size());
        const auto symbol = test::worstMark(test::inkMarks(shot(window()), button));
        ASSERT_TRUE(symbol) << "the pair menu's symbol is drawn";
        EXPECT_GE(symbol->margin(), 1.0) << describe(*symbol);
    }
}

// A menu opened in a dark style is dark too, and reads.
TEST_F(StyleContrastTest, MenusWearThePaletteOfTheWindowTheyOpenFrom)
{
    for (const ViewStyle style : { ViewStyle::canvas, ViewStyle::console }) {
        SCOPED_TRACE(rawValue(style).toStdString());
        show(style);
        QMenu* menu = window().pairMenu()->menu();
        menu->popup(window().mapToGlobal(QPoint(200, 100)));
        settle();
        EXPECT_EQ(menu->palette().color(QPalette::Window), window().palette().color(QPalette::Window));
        // The empty check boxes of the unchecked items are the style's frames, as in a window.
        auto found = test::inkMarks(shot(*menu));
        for (QAction* action : menu->actions()) {
            if (!action->isCheckable() || action->isChecked())
                continue;
            const QRect item = menu->actionGeometry(action);
            const QRect box(item.left(), item.top(), item.height() + 4, item.height());
            std::erase_if(found, [&](const test::InkMark& mark) { return box.contains(mark.box); });
        }
        const auto worst = test::worstMark(found);
        ASSERT_TRUE(worst);
        EXPECT_GE(worst->margin(), 1.0) << describe(*worst);
        menu->hide();
    }
}

// A menu's edge shows against the window it opens over, in a light style and a dark one: the
// strips' add menu, dark on a dark board, had none.
TEST_F(StyleContrastTest, MenusShowTheirEdge)
{
    for (const ViewStyle style : { ViewStyle::strips, ViewStyle::canvas, ViewStyle::console }) {
        SCOPED_TRACE(rawValue(style).toStdString());
        show(style);
        QMenu* menu = window().pairMenu()->menu();
        if (style == ViewStyle::strips) {
            auto* add = window().findChild<TivaneStripsAddTile*>();
            ASSERT_TRUE(add && add->menu());
            menu = add->menu();
        }
        menu->popup(window().mapToGlobal(QPoint(200, 100)));
        settle();
        ASSERT_TRUE(menu->isVisible());
        const QImage image = menu->grab().toImage();
        const QColor behind = window().palette().color(QPalette::Window);
        // The middle of each side, against the menu's body two pixels in.
        const QPoint sides[] = { { 0, image.height() / 2 }, { image.width() - 1, image.height() / 2 },
            { image.width() / 2, 0 }, { image.width() / 2, image.height() - 1 } };
        const QPoint centre(image.width() / 2, image.height() / 2);
        for (const QPoint& at : sides) {
            const QColor edge = image.pixelColor(at);
            const QPoint in = at
                + QPoint(at.x() < centre.x()  ? 2
                        : at.x() > centre.x() ? -2
                                              : 0,
                    at.y() < centre.y()       ? 2
                        : at.y() > centre.y() ? -2
                                              : 0);
            const QColor inside = image.pixelColor(in);
            EXPECT_GE(Contrast::ratio(edge, inside), 3.0)
                << edge.name().toStdString() << " at " << at.x() << "," << at.y() << " in "
                << inside.name().toStdString();
            EXPECT_GE(Contrast::ratio(edge, behind), 3.0) << edge.name().toStdString();
        }
        menu->hide();
        settle();
    }
}

// The plug-in picker opened in a dark style is dark too, and reads.
TEST_F(StyleContrastTest, ThePickerWearsThePaletteOfTheWindowItOpensFrom)
{
    const auto opened = [this](ViewStyle style) -> PluginPickerSheet* {
        show(style);
        if (auto* canvas = qobject_cast<TivaneCanvasView*>(window().detail())) {
            canvas->requestPlugin(MasterChainController::mainID);
            settle();
            return canvas->pluginSheet();
        }
        if (auto* strips = qobject_cast<TivaneStripsView*>(window().detail())) {
            strips->requestPlugin(MasterChainController::mainID);
            settle();
            return strips->pluginSheet();
        }
        return nullptr;
    };
    for (const ViewStyle style : { ViewStyle::canvas, ViewStyle::strips }) {
        SCOPED_TRACE(rawValue(style).toStdString());
        PluginPickerSheet* picker = opened(style);
        ASSERT_TRUE(picker && picker->isVisible());
        EXPECT_EQ(picker->palette().color(QPalette::Window), window().palette().color(QPalette::Window));
        const auto worst = test::worstMark(marks(*picker));
        ASSERT_TRUE(worst);
        if (qEnvironmentVariableIsSet("OLBRIX_CONTRAST_SHOTS"))
            shot(*picker).save(qEnvironmentVariable("OLBRIX_CONTRAST_SHOTS") + QStringLiteral("/picker-")
                + rawValue(style) + QStringLiteral(".png"));
        std::cout << "[ contrast ] the picker in " << rawValue(style).toStdString() << ": "
                  << describe(*worst) << '\n';
        EXPECT_GE(worst->margin(), 1.0) << describe(*worst);
        picker->reject();
        settle();
    }
}

} // namespace
} // namespace olbrix
