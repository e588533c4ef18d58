/*
 * Drives a plug-in browser window through its own widgets and checks what a user would see: footer
 * count, list rows, maker picker, badges and empty texts. The catalogue comes from a ScriptedScan,
 * whose gate a test can hold to stop a scan half way and look at the window meanwhile. The usual
 * path is show(), then settle() until the model stops loading, then typing, picking or clicking,
 * then reading names() and the footer. The scan object has to be declared before the view, because
 * the function it hands over points back at it.
 */
#include "ui/tools/PluginBrowserView.h"

#include "KeyTyping.h"
#include "ToolArtifacts.h"
#include "platform/dispatch/MainPump.h"
#include "ui/tools/PluginBrowserText.h"
#include "ui/widgets/PluginRows.h"
#include "ui/widgets/WidgetStyle.h"

#include <QApplication>
#include <QComboBox>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QToolButton>
#include <QToolTip>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>

namespace olbrix {
namespace {

// The number goes into two parts of the component ID, so effects in one catalogue need different
// numbers to get different IDs: 1 gives 0x1001 and 0x4d4b0001. The format is not given here and
// stays at the descriptor's default.
AudioUnitDescriptor effect(int n, const QString& name, const QString& maker, bool v3, bool sandboxSafe)
{
    return { AudioUnitDescriptor::componentID(0x61756678, 0x1000 + n, 0x4d4b0000 + n), name, maker,
        QStringLiteral("Effect"), v3, sandboxSafe, false, QStringLiteral("1.0") };
}

// An installed LV2 plug-in: named by its URI, hosted in process.
AudioUnitDescriptor lv2Effect(const QString& name, const QString& maker)
{
    // The identifier is built from the name alone, so two LV2 effects with the same name would
    // share one. The second false is sandboxSafe, which makes the row count as hosted in process.
    return { QStringLiteral("urn:test:") + name, name, maker, QStringLiteral("Effect"), false, false, false,
        QStringLiteral("1.0"), EffectFormat::lv2 };
}

// Twelve effects from three makers; three have "verb" in their name.
std::vector<AudioUnitDescriptor> twelve()
{
    // The tests lean on these numbers: each maker has four effects, Kestrel has two of the three
    // verbs, and Hall Verb is the one LV2 entry. The order is not alphabetical, so a sorted list
    // cannot come from the scan itself.
    return {
        effect(1, QStringLiteral("Plate Verb"), QStringLiteral("Kestrel"), true, true),
        lv2Effect(QStringLiteral("Hall Verb"), QStringLiteral("Kestrel")),
        effect(3, QStringLiteral("Spring Verb"), QStringLiteral("Orchard"), false, true),
        effect(4, QStringLiteral("Gain"), QStringLiteral("Orchard"), false, true),
        effect(5, QStringLiteral("Delay"), QStringLiteral("Orchard"), true, true),
        effect(6, QStringLiteral("Compressor"), QStringLiteral("Kestrel"), false, true),
        effect(7, QStringLiteral("Limiter"), QStringLiteral("Kestrel"), false, true),
        effect(8, QStringLiteral("Low Pass"), QStringLiteral("Tamarind"), false, true),
        effect(9, QStringLiteral("High Pass"), QStringLiteral("Tamarind"), false, true),
        effect(10, QStringLiteral("Band EQ"), QStringLiteral("Tamarind"), false, true),
        effect(11, QStringLiteral("Chorus"), QStringLiteral("Tamarind"), false, true),
        effect(12, QStringLiteral("Phaser"), QStringLiteral("Orchard"), false, true),
    };
}

// A scan that counts its runs and waits for the test to let it finish.
struct ScriptedScan {
    // Read by the scan under the gate, so a test that changes it after the first show must hold
    // the gate too.
    std::vector<AudioUnitDescriptor> result = twelve();
    // Atomic because the scan runs off the test's thread while the test reads the count.
    std::atomic<int> runs { 0 };
    std::mutex gate;

    PluginCatalogModel::Scan function()
    {
        // Captures this, so the ScriptedScan must outlive the view and any scan still running.
        return [this] {
            // Counted before the wait, so a scan stuck at the gate already shows in the count.
            ++runs;
            // Blocks for as long as the test holds the gate. The result is copied before this lock
            // is released, so a scan returns the catalogue from before or after a change made
            // under the gate, never a mix.
            const std::lock_guard<std::mutex> wait(gate);
            return result;
        };
    }
};

// Runs main-queue work until the model has stopped loading, and passes on whether that happened. A
// test holding the gate must release it first, or the scan cannot finish. Callers assert the
// result, since later checks would otherwise read a window still loading.
bool settle(PluginBrowserView& view)
{
    return dispatch::pumpMainUntil([&] { return !view.model().isLoading(); });
}

// The names the list shows, in order.
QStringList names(const PluginBrowserView& view)
{
    // Reads the model attached to the list widget, not the view model's filtered(), so a mismatch
    // between the two would show.
    const QAbstractItemModel* rows = view.list()->model();
    QStringList list;
    for (int row = 0; row < rows->rowCount(); ++row)
        list << rows->index(row, 0).data().toString();
    return list;
}

QModelIndex rowNamed(const PluginBrowserView& view, const QString& name)
{
    const QAbstractItemModel* rows = view.list()->model();
    // Searches from row 0 down for the whole name and stops at one hit. With no hit, value(0)
    // yields an invalid index, hence the isValid() assertions in the tests.
    const QModelIndexList found = rows->match(rows->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly);
    return found.value(0);
}

// Orange: red high, blue low, green between (the "in-proc" badge's tint on either shade of list).
bool isOrange(const QColor& colour)
{
    // For example (255, 149, 0) passes. Pure red (255, 0, 0) fails because green is not above blue
    // by 30, yellow (255, 255, 0) because green is too near red, and any grey because blue is not
    // below half of red.
    return colour.red() > 150 && colour.blue() < colour.red() / 2 && colour.green() > colour.blue() + 30
        && colour.green() < colour.red() - 30;
}

// Where the row at `index` shows something orange, in the list's viewport; none: (-1, -1).
QPoint orangeIn(const PluginBrowserView& view, const QModelIndex& index)
{
    // The picture holds just what the viewport shows, so the row asked about has to be scrolled
    // into view.
    const QImage picture = view.list()->viewport()->grab().toImage();
    const QRect row = view.list()->visualRect(index);
    // Row rectangles are in logical pixels but the picture is in device pixels. At a ratio of 2
    // the point (10, 4) is looked up at (20, 8).
    const qreal ratio = picture.devicePixelRatio();
    for (int y = row.top(); y <= row.bottom(); ++y) {
        for (int x = row.left(); x <= row.right(); ++x) {
            // Goes line by line from the top, so the point returned is the leftmost orange one on
            // the highest line that has any.
            if (isOrange(picture.pixelColor(int(x * ratio), int(y * ratio))))
                return { x, y };
        }
    }
    return { -1, -1 };
}

TEST(PluginBrowserText, FooterCountsWithoutSingular)
{
    // While scanning, the counts passed in do not appear.
    EXPECT_EQ(PluginBrowserText::footer(true, 3, 12), QStringLiteral("Scanning…"));
    EXPECT_EQ(PluginBrowserText::footer(false, 3, 12), QStringLiteral("3 of 12 plugins"));
    EXPECT_EQ(PluginBrowserText::footer(false, 1, 1), QStringLiteral("1 of 1 plugins"));
    EXPECT_EQ(PluginBrowserText::footer(false, 0, 0), QStringLiteral("0 of 0 plugins"));
}

TEST(PluginBrowserView, ScansOnFirstShowThenCountsWhatTheSearchShows)
{
    ScriptedScan scan;
    // Taken before the view exists, so the scan that show() starts cannot finish before the
    // unlock() below and the scanning state can be checked without a race.
    std::unique_lock<std::mutex> hold(scan.gate);
    PluginBrowserView view(scan.function());
    view.resize(560, 520);
    view.show();
    EXPECT_EQ(view.contentState(), QStringLiteral("scanning"));
    EXPECT_EQ(view.footerCount()->text(), QStringLiteral("Scanning…"));
    // During the scan the picker holds just the entry for any maker; the makers come with the
    // result.
    ASSERT_EQ(view.manufacturerPicker()->count(), 1);
    EXPECT_EQ(view.manufacturerPicker()->itemText(0), QStringLiteral("All manufacturers"));
    hold.unlock();
    ASSERT_TRUE(settle(view));

    EXPECT_EQ(view.contentState(), QStringLiteral("list"));
    EXPECT_EQ(view.footerCount()->text(), QStringLiteral("12 of 12 plugins"));
    test::typeText(view.searchField(), QStringLiteral("verb"));
    EXPECT_EQ(view.footerCount()->text(), QStringLiteral("3 of 12 plugins"));
    EXPECT_EQ(names(view),
        QStringList(
            { QStringLiteral("Hall Verb"), QStringLiteral("Plate Verb"), QStringLiteral("Spring Verb") }));
    view.searchField()->clear();
    // Spaces alone count as no search, so all twelve stay listed.
    test::typeText(view.searchField(), QStringLiteral("   "));
    EXPECT_EQ(view.footerCount()->text(), QStringLiteral("12 of 12 plugins"));
    test::typeText(view.searchField(), QStringLiteral("zzz"));
    EXPECT_EQ(view.contentState(), QStringLiteral("empty"));
    EXPECT_EQ(view.emptyTitle()->text(), QStringLiteral("No plugins match."));
    // The hint belongs to a catalogue with nothing in it. Here twelve plug-ins exist and the
    // search merely matches none.
    EXPECT_TRUE(view.emptyHint()->isHidden());
    EXPECT_EQ(view.footerCount()->text(), QStringLiteral("0 of 12 plugins"));

    // Hiding is not closing: no second scan is expected here, whereas the reopening test goes
    // through close() and expects one.
    view.hide();
    view.show();
    EXPECT_EQ(scan.runs.load(), 1);
}

// A catalogue as long as a user's with thousands of plug-ins: listed whole and in order, narrowed
// and widened again by the search, and gone through from the keyboard.
TEST(PluginBrowserView, AThousandsLongCatalogueIsListedWholeAndFollowsSearchAndKeys)
{
    ScriptedScan scan;
    scan.result.clear();
    // Names are padded to four digits, so sorting them as text gives numeric order: Effect 0999
    // comes before Effect 1000. The makers are numbered 0 to 6, a single digit, so no maker's name
    // contains the 77 searched for below.
    constexpr int kCount = 3000;
    // Given in reverse: the list is the model's, sorted by name.
    for (int n = kCount - 1; n >= 0; --n)
        scan.result.push_back(effect(100 + n, QStringLiteral("Effect %1").arg(n, 4, 10, QLatin1Char('0')),
            QStringLiteral("Maker %1").arg(n % 7), false, true));
    PluginBrowserView view(scan.function());
    view.resize(560, 520);
    view.show();
    ASSERT_TRUE(settle(view));
    EXPECT_EQ(view.contentState(), QStringLiteral("list"));
    ASSERT_EQ(names(view).size(), kCount);
    EXPECT_EQ(names(view).front(), QStringLiteral("Effect 0000"));
    EXPECT_EQ(names(view).back(), QStringLiteral("Effect 2999"));
    EXPECT_EQ(view.footerCount()->text(), QStringLiteral("3000 of 3000 plugins"));

    test::typeText(view.searchField(), QStringLiteral("77"));
    QStringList expected;
    for (const AudioUnitDescriptor& d : view.model().filtered())
        expected << d.name;
    // Of 0000 to 2999, 30 numbers have 77 as their middle digits and 30 as their last two; 0777,
    // 1777 and 2777 are in both groups, so 30 + 30 - 3 = 57. The fixed number catches the list and
    // the model being wrong together.
    EXPECT_EQ(expected.size(), 57) << "the names with 77 in them";
    EXPECT_EQ(names(view), expected);
    EXPECT_EQ(view.footerCount()->text(), QStringLiteral("57 of 3000 plugins"));
    view.searchField()->clear();
    // QLineEdit's clear() emits textChanged but not textEdited, which is kept for the user's own
    // edits. Setting the query directly as well brings the whole list back whichever signal the
    // view follows.
    view.model().setQuery(QString());
    ASSERT_EQ(names(view).size(), kCount);

    // Tab from the rescan button reaches the list; End goes to the last row and shows it.
    view.activateWindow();
    view.list()->setFocus(Qt::TabFocusReason);
    test::pressKey(view.list(), Qt::Key_End);
    EXPECT_EQ(view.list()->currentIndex().row(), kCount - 1);
    // Checks that the list scrolled along: the row number alone would be right even if the current
    // row were out of sight.
    EXPECT_TRUE(
        view.list()->viewport()->rect().intersects(view.list()->visualRect(view.list()->currentIndex())));
    EXPECT_EQ(view.list()->verticalScrollBar()->value(), view.list()->verticalScrollBar()->maximum());
    test::pressKey(view.list(), Qt::Key_Home);
    EXPECT_EQ(view.list()->currentIndex().row(), 0);
    EXPECT_EQ(view.list()->verticalScrollBar()->value(), 0);
    test::pressKey(view.list(), Qt::Key_PageDown);
    EXPECT_GT(view.list()->currentIndex().row(), 5) << "a page holds several rows";
    // The current row and the selection are separate in Qt's views: the keys above moved the first
    // and must leave the second empty.
    EXPECT_TRUE(view.list()->selectionModel()->selectedIndexes().isEmpty()) << "the browser only shows";
}

TEST(PluginBrowserView, MakerFilterListsEveryMakerOfTheWholeCatalogue)
{
    ScriptedScan scan;
    PluginBrowserView view(scan.function());
    view.show();
    ASSERT_TRUE(settle(view));
    QComboBox* makers = view.manufacturerPicker();
    // The entry for any maker at index 0, then Kestrel, Orchard and Tamarind in alphabetical
    // order.
    ASSERT_EQ(makers->count(), 4);
    EXPECT_EQ(makers->itemText(1), QStringLiteral("Kestrel"));
    EXPECT_EQ(makers->itemText(3), QStringLiteral("Tamarind"));

    test::typeText(view.searchField(), QStringLiteral("pass"));
    EXPECT_EQ(makers->count(), 4); // the search never removes a maker
    view.searchField()->clear();
    view.model().setQuery(QString());
    // Emitted by hand, because setCurrentIndex() does not raise activated, which is for choices
    // made by the user. Emitting it does not move the picker either, so the index is set
    // separately.
    makers->activated(3);
    makers->setCurrentIndex(3);
    EXPECT_EQ(view.model().manufacturer(), std::optional<QString>(QStringLiteral("Tamarind")));
    EXPECT_EQ(view.footerCount()->text(), QStringLiteral("4 of 12 plugins"));
    ASSERT_EQ(names(view).size(), 4);
    EXPECT_EQ(names(view).front(), QStringLiteral("Band EQ"));

    // Index 0 leaves the filter with no value, rather than with that entry's text as a maker.
    makers->activated(0);
    EXPECT_FALSE(view.model().manufacturer());
    EXPECT_EQ(view.footerCount()->text(), QStringLiteral("12 of 12 plugins"));
}

TEST(PluginBrowserView, BadgesShowFormatAndInProcessHosting)
{
    ScriptedScan scan;
    PluginBrowserView view(scan.function());
    view.resize(560, 520);
    view.show();
    ASSERT_TRUE(settle(view));
    const QModelIndex plate = rowNamed(view, QStringLiteral("Plate Verb"));
    ASSERT_TRUE(plate.isValid());
    EXPECT_EQ(plate.data(PluginRows::badgeRole).toString(), QStringLiteral("Built-in"));
    EXPECT_FALSE(plate.data(PluginRows::inProcessRole).toBool());
    // Plate Verb is built sandbox-safe, so nothing in its row may have the warning colour. This
    // also shows that orangeIn() does not take ordinary row colours for a badge.
    EXPECT_EQ(orangeIn(view, plate), QPoint(-1, -1)) << "no in-proc badge";

    const QModelIndex hall = rowNamed(view, QStringLiteral("Hall Verb"));
    ASSERT_TRUE(hall.isValid());
    EXPECT_EQ(hall.data(PluginRows::badgeRole).toString(), QStringLiteral("LV2"));
    EXPECT_TRUE(hall.data(PluginRows::inProcessRole).toBool());
    EXPECT_EQ(hall.data(PluginRows::captionRole).toString(), QStringLiteral("Kestrel"));
    // The badge is drawn orange at the row's right, and its note shows over it, not elsewhere.
    const QPoint badge = orangeIn(view, hall);
    // Has to hold before the point is used below, since (-1, -1) would put the help event outside
    // the row.
    ASSERT_NE(badge, QPoint(-1, -1));
    EXPECT_GT(badge.x(), view.list()->viewport()->width() / 2);
    QWidget* viewport = view.list()->viewport();
    // Asks for help at a point as a resting mouse would, and gives the tip's text or an empty
    // string. Events start out accepted, so an unaccepted one means the widget ignored it on
    // purpose.
    const auto help = [viewport](QPoint at) {
        QHelpEvent event(QEvent::ToolTip, at, viewport->mapToGlobal(at));
        QCoreApplication::sendEvent(viewport, &event);
        // Nothing to say: the event is left to others and the tip goes.
        return event.isAccepted() && QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    // The point found is the first orange pixel, at the badge's edge; two pixels to the right is
    // well on it.
    EXPECT_EQ(help(badge + QPoint(2, 0)),
        QStringLiteral("Not sandbox-safe: hosted in-process; a crash could affect the app"));
    // Asked after the badge, when its tip may still be up, so this also checks that an old tip is
    // not taken for an answer.
    EXPECT_EQ(help(view.list()->visualRect(hall).topLeft() + QPoint(20, 5)), QString());
    test::saveArtifact(&view, QStringLiteral("plugin-browser"));
}

// A plug-in known not to load is listed, with why in the maker's place; one with a side-chain
// says that input is silent, on a row made taller for it.
TEST(PluginRows, SaysWhyAPluginCannotLoadAndThatItsSideChainIsSilent)
{
    AudioUnitDescriptor plain = lv2Effect(QStringLiteral("Multiband EQ"), QStringLiteral("Steve Harris"));
    AudioUnitDescriptor broken = lv2Effect(QStringLiteral("Broken EQ"), QStringLiteral("Steve Harris"));
    // Setting a reason is enough to make the row unavailable; its caption then becomes
    // "Unavailable: " followed by this text.
    broken.unavailableReason
        = QStringLiteral("its binary could not be opened (undefined symbol: fftwf_execute)");
    AudioUnitDescriptor sideChain = lv2Effect(QStringLiteral("Sidechain Compressor"), QStringLiteral("LSP"));
    sideChain.hasSilentSideChain = true;
    ScriptedScan scan;
    scan.result = { plain, broken, sideChain };
    PluginBrowserView view(scan.function());
    view.resize(560, 520);
    view.show();
    ASSERT_TRUE(settle(view));

    struct Case {
        QString name;
        QString caption;
        bool available;
        bool silentSideChain;
    };
    const Case cases[] = {
        { QStringLiteral("Multiband EQ"), QStringLiteral("Steve Harris"), true, false },
        { QStringLiteral("Broken EQ"),
            QStringLiteral("Unavailable: its binary could not be opened (undefined symbol: fftwf_execute)"),
            false, false },
        { QStringLiteral("Sidechain Compressor"), QStringLiteral("LSP"), true, true },
    };
    for (const Case& c : cases) {
        const QModelIndex row = rowNamed(view, c.name);
        ASSERT_TRUE(row.isValid()) << c.name.toStdString();
        EXPECT_EQ(row.data(PluginRows::captionRole).toString(), c.caption);
        EXPECT_EQ(row.data(PluginRows::availableRole).toBool(), c.available);
        EXPECT_EQ(row.data(PluginRows::sideChainRole).toBool(), c.silentSideChain);
        // Screen readers get the note too, and just for the row it applies to.
        EXPECT_EQ(
            row.data(Qt::AccessibleTextRole).toString().contains(AudioUnitDescriptor::silentSideChainNote()),
            c.silentSideChain);
    }
    // The height of a row with a one-line caption and no side-chain note, used as the measure for
    // both comparisons below.
    const int plainHeight = view.list()->visualRect(rowNamed(view, QStringLiteral("Multiband EQ"))).height();
    EXPECT_GT(view.list()->visualRect(rowNamed(view, QStringLiteral("Sidechain Compressor"))).height(),
        plainHeight);
    // Narrowed, the window wraps the reason rather than cutting it off.
    view.resize(520, 520);
    // Lets work queued by the resize run before the row's height is read.
    dispatch::drainMain();
    EXPECT_GT(view.list()->visualRect(rowNamed(view, QStringLiteral("Broken EQ"))).height(), plainHeight);
}

TEST(PluginBrowserView, ADoubleRescanStartsOneScanAndKeepsTheFilters)
{
    ScriptedScan scan;
    PluginBrowserView view(scan.function());
    view.show();
    ASSERT_TRUE(settle(view));
    ASSERT_EQ(scan.runs.load(), 1);
    test::typeText(view.searchField(), QStringLiteral("verb"));
    view.manufacturerPicker()->activated(1);

    // Keeps the rescan running so that the second click lands in the middle of it; after a
    // finished scan, another click would rightly start a new one.
    std::unique_lock<std::mutex> hold(scan.gate);
    view.rescanButton()->click();
    EXPECT_EQ(view.contentState(), QStringLiteral("scanning"));
    EXPECT_EQ(view.manufacturerPicker()->count(), 1);
    view.rescanButton()->click();
    hold.unlock();
    ASSERT_TRUE(settle(view));
    // Gives anything the second click might have queued a chance to run before the scans are
    // counted.
    dispatch::drainMain();
    // One scan for the first show and one for the two clicks together.
    EXPECT_EQ(scan.runs.load(), 2);
    EXPECT_EQ(view.searchField()->text(), QStringLiteral("verb"));
    EXPECT_EQ(view.model().manufacturer(), std::optional<QString>(QStringLiteral("Kestrel")));
    // The picker was cut down to one entry during the scan, so the view has to choose the maker
    // again once the entries are back. The test never sets the picker's index itself.
    EXPECT_EQ(view.manufacturerPicker()->currentText(), QStringLiteral("Kestrel"));
    // Both filters apply at once: of the three verbs, Plate Verb and Hall Verb are Kestrel's.
    EXPECT_EQ(view.footerCount()->text(), QStringLiteral("2 of 12 plugins"));
}

// A rescan lists what is installed now: a plug-in removed since goes, a new one comes, in order.
TEST(PluginBrowserView, ARescanListsWhatIsInstalledNow)
{
    ScriptedScan scan;
    PluginBrowserView view(scan.function());
    view.show();
    ASSERT_TRUE(settle(view));
    ASSERT_TRUE(names(view).contains(QStringLiteral("Phaser")));
    {
        // The scan reads the result on another thread, so it is changed under the gate. The block
        // ends before the click, because a gate still held would keep the rescan from finishing.
        const std::lock_guard<std::mutex> change(scan.gate);
        std::erase_if(
            scan.result, [](const AudioUnitDescriptor& d) { return d.name == QStringLiteral("Phaser"); });
        // One goes and one comes, so the total stays at twelve and only the names can show the
        // change.
        scan.result.push_back(effect(13, QStringLiteral("Flanger"), QStringLiteral("Orchard"), false, true));
    }
    view.rescanButton()->click();
    EXPECT_EQ(view.footerCount()->text(), QStringLiteral("Scanning…"));
    ASSERT_TRUE(settle(view));
    EXPECT_EQ(view.contentState(), QStringLiteral("list"));
    EXPECT_FALSE(names(view).contains(QStringLiteral("Phaser")));
    // Flanger comes last in the scan but belongs right after Delay in the sorted list. If it were
    // missing, indexOf() would give -1 and the check would fail, as the other side is at least 0.
    EXPECT_EQ(
        names(view).indexOf(QStringLiteral("Flanger")), names(view).indexOf(QStringLiteral("Delay")) + 1);
    EXPECT_EQ(view.footerCount()->text(), QStringLiteral("12 of 12 plugins"));
}

// Closed, the window is kept; opened again it lists at once, with no search and any maker, and
// takes in what was installed or removed meanwhile without a scan's spinner.
TEST(PluginBrowserView, ReopenedItListsAtOnceFreshFiltersAndWhatIsInstalledNow)
{
    ScriptedScan scan;
    PluginBrowserView view(scan.function());
    view.resize(560, 520);
    view.show();
    ASSERT_TRUE(settle(view));
    test::typeText(view.searchField(), QStringLiteral("verb"));
    view.manufacturerPicker()->activated(1);
    ASSERT_EQ(view.footerCount()->text(), QStringLiteral("2 of 12 plugins"));
    // The view lives on the stack, so the same window, with its filters and list, is there to be
    // shown again.
    view.close();

    // Held until the reopened window has been checked, so the list seen there can only be the one
    // from before the change.
    std::unique_lock<std::mutex> hold(scan.gate);
    std::erase_if(
        scan.result, [](const AudioUnitDescriptor& d) { return d.name == QStringLiteral("Phaser"); });
    scan.result.push_back(effect(13, QStringLiteral("Flanger"), QStringLiteral("Orchard"), false, true));
    view.show();
    // While the catalogue is asked again, the list it had shows, whole.
    EXPECT_EQ(view.contentState(), QStringLiteral("list"));
    EXPECT_TRUE(view.searchField()->text().isEmpty());
    EXPECT_FALSE(view.model().manufacturer());
    EXPECT_EQ(view.manufacturerPicker()->currentIndex(), 0);
    EXPECT_EQ(view.footerCount()->text(), QStringLiteral("12 of 12 plugins"));
    EXPECT_TRUE(names(view).contains(QStringLiteral("Phaser")));
    hold.unlock();
    // Waits for the new row itself rather than with settle(), because this refresh does not
    // present itself as a scan.
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return names(view).contains(QStringLiteral("Flanger")); }));
    EXPECT_FALSE(names(view).contains(QStringLiteral("Phaser")));
    EXPECT_EQ(view.contentState(), QStringLiteral("list"));
    // The quiet refresh is still a full scan, the second after the one at first show.
    EXPECT_EQ(scan.runs.load(), 2);
}

TEST(PluginBrowserView, AnEmptyCatalogueSaysSoWithTheInstallHint)
{
    ScriptedScan scan;
    scan.result.clear();
    PluginBrowserView view(scan.function());
    view.show();
    ASSERT_TRUE(settle(view));
    EXPECT_EQ(view.contentState(), QStringLiteral("empty"));
    EXPECT_EQ(view.emptyTitle()->text(), QStringLiteral("No effect plug-ins found."));
    // isHidden() tells whether this widget was itself hidden, whatever the state of its parents.
    EXPECT_FALSE(view.emptyHint()->isHidden());
    EXPECT_EQ(view.footerCount()->text(), QStringLiteral("0 of 0 plugins"));
}

} // namespace
} // namespace olbrix
