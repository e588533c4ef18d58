/*
 * Drives the strips view with the keyboard in a live main window and checks the Tab order, the
 * focus ring, Space and Enter, and the arrow keys. The fixture builds a small chain through the
 * controller, then keeps the view pointer that its accessors use to look up strips and the
 * inspector page on each call. Focus is walked in two ways: one collects a whole circuit of stops
 * from the toolbar, the other presses Tab until a given control has the focus. Key handling
 * depends on the main window being active, so a test that opens a sheet or menu has to give
 * activation back before it sends more keys.
 */
#include "../shell/ShellFixture.h"
#include "app/shell/ViewStyleSettings.h"
#include "app/view/ViewModel.h"
#include "audio/AudioUnitCatalog.h"
#include "support/MixIds.h"
#include "ui/Settle.h"
#include "ui/TabRound.h"
#include "ui/palettes/Tivane.h"
#include "ui/shell/StylePicker.h"
#include "ui/strips/TivaneStripsAddTile.h"
#include "ui/strips/TivaneStripsDestinationPage.h"
#include "ui/strips/TivaneStripsDestinationStrip.h"
#include "ui/strips/TivaneStripsFader.h"
#include "ui/strips/TivaneStripsFocusBanner.h"
#include "ui/strips/TivaneStripsFooter.h"
#include "ui/strips/TivaneStripsHeader.h"
#include "ui/strips/TivaneStripsInsertRow.h"
#include "ui/strips/TivaneStripsInspector.h"
#include "ui/strips/TivaneStripsSlotRow.h"
#include "ui/strips/TivaneStripsSourceStrip.h"
#include "ui/strips/TivaneStripsTinyButton.h"
#include "ui/strips/TivaneStripsView.h"
#include "ui/widgets/PluginPickerSheet.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <functional>

namespace olbrix::test {
namespace {

// Both the strip lookup and the strip focus check use this id, so it has to match the one given to
// the channel that SetUp adds from SystemMixSource.
const QString kSystemMix = QStringLiteral("sys");

// Labels a widget in failure messages: the class name, and for a button its text in quotes, so a
// QPushButton reading REC gives QPushButton "REC".
QString stopName(const QWidget* w)
{
    QString name = QString::fromLatin1(w->metaObject()->className());
    if (const auto* button = qobject_cast<const QAbstractButton*>(w))
        name += QStringLiteral(" \"") + button->text() + QLatin1Char('"');
    return name;
}

// The strips style in the main window as a keyboard user meets it: a source, the main output
// with an effect loaded, and a send, all added while the style is shown.
class StripsKeys : public ShellFixture {
public: // the tables' cases reach in
    void SetUp() override
    {
        start();
        shell->styles().setCurrentStyle(ViewStyle::strips);
        // Qt gives keyboard focus to widgets of the active window only, so without this wait the
        // focus checks in the tests would have nothing to go on.
        window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
        settleEvents(3);
        MasterChainController& chain = shell->model().chain();
        chain.addChannel(SystemMixSource {}, QStringLiteral("System Mix"));
        const auto effects = AudioUnitCatalog::installedEffects();
        ASSERT_FALSE(effects.empty());
        chain.addPlugin(effects.front(), kMain);
        // Loading the effect finishes later on the main queue, so the pump runs until the chain is
        // idle. The slot count is then checked because the tests rely on insert 0 being loaded and
        // insert 1 being the empty one.
        ASSERT_TRUE(dispatch::pumpMainUntil([&] { return !chain.isBusy(); }));
        ASSERT_EQ(chain.destination(kMain)->chain.slotList().size(), 1u);
        chain.addSend();
        settleEvents(3);
        // The cast gives null if the window is showing another style's view. A fatal failure in
        // SetUp makes GoogleTest skip the test body, so the tests can use the pointer unchecked.
        view = qobject_cast<TivaneStripsView*>(window().detail());
        ASSERT_TRUE(view);
    }

    MasterChainController& chain() { return shell->model().chain(); }
    TivaneStripsSourceStrip* source() const { return view->sourceStrip(kSystemMix); }
    TivaneStripsDestinationStrip* destination(const QString& id) const { return view->destinationStrip(id); }
    TivaneStripsDestinationPage* page() const { return view->inspector()->destinationPage(); }

    // The stops from the first toolbar control round to it again.
    std::vector<QWidget*> round(Qt::Key key)
    {
        // The starting segment lies outside the strips view, which lets the circuit enter and
        // leave the view by ordinary Tab presses.
        return test::tabRound(window().stylePicker()->segment(StylePair::Slot::a), key);
    }

    // Keeps the order of the circuit and drops the toolbar and whatever else lies outside the
    // view. isAncestorOf is false for the view itself, so only its descendants remain.
    std::vector<QWidget*> stripsStops(const std::vector<QWidget*>& stops) const
    {
        std::vector<QWidget*> inView;
        for (QWidget* stop : stops)
            if (view->isAncestorOf(stop))
                inView.push_back(stop);
        return inView;
    }

    // Header, banner, the board, the inspector, the footer.
    int part(const QWidget* stop) const
    {
        // The order of this list is the reading order the Tab test enforces, and the index is the
        // result: 0 for the header up to 4 for the footer. Moving an entry changes what that test
        // accepts.
        const std::vector<const QWidget*> parts { view->header(), view->banner(), view->stripArea(),
            view->inspector(), view->footer() };
        for (std::size_t i = 0; i < parts.size(); ++i)
            if (parts[i]->isAncestorOf(stop))
                return static_cast<int>(i);
        // A stop in none of the parts, or one that is itself a part, ends here. The Tab test
        // starts comparing at 0, so -1 fails there.
        return -1;
    }

    // Gives `target` the focus with Tab, as a user does, from the toolbar.
    bool tabTo(QWidget* target)
    {
        window().stylePicker()->segment(StylePair::Slot::a)->setFocus(Qt::TabFocusReason);
        // The limit of 400 presses ends the search when the target is not in the Tab order; the
        // final comparison then returns false.
        for (int i = 0; i < 400 && QApplication::focusWidget() != target; ++i) {
            if (!QApplication::focusWidget()) {
                ADD_FAILURE() << "the focus left the window: "
                              << (QApplication::activeWindow()
                                         ? stopName(QApplication::activeWindow()).toStdString()
                                         : "none");
                return false;
            }
            // The key goes to whichever widget has the focus now, since each press moves it on.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        return QApplication::focusWidget() == target;
    }

    // Can be called after any key press: with no sheet open it only lets events settle. After
    // rejecting a sheet it activates the main window again, so that the next Tab walk starts from
    // a window that can hold focus.
    void closePicker()
    {
        if (PluginPickerSheet* sheet = view->pluginSheet()) {
            sheet->reject();
            settleEvents(2);
            backToTheWindow();
        }
        settleEvents(2);
    }

    // As the desktop's window manager does when a sheet or a menu closes; the offscreen platform
    // leaves the closed one active.
    void backToTheWindow()
    {
        QApplication::setActiveWindow(&window());
        window().activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window()));
    }

    TivaneStripsView* view = nullptr;
};

// Tab visits every control a mouse can use, part by part, each strip with its own controls right
// after it; Shift+Tab goes the same way back.
TEST_F(StripsKeys, TabReachesEveryControlInReadingOrderAndShiftTabGoesBack)
{
    const std::vector<QWidget*> stops = round(Qt::Key_Tab);
    const std::vector<QWidget*> strips = stripsStops(stops);
    // Searches only the stops inside the view, so a control that exists but is skipped by Tab
    // counts as missing.
    const auto has
        = [&](const QWidget* w) { return std::find(strips.begin(), strips.end(), w) != strips.end(); };

    TivaneStripsDestinationStrip* main = destination(kMain);
    TivaneStripsDestinationStrip* send = destination(kSend);
    ASSERT_TRUE(main && send && source() && page());
    // Built after the strips and the page are known to exist, because the entries call through
    // them. Each widget is checked for null in the loop below before it is searched for.
    const std::vector<std::pair<const char*, QWidget*>> expected {
        { "Mix rack", view->header()->layoutButton(TivaneStripsLayout::rack) },
        { "Org chart", view->header()->layoutButton(TivaneStripsLayout::tiers) },
        { "Engage", view->header()->engageButton() },
        { "the source strip", source() },
        { "its first assignment", source()->assignRow(0) },
        { "its OUT row", source()->outRow() },
        { "its fader", source()->fader() },
        { "REC", source()->recButton() },
        { "M", source()->muteButton() },
        { "add a destination", view->trunk()->addButton() },
        { "the main strip", main },
        { "its loaded insert", main->insertRow(0) },
        { "its empty insert", main->insertRow(1) },
        { "its OUT row", main->outRow() },
        { "+ FX", main->fxButton() },
        { "the send strip", send },
        { "the send's ×", send->removeButton() },
        { "the send's + FX", send->fxButton() },
        { "add strip", view->addTile() },
        { "the inspector's output row", page()->outputRow(world.speakers) },
        { "the inspector's insert", page()->insertRow(0)->nameButton() },
        { "its bypass", page()->insertRow(0)->bypassButton() },
        { "its removal", page()->insertRow(0)->removeButton() },
        { "empty slot", page()->insertRow(1)->emptyButton() },
        { "the chain preset's name", page()->presetField() },
    };
    for (const auto& [what, widget] : expected) {
        ASSERT_TRUE(widget) << what;
        EXPECT_TRUE(has(widget)) << what << " is reached";
    }
    // Nothing that cannot be used: a row that only shows takes no stop.
    EXPECT_FALSE(has(main->inRow()));
    // Qt's scroll areas accept Tab focus by default, so one left that way would add a stop of its
    // own between the controls.
    for (QWidget* stop : strips)
        EXPECT_FALSE(qobject_cast<QScrollArea*>(stop)) << stopName(stop).toStdString();

    // The walk keeps the last part reached, the strip it is in, and the strips it has left. Take
    // the stops source strip, its fader, main strip: at the third the card changes, the stop is
    // the card itself, and the source goes into cardsLeft. A source control turning up after that
    // would be found there and fail.
    int lastPart = 0;
    std::vector<const QWidget*> cardsLeft;
    const TivaneStripsCard* inCard = nullptr;
    for (QWidget* stop : strips) {
        SCOPED_TRACE(stopName(stop).toStdString());
        const int now = part(stop);
        EXPECT_GE(now, lastPart) << "part by part";
        lastPart = now;
        const TivaneStripsCard* card = qobject_cast<TivaneStripsCard*>(stop);
        // Climbs from the stop to the nearest enclosing card. It ends with null for stops outside
        // any strip, such as the header's buttons.
        for (QWidget* w = stop->parentWidget(); !card && w; w = w->parentWidget())
            card = qobject_cast<TivaneStripsCard*>(w);
        // Still in the same strip, or still outside them all, so no boundary was crossed and there
        // is nothing to check.
        if (card == inCard)
            continue;
        if (card) {
            EXPECT_EQ(stop, card) << "a strip comes before its controls";
            EXPECT_TRUE(std::find(cardsLeft.begin(), cardsLeft.end(), card) == cardsLeft.end())
                << "a strip's controls all follow it";
        }
        // Also runs when the walk leaves a strip for something that is not one, so that coming
        // back to the strip later is caught.
        if (inCard)
            cardsLeft.push_back(inCard);
        inCard = card;
    }
    // 3 is the inspector's index in part(). Equality also means that no stop lies in the footer,
    // which would have given 4.
    EXPECT_EQ(lastPart, 3) << "the inspector is reached";
    // The strips left to right, as the rack shows them.
    const auto at = [&](const QWidget* w) { return std::find(strips.begin(), strips.end(), w); };
    // These compare vector iterators, so less-than means earlier in the Tab order.
    EXPECT_LT(at(source()), at(main));
    EXPECT_LT(at(main), at(send));
    EXPECT_LT(at(send), at(view->addTile()));

    std::vector<QWidget*> back = round(Qt::Key_Backtab);
    ASSERT_EQ(back.size(), stops.size());
    // Both circuits begin at the same toolbar control, so only the rest is reversed. If forward is
    // A B C D, backward is A D C B, and turning round all but the first gives A B C D again.
    std::reverse(back.begin() + 1, back.end());
    EXPECT_EQ(back, stops);
}

// Accepts a colour when each channel is less than 40 away from the accent: a difference of 39
// counts, 40 does not. The margin lets pixels blended with the background at a ring's edge still
// match.
bool isAccent(const QColor& c)
{
    return std::abs(c.red() - Tivane::accent.red()) < 40 && std::abs(c.green() - Tivane::accent.green()) < 40
        && std::abs(c.blue() - Tivane::accent.blue()) < 40;
}

int accentPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += isAccent(image.pixelColor(x, y));
    return count;
}

// Accent a few points in from the middle of each side.
bool ringedAllRound(const QImage& image)
{
    const int w = image.width();
    const int h = image.height();
    bool top = false, bottom = false, left = false, right = false;
    // Looks at five pixels inward from each side's midpoint, and one hit per side is enough. In a
    // 100 by 20 image the top is read at x 50, y 0 to 4, and the bottom at y 19 up to 15.
    for (int d = 0; d < 5; ++d) {
        top = top || isAccent(image.pixelColor(w / 2, d));
        bottom = bottom || isAccent(image.pixelColor(w / 2, h - 1 - d));
        left = left || isAccent(image.pixelColor(d, h / 2));
        right = right || isAccent(image.pixelColor(w - 1 - d, h / 2));
    }
    return top && bottom && left && right;
}

// Each custom-drawn stop wears the accent ring all round while it has the focus, and only then.
TEST_F(StripsKeys, EveryStopShowsItsFocus)
{
    const auto grab = [](QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    QWidget* elsewhere = window().stylePicker()->segment(StylePair::Slot::a);
    int checked = 0;
    for (QWidget* stop : stripsStops(round(Qt::Key_Tab))) {
        if (qobject_cast<QLineEdit*>(stop) || qobject_cast<QSlider*>(stop))
            continue; // the desktop style draws these
        SCOPED_TRACE(stopName(stop).toStdString());
        // An inspector insert's bare-text buttons: their row wears the ring.
        auto* row = dynamic_cast<TivaneStripsInsertRow*>(stop->parentWidget());
        // For those two buttons the picture is taken of the row; any other stop, including the
        // row's bypass and removal buttons, has to show the ring on itself.
        QWidget* wearer = row && (stop == row->nameButton() || stop == row->emptyButton()) ? row : stop;
        // Focus moves out of the view first. Otherwise the previous stop could still hold it
        // inside the widget being grabbed, and the picture without focus would already contain a
        // ring.
        elsewhere->setFocus(Qt::TabFocusReason);
        const QImage without = grab(wearer);
        stop->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(stop->hasFocus());
        const QImage with = grab(wearer);
        EXPECT_TRUE(ringedAllRound(with));
        // A control may be drawn in the accent colour anyway and pass the ring check unfocused, so
        // focus must also add accent pixels.
        EXPECT_GT(accentPixels(with), accentPixels(without));
        ++checked;
    }
    // Keeps the test from passing on an empty or badly shortened list of stops: at least 31 must
    // have been examined.
    EXPECT_GT(checked, 30);
}

// One case of the key test. The control is a function, not a pointer, so it is looked up just
// before its key press, after earlier cases have changed the view; done is asked once events have
// settled.
struct Press {
    const char* what;
    std::function<QWidget*(StripsKeys&)> control;
    std::function<bool(StripsKeys&)> done;
    // The picker takes the focus; anything else leaves it on the control.
    bool opensPicker = false;
};

// Space and Enter work a control as its click does.
TEST_F(StripsKeys, SpaceAndEnterWorkTheControl)
{
    for (const Qt::Key key : { Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter }) {
        // The order matters, as each case starts from the state the last one left. Layout, mute
        // and engage are switched and then switched back, so every press is a real change and the
        // next key begins its pass from the same state.
        const std::vector<Press> presses {
            { "Org chart",
                [](StripsKeys& t) { return t.view->header()->layoutButton(TivaneStripsLayout::tiers); },
                [](StripsKeys& t) { return t.view->stripsLayout() == TivaneStripsLayout::tiers; } },
            { "Mix rack",
                [](StripsKeys& t) { return t.view->header()->layoutButton(TivaneStripsLayout::rack); },
                [](StripsKeys& t) { return t.view->stripsLayout() == TivaneStripsLayout::rack; } },
            { "the source strip", [](StripsKeys& t) { return t.source(); },
                [](StripsKeys& t) { return t.view->stripFocus() == TivaneStripsID::source(kSystemMix); } },
            { "the send strip", [](StripsKeys& t) { return t.destination(kSend); },
                [](StripsKeys& t) { return t.view->stripFocus() == TivaneStripsID::destination(kSend); } },
            { "M", [](StripsKeys& t) { return t.source()->muteButton(); },
                [](StripsKeys& t) { return t.source()->muteButton()->isOn(); } },
            { "M again", [](StripsKeys& t) { return t.source()->muteButton(); },
                [](StripsKeys& t) { return !t.source()->muteButton()->isOn(); } },
            { "Engage", [](StripsKeys& t) { return t.view->header()->engageButton(); },
                [](StripsKeys& t) { return t.chain().isEngaged(); } },
            { "Engage again", [](StripsKeys& t) { return t.view->header()->engageButton(); },
                [](StripsKeys& t) { return !t.chain().isEngaged(); } },
            { "+ FX", [](StripsKeys& t) { return t.destination(kMain)->fxButton(); },
                [](StripsKeys& t) {
                    // The sheet and the target are tested before the id is read, so a picker that
                    // did not open gives false instead of a null access.
                    return t.view->pluginSheet() && t.view->pluginTarget()
                        && t.view->pluginTarget()->id == kMain;
                },
                true },
            { "empty slot", [](StripsKeys& t) { return t.page()->insertRow(1)->emptyButton(); },
                [](StripsKeys& t) { return t.view->pluginSheet() != nullptr; }, true },
        };
        for (const Press& press : presses) {
            SCOPED_TRACE(std::string(press.what) + " with " + QKeySequence(key).toString().toStdString());
            QWidget* control = press.control(*this);
            ASSERT_TRUE(control);
            ASSERT_TRUE(tabTo(control)) << "reached by Tab";
            QTest::keyClick(control, key);
            settleEvents(2);
            EXPECT_TRUE(press.done(*this));
            if (!press.opensPicker) {
                EXPECT_EQ(QApplication::focusWidget(), control);
            }
            // Runs after every case, since a sheet left open would keep the next Tab walk from the
            // main window.
            closePicker();
        }
        // "add strip" opens its menu of sources.
        QMenu* menu = view->addTile()->menu();
        QSignalSpy shown(menu, &QMenu::aboutToShow);
        ASSERT_TRUE(tabTo(view->addTile()));
        // Queued before the key press because a menu that runs its own event loop holds up the
        // call that opened it until the menu closes. The timer fires within that loop and lets
        // keyClick return.
        QTimer::singleShot(0, menu, [menu] { menu->close(); });
        QTest::keyClick(view->addTile(), key);
        // The spy is made anew for each key, so one key press must open the menu exactly once.
        EXPECT_EQ(shown.count(), 1) << QKeySequence(key).toString().toStdString();
        EXPECT_FALSE(menu->actions().isEmpty());
        settleEvents(2);
        backToTheWindow();
    }
}

// Arrow keys choose within the layout picker and move the strip's fader.
TEST_F(StripsKeys, ArrowsChooseTheLayoutAndMoveTheFader)
{
    QAbstractButton* rack = view->header()->layoutButton(TivaneStripsLayout::rack);
    QAbstractButton* tiers = view->header()->layoutButton(TivaneStripsLayout::tiers);
    ASSERT_TRUE(tabTo(rack));
    QTest::keyClick(rack, Qt::Key_Right);
    // One arrow press has to do both: move the focus to the other button and switch the layout,
    // with no Space or Enter in between.
    EXPECT_EQ(QApplication::focusWidget(), tiers);
    EXPECT_EQ(view->stripsLayout(), TivaneStripsLayout::tiers);
    EXPECT_TRUE(tiers->isChecked() && !rack->isChecked());
    QTest::keyClick(tiers, Qt::Key_Left);
    EXPECT_EQ(QApplication::focusWidget(), rack);
    EXPECT_EQ(view->stripsLayout(), TivaneStripsLayout::rack);

    TivaneStripsFader* fader = source()->fader();
    ASSERT_TRUE(tabTo(fader));
    // Reads the gain from the controller, not the fader, so the checks cover the whole way from
    // key press to chain. The front channel is the system mix added in SetUp.
    const auto gain = [&] { return chain().channels().front().gain; };
    // The gain is linear, so 1.0 is 0 dB, which makes the decibel values below absolute as well as
    // relative to the start.
    ASSERT_FLOAT_EQ(gain(), 1.0f);
    QTest::keyClick(fader, Qt::Key_Up);
    settleEvents();
    // Converts the linear gain to decibels: one step up should give about 1.122, for which 20
    // times the base-10 logarithm is 1.
    EXPECT_NEAR(20 * std::log10(gain()), 1.0, 0.01) << "a decibel up";
    QTest::keyClick(fader, Qt::Key_Down);
    QTest::keyClick(fader, Qt::Key_Down);
    settleEvents();
    // Two steps down from +1 dB pass through 0 and end at -1 dB, a linear gain of about 0.891.
    EXPECT_NEAR(20 * std::log10(gain()), -1.0, 0.01) << "and two down";
    EXPECT_EQ(QApplication::focusWidget(), fader);
}

} // namespace
} // namespace olbrix::test
