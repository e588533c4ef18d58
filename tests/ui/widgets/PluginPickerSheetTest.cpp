/*
 * Drives the plug-in picker sheet as a user would, with synthetic key and mouse events, and checks
 * the rows it shows and the picks it reports. Most tests use a fake catalogue: showing the sheet
 * starts a load, and the test calls finish() to deliver the plug-ins, so rows can be read only
 * after that. The last tests put the real catalogue model behind the sheet, with a scan held back
 * until the test releases it, to check publishing to an open sheet and to one already destroyed.
 */
#include "ui/widgets/PluginPickerSheet.h"

#include "app/plugins/PluginScans.h"
#include "app/view/CatalogModelPicker.h"
#include "ui/ViewWorld.h"
#include "ui/widgets/PluginRows.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <chrono>
#include <future>
#include <gtest/gtest.h>

namespace olbrix::test {
namespace {

// A built-in effect, or (`lv2`) an installed LV2 plug-in named by a URI.
AudioUnitDescriptor effect(const QString& name, const QString& maker, bool lv2)
{
    if (lv2)
        return AudioUnitDescriptor { QStringLiteral("urn:test:") + name, name, maker,
            QStringLiteral("Effect"), false, false, false, QStringLiteral("1.0"), EffectFormat::lv2 };
    // No format is given here, so the descriptor keeps its default one, which the sheet is
    // expected to badge as Built-in.
    return AudioUnitDescriptor { QStringLiteral("aufx:") + name, name, maker, QStringLiteral("Effect"), false,
        true, false, QStringLiteral("1.0") };
}

// What a user's typing does: one key event per character.
void type(QWidget* field, const QString& text)
{
    for (const QChar c : text) {
        // The key code can stay 0 because a line edit inserts the event's text, not its code.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
    }
}

// Sends a left press and release directly to the widget, at a point in its own coordinates. For a
// list the target must be the viewport, since visualRect() answers in viewport coordinates. Both
// events use the same point because an item view reports a click only when press and release hit
// the same item.
void click(QWidget* widget, QPoint at)
{
    const QPointF global = widget->mapToGlobal(QPointF(at));
    QMouseEvent press(
        QEvent::MouseButtonPress, QPointF(at), global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    // The last argument but one lists the buttons still held, which is none once the left one is
    // up.
    QMouseEvent release(
        QEvent::MouseButtonRelease, QPointF(at), global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// What row `row` of the sheet's list says in `role`.
QString rowText(const PluginPickerSheet& sheet, int row, int role)
{
    return sheet.list()->model()->index(row, 0).data(role).toString();
}

int rowCount(const PluginPickerSheet& sheet)
{
    return sheet.list()->model()->rowCount();
}

QRect rowRect(const PluginPickerSheet& sheet, int row)
{
    return sheet.list()->visualRect(sheet.list()->model()->index(row, 0));
}

// A sheet over four effects, two from each of two makers, handed over out of name order so that
// sorting is visible. It starts hidden and unloaded, and `picks` records each call of the sheet's
// callback.
class PickerSheet : public ::testing::Test {
protected:
    PickerSheet()
    {
        auto owned = std::make_unique<FakeCatalog>(std::vector<AudioUnitDescriptor> {
            effect(QStringLiteral("Reverb"), QStringLiteral("Pellory"), false),
            effect(QStringLiteral("Delay"), QStringLiteral("Ossel"), true),
            effect(QStringLiteral("Chorus"), QStringLiteral("Pellory"), true),
            effect(QStringLiteral("Limiter"), QStringLiteral("Ossel"), false),
        });
        // The pointer is taken before the move, which leaves `owned` empty. The sheet owns the
        // catalogue from then on, so `catalog` may be used only while the sheet lives.
        catalog = owned.get();
        sheet = std::make_unique<PluginPickerSheet>(
            std::move(owned), [this](const AudioUnitDescriptor& d) { picks.push_back(d); });
    }

    // Names in the order of shown(), which is what the sheet offers after search and maker filter.
    // The rows in the list's model are counted separately by rowCount().
    QStringList names() const
    {
        QStringList result;
        for (const auto& d : sheet->shown())
            result << d.name;
        return result;
    }

    void openAndScan()
    {
        sheet->show();
        catalog->finish();
    }

    FakeCatalog* catalog = nullptr;
    std::unique_ptr<PluginPickerSheet> sheet;
    std::vector<AudioUnitDescriptor> picks;
};

TEST_F(PickerSheet, ShowsScanningUntilTheCatalogueArrives)
{
    EXPECT_EQ(sheet->size(), QSize(460, 420));
    // Building the sheet must not start a load; showing it starts exactly one.
    EXPECT_EQ(catalog->loads, 0);
    sheet->show();
    EXPECT_EQ(catalog->loads, 1);
    EXPECT_TRUE(sheet->scanningLabel()->isVisible());
    EXPECT_EQ(sheet->scanningLabel()->text(), QStringLiteral("Scanning\u2026"));
    // Before the catalogue arrives the menu has a single entry. Afterwards it has three: All,
    // Ossel and Pellory, each maker once although it has two effects.
    EXPECT_EQ(sheet->makerMenu()->count(), 1);
    EXPECT_EQ(sheet->searchField()->placeholderText(), QStringLiteral("Search plugins"));
    catalog->finish();
    EXPECT_FALSE(sheet->scanningLabel()->isVisible());
    EXPECT_TRUE(sheet->list()->isVisible());
    // Sorted by name, though the catalogue gave Reverb first.
    EXPECT_EQ(names(), (QStringList { "Chorus", "Delay", "Limiter", "Reverb" }));
    EXPECT_EQ(sheet->makerMenu()->count(), 3);
    EXPECT_EQ(sheet->makerMenu()->itemText(0), QStringLiteral("All"));
    EXPECT_EQ(sheet->makerMenu()->itemText(1), QStringLiteral("Ossel"));
    // Each row: name, maker, format badge.
    EXPECT_EQ(rowText(*sheet, 3, Qt::DisplayRole), QStringLiteral("Reverb"));
    EXPECT_EQ(rowText(*sheet, 3, PluginRows::captionRole), QStringLiteral("Pellory"));
    EXPECT_EQ(rowText(*sheet, 3, PluginRows::badgeRole), QStringLiteral("Built-in"));
    EXPECT_EQ(rowText(*sheet, 0, PluginRows::badgeRole), QStringLiteral("LV2"));
}

TEST_F(PickerSheet, SearchAndMakerNarrowTheList)
{
    openAndScan();
    type(sheet->searchField(), QStringLiteral("   "));
    EXPECT_EQ(names().size(), 4); // only spaces: everything
    sheet->searchField()->clear();
    // The text may match in the middle of a name: "lay" finds Delay.
    type(sheet->searchField(), QStringLiteral("lay"));
    EXPECT_EQ(names(), (QStringList { "Delay" }));

    sheet->makerMenu()->setCurrentIndex(2);
    // Setting the index from code does not emit activated(), which a combo box sends only for a
    // user's choice, so the test emits it by hand. Index 2 is Pellory, after All and Ossel.
    emit sheet->makerMenu()->activated(2);
    EXPECT_TRUE(names().isEmpty()); // Pellory has no "lay"; no message, just no rows
    EXPECT_EQ(rowCount(*sheet), 0);
    // The menu still lists every maker although no row is left, so the filters do not shrink it.
    EXPECT_EQ(sheet->makerMenu()->count(), 3);
    sheet->searchField()->clear();
    // The maker filter is still on Pellory. Neither effect has "pell" in its name, so the search
    // must also look at the maker, and ignore case.
    type(sheet->searchField(), QStringLiteral("PELL"));
    EXPECT_EQ(names(), (QStringList { "Chorus", "Reverb" }));
}

TEST_F(PickerSheet, APickCallsBackOnceAndCancelNever)
{
    openAndScan();
    // Row 1 is Delay in name order: Chorus, Delay, Limiter, Reverb.
    click(sheet->list()->viewport(), rowRect(*sheet, 1).center());
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_EQ(picks[0].name, QStringLiteral("Delay"));
    EXPECT_TRUE(sheet->isVisible()); // closing is the presenter's work

    sheet->cancelButton()->click();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(sheet->result(), QDialog::Rejected);
    // Still the one pick from the click above; cancelling added none.
    EXPECT_EQ(picks.size(), 1u);
}

// A full key stroke by code and without text, for keys such as arrows, Return and Escape that
// type() cannot send. It goes to `target` whether or not that has the focus.
void key(QWidget* target, int code)
{
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

TEST_F(PickerSheet, TheKeyboardSearchesMovesIntoTheListAndPicks)
{
    openAndScan();
    sheet->activateWindow();
    // The window system activates a window in its own time, and focusWidget() is null until a
    // window of the program is active. The test stops here if that does not happen, because the
    // next steps send keys to the focused widget.
    ASSERT_TRUE(dispatch::pumpMainUntil(
        [&] { return QApplication::activeWindow() == sheet.get(); }, std::chrono::seconds(2)));
    EXPECT_EQ(QApplication::focusWidget(), sheet->searchField()); // typing searches at once
    type(QApplication::focusWidget(), QStringLiteral("ll")); // Pellory's two, and Ossel's none
    EXPECT_EQ(names(), (QStringList { "Chorus", "Reverb" }));
    // Down leaves the search for the list's first row; only the next Down, sent to the list, moves
    // on to row 1.
    key(sheet->searchField(), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), sheet->list());
    EXPECT_EQ(sheet->list()->currentIndex().row(), 0);
    key(sheet->list(), Qt::Key_Down);
    EXPECT_EQ(sheet->list()->currentIndex().row(), 1);
    // Moving through the rows must not pick; Return does.
    EXPECT_TRUE(picks.empty());
    key(sheet->list(), Qt::Key_Return);
    ASSERT_EQ(picks.size(), 1u);
    // The row counts within the filtered list: row 1 is Reverb here, whereas it would be Delay in
    // the full one.
    EXPECT_EQ(picks[0].name, sheet->shown()[1].name);
}

// A plug-in whose binary did not open is listed with why, and cannot be picked.
TEST(PickerSheetUnavailable, APluginKnownNotToLoadIsShownWithItsReasonAndNeverPicked)
{
    AudioUnitDescriptor broken { QStringLiteral("urn:test:mbeq"), QStringLiteral("Multiband EQ"),
        QStringLiteral("Steve Harris"), QStringLiteral("Effect"), false, false, false, QStringLiteral("1.0"),
        EffectFormat::lv2 };
    // Apart from its texts, this reason is all that sets the descriptor apart from the LV2 effects
    // that effect() builds and the other tests pick.
    broken.unavailableReason
        = QStringLiteral("its binary could not be opened (mbeq.so: undefined symbol: fftwf_execute)");
    auto owned = std::make_unique<FakeCatalog>(std::vector<AudioUnitDescriptor> { broken });
    FakeCatalog* catalog = owned.get();
    std::vector<AudioUnitDescriptor> picks;
    PluginPickerSheet sheet(std::move(owned), [&](const AudioUnitDescriptor& d) { picks.push_back(d); });
    sheet.show();
    catalog->finish();
    ASSERT_EQ(rowCount(sheet), 1);
    EXPECT_EQ(rowText(sheet, 0, PluginRows::captionRole),
        QStringLiteral(
            "Unavailable: its binary could not be opened (mbeq.so: undefined symbol: fftwf_execute)"));
    EXPECT_FALSE(sheet.list()->model()->index(0, 0).flags() & Qt::ItemIsEnabled);
    // The whole reason shows: the row is as tall as its wrapped lines.
    EXPECT_GT(rowRect(sheet, 0).height(), 2 * sheet.list()->fontMetrics().height());
    // Two ways to pick are tried, a click on the row and Return in a search that matches its name.
    // Each picks an available plug-in in the tests of the fixture, and neither may do so here.
    click(sheet.list()->viewport(), rowRect(sheet, 0).center());
    type(sheet.searchField(), QStringLiteral("multi"));
    key(sheet.searchField(), Qt::Key_Return);
    EXPECT_TRUE(picks.empty());
}

// More plug-ins than the sheet holds: the list gets its scroll bar after the rows were first
// measured, and every row still fits the narrower list, its badge whole, with nothing to scroll across.
TEST(PickerSheetMany, RowsFitTheListOnceItsScrollBarShows)
{
    std::vector<AudioUnitDescriptor> many;
    // The number is padded to two digits, from "Effect 00" to "Effect 59", so that sorting by name
    // keeps the numeric order.
    for (int i = 0; i < 60; ++i)
        many.push_back(effect(
            QStringLiteral("Effect %1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Ossel"), true));
    auto owned = std::make_unique<FakeCatalog>(std::move(many));
    FakeCatalog* catalog = owned.get();
    PluginPickerSheet sheet(std::move(owned), [](const AudioUnitDescriptor&) {});
    sheet.show();
    catalog->finish();
    QListView& list = *sheet.list();
    // right() is the last pixel inside a rectangle, left + width - 1. A row that starts at 0 and
    // fills a viewport 400 wide ends at 399, so strictly less is the right test.
    const auto fits = [&] {
        return list.horizontalScrollBar()->maximum() == 0
            && rowRect(sheet, 0).right() < list.viewport()->width();
    };
    // The rows are measured again during later turns of the event loop, so the test runs it until
    // they fit or five seconds have passed. The checks below then repeat both conditions one by
    // one, to show which of them failed.
    const QDeadlineTimer patience(5'000);
    while (!fits() && !patience.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    // Without a visible scroll bar the list was never narrowed, and the widths below would prove
    // nothing.
    ASSERT_TRUE(list.verticalScrollBar()->isVisible());
    EXPECT_EQ(list.horizontalScrollBar()->maximum(), 0);
    EXPECT_LT(rowRect(sheet, 0).right(), list.viewport()->width());
}

TEST_F(PickerSheet, ReturnInTheSearchPicksTheOnlyRowLeft)
{
    openAndScan();
    type(sheet->searchField(), QStringLiteral("chor"));
    ASSERT_EQ(names(), QStringList { "Chorus" });
    // Return goes to the search field itself: with one match left, there is no need to move into
    // the list first.
    key(sheet->searchField(), Qt::Key_Return);
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_EQ(picks[0].name, QStringLiteral("Chorus"));
}

TEST_F(PickerSheet, ADoubleClickPicksOnce)
{
    openAndScan();
    QListView* list = sheet->list();
    const QPoint at = rowRect(*sheet, 2).center();
    // What the window system delivers: a click, then the second press as a double-click.
    click(list->viewport(), at);
    const QPointF global = list->viewport()->mapToGlobal(QPointF(at));
    QMouseEvent twice(
        QEvent::MouseButtonDblClick, QPointF(at), global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &twice);
    QMouseEvent release(
        QEvent::MouseButtonRelease, QPointF(at), global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &release);
    // A single click already picks, so the double-click that follows on the same row must not add
    // a second pick.
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_EQ(picks[0].name, QStringLiteral("Limiter"));
}

TEST_F(PickerSheet, EscapeCancels)
{
    openAndScan();
    // Escape is sent to the search field, where the focus is while typing, and must still close
    // the whole sheet with the same result as Cancel.
    key(sheet->searchField(), Qt::Key_Escape);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(sheet->result(), QDialog::Rejected);
    EXPECT_TRUE(picks.empty());
}

} // namespace
} // namespace olbrix::test

namespace olbrix::test {
namespace {

// A scan that waits for the test: what the real catalogue model does when scanning is slow.
struct HeldScan {
    std::promise<void> release;
    // Built from `release`, so it has to be declared after it: members are initialised in the
    // order of their declaration.
    std::shared_future<void> released = release.get_future().share();
    PluginCatalogModel::Scan scan()
    {
        // The scan blocks whichever thread runs it until `release` is set. It holds its own copy
        // of the shared future and no reference to this object. If a test ends early, the
        // promise's destructor ends the wait too.
        return [released = released] {
            released.wait();
            return std::vector<AudioUnitDescriptor> { effect(
                QStringLiteral("Gate"), QStringLiteral("Ossel"), false) };
        };
    }
};

TEST(PickerSheetScan, ShowsScanningUntilTheModelPublishes)
{
    HeldScan held;
    PluginPickerSheet sheet(
        std::make_unique<CatalogModelPicker>(held.scan()), [](const AudioUnitDescriptor&) {});
    sheet.show();
    // The scan cannot finish before the release below, so these checks do not race with it.
    EXPECT_TRUE(sheet.isScanning());
    EXPECT_TRUE(sheet.scanningLabel()->isVisible());
    held.release.set_value();
    // The result reaches the sheet through the main queue, which moves on only while this thread
    // pumps it.
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return !sheet.isScanning(); }));
    EXPECT_TRUE(sheet.list()->isVisible());
    ASSERT_EQ(sheet.shown().size(), 1u);
    EXPECT_EQ(sheet.shown()[0].name, QStringLiteral("Gate"));
}

TEST(PickerSheetScan, AScanThatEndsAfterTheSheetClosedIsDropped)
{
    HeldScan held;
    auto sheet = std::make_unique<PluginPickerSheet>(
        std::make_unique<CatalogModelPicker>(held.scan()), [](const AudioUnitDescriptor&) {});
    sheet->show();
    ASSERT_TRUE(sheet->isScanning());
    sheet->cancelButton()->click();
    // The order matters: the sheet is destroyed while its scan is still blocked, and only then is
    // the scan released, so its result must arrive too late.
    sheet.reset();
    held.release.set_value();
    // The scan runs on the scan thread and posts its result before its task ends: once the thread
    // is done, the result is on the main queue. It finds nobody; nothing may run on the gone sheet.
    ASSERT_TRUE(PluginScans::waitForDone(std::chrono::seconds(60)));
    // Runs the late result now, inside this test. There is no value to compare afterwards; the
    // test passes by getting through this call.
    dispatch::drainMain();
    SUCCEED();
}

} // namespace
} // namespace olbrix::test
