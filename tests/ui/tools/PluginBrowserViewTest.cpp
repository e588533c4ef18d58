#include "ui/tools/PluginBrowserView.h"

#include "KeyTyping.h"
#include "ToolArtifacts.h"
#include "platform/dispatch/MainPump.h"
#include "ui/tools/PluginBrowserRow.h"
#include "ui/tools/PluginBrowserText.h"
#include "ui/widgets/Badge.h"
#include "ui/widgets/WidgetStyle.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>

namespace olbrix {
namespace {

AudioUnitDescriptor effect(int n, const QString& name, const QString& maker, bool v3, bool sandboxSafe)
{
    return { AudioUnitDescriptor::componentID(0x61756678, 0x1000 + n, 0x4d4b0000 + n), name, maker,
        QStringLiteral("Effect"), v3, sandboxSafe, false, QStringLiteral("1.0") };
}

// An installed LV2 plug-in: named by its URI, hosted in process.
AudioUnitDescriptor lv2Effect(const QString& name, const QString& maker)
{
    return { QStringLiteral("urn:test:") + name, name, maker, QStringLiteral("Effect"), false, false, false,
        QStringLiteral("1.0"), EffectFormat::lv2 };
}

// Twelve effects from three makers; three have "verb" in their name.
std::vector<AudioUnitDescriptor> twelve()
{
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
    std::vector<AudioUnitDescriptor> result = twelve();
    std::atomic<int> runs { 0 };
    std::mutex gate;

    PluginCatalogModel::Scan function()
    {
        return [this] {
            ++runs;
            const std::lock_guard<std::mutex> wait(gate);
            return result;
        };
    }
};

bool settle(PluginBrowserView& view)
{
    return dispatch::pumpMainUntil([&] { return !view.model().isLoading() && !view.isFilling(); });
}

TEST(PluginBrowserText, FooterCountsWithoutSingular)
{
    EXPECT_EQ(PluginBrowserText::footer(true, 3, 12), QStringLiteral("Scanning…"));
    EXPECT_EQ(PluginBrowserText::footer(false, 3, 12), QStringLiteral("3 of 12 plugins"));
    EXPECT_EQ(PluginBrowserText::footer(false, 1, 1), QStringLiteral("1 of 1 plugins"));
    EXPECT_EQ(PluginBrowserText::footer(false, 0, 0), QStringLiteral("0 of 0 plugins"));
}

TEST(PluginBrowserView, ScansOnFirstShowThenCountsWhatTheSearchShows)
{
    ScriptedScan scan;
    std::unique_lock<std::mutex> hold(scan.gate);
    PluginBrowserView view(scan.function());
    view.resize(560, 520);
    view.show();
    EXPECT_EQ(view.contentState(), QStringLiteral("scanning"));
    EXPECT_EQ(view.footerCount()->text(), QStringLiteral("Scanning…"));
    ASSERT_EQ(view.manufacturerPicker()->count(), 1);
    EXPECT_EQ(view.manufacturerPicker()->itemText(0), QStringLiteral("All manufacturers"));
    hold.unlock();
    ASSERT_TRUE(settle(view));

    EXPECT_EQ(view.contentState(), QStringLiteral("list"));
    EXPECT_EQ(view.footerCount()->text(), QStringLiteral("12 of 12 plugins"));
    test::typeText(view.searchField(), QStringLiteral("verb"));
    EXPECT_EQ(view.footerCount()->text(), QStringLiteral("3 of 12 plugins"));
    ASSERT_EQ(view.rows().size(), 3);
    EXPECT_EQ(view.rows()[0]->nameLabel()->text(), QStringLiteral("Hall Verb"));
    view.searchField()->clear();
    test::typeText(view.searchField(), QStringLiteral("   "));
    EXPECT_EQ(view.footerCount()->text(), QStringLiteral("12 of 12 plugins"));
    test::typeText(view.searchField(), QStringLiteral("zzz"));
    EXPECT_EQ(view.contentState(), QStringLiteral("empty"));
    EXPECT_EQ(view.emptyTitle()->text(), QStringLiteral("No plugins match."));
    EXPECT_TRUE(view.emptyHint()->isHidden());
    EXPECT_EQ(view.footerCount()->text(), QStringLiteral("0 of 12 plugins"));

    view.hide();
    view.show();
    EXPECT_EQ(scan.runs.load(), 1);
}

// A long catalogue is listed a few rows at a time, so the window answers while it fills; once
// filled the rows are the whole list in order, whatever the search did meanwhile.
TEST(PluginBrowserView, ALongCatalogueIsListedWholeAndInOrderWhateverTheSearchDoesMeanwhile)
{
    ScriptedScan scan;
    scan.result.clear();
    // Many screenfuls, few enough to fill in moments under AddressSanitizer too.
    constexpr int kCount = 400;
    for (int n = 0; n < kCount; ++n)
        scan.result.push_back(effect(100 + n, QStringLiteral("Effect %1").arg(n, 4, 10, QLatin1Char('0')),
            QStringLiteral("Maker"), false, true));
    PluginBrowserView view(scan.function());
    view.resize(560, 520);
    view.show();
    ASSERT_TRUE(settle(view));
    test::typeText(view.searchField(), QStringLiteral("7"));
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return !view.isFilling(); }));
    EXPECT_EQ(view.contentState(), QStringLiteral("list"));
    const auto names = [&view] {
        QStringList list;
        for (const PluginBrowserRow* row : view.rows())
            list << row->nameLabel()->text();
        return list;
    };
    QStringList expected;
    for (const AudioUnitDescriptor& d : view.model().filtered())
        expected << d.name;
    EXPECT_EQ(expected.size(), 76) << "the names with a 7 in them";
    EXPECT_EQ(names(), expected);

    view.searchField()->clear();
    view.model().setQuery(QString());
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return !view.isFilling(); }));
    EXPECT_EQ(view.rows().size(), kCount);
    EXPECT_EQ(names().front(), QStringLiteral("Effect 0000"));
    EXPECT_EQ(names().back(), QStringLiteral("Effect 0399"));
}

TEST(PluginBrowserView, MakerFilterListsEveryMakerOfTheWholeCatalogue)
{
    ScriptedScan scan;
    PluginBrowserView view(scan.function());
    view.show();
    ASSERT_TRUE(settle(view));
    QComboBox* makers = view.manufacturerPicker();
    ASSERT_EQ(makers->count(), 4);
    EXPECT_EQ(makers->itemText(1), QStringLiteral("Kestrel"));
    EXPECT_EQ(makers->itemText(3), QStringLiteral("Tamarind"));

    test::typeText(view.searchField(), QStringLiteral("pass"));
    EXPECT_EQ(makers->count(), 4); // the search never removes a maker
    view.searchField()->clear();
    view.model().setQuery(QString());
    makers->activated(3);
    makers->setCurrentIndex(3);
    EXPECT_EQ(view.model().manufacturer(), std::optional<QString>(QStringLiteral("Tamarind")));
    EXPECT_EQ(view.footerCount()->text(), QStringLiteral("4 of 12 plugins"));
    ASSERT_EQ(view.rows().size(), 4);
    EXPECT_EQ(view.rows()[0]->nameLabel()->text(), QStringLiteral("Band EQ"));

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
    const QList<PluginBrowserRow*> rows = view.rows();
    const auto find = [&](const QString& name) {
        for (PluginBrowserRow* row : rows) {
            if (row->nameLabel()->text() == name)
                return row;
        }
        return static_cast<PluginBrowserRow*>(nullptr);
    };
    PluginBrowserRow* plate = find(QStringLiteral("Plate Verb"));
    ASSERT_NE(plate, nullptr);
    EXPECT_EQ(plate->formatBadge()->text(), QStringLiteral("Built-in"));
    EXPECT_TRUE(plate->inProcessBadge()->isHidden());

    PluginBrowserRow* hall = find(QStringLiteral("Hall Verb"));
    ASSERT_NE(hall, nullptr);
    EXPECT_EQ(hall->formatBadge()->text(), QStringLiteral("LV2"));
    EXPECT_FALSE(hall->inProcessBadge()->isHidden());
    EXPECT_EQ(hall->inProcessBadge()->text(), QStringLiteral("in-proc"));
    EXPECT_EQ(hall->inProcessBadge()->tint(), WidgetStyle::orange);
    EXPECT_EQ(hall->inProcessBadge()->toolTip(),
        QStringLiteral("Not sandbox-safe: hosted in-process; a crash could affect the app"));
    EXPECT_EQ(hall->makerLabel()->text(), QStringLiteral("Kestrel"));
    test::saveArtifact(&view, QStringLiteral("plugin-browser"));
}

// A plug-in known not to load is listed, with why in the maker's place, and shown as it changes.
TEST(PluginBrowserRow, APluginThatCannotLoadSaysWhyInPlaceOfItsMaker)
{
    AudioUnitDescriptor descriptor
        = lv2Effect(QStringLiteral("Multiband EQ"), QStringLiteral("Steve Harris"));
    PluginBrowserRow row(descriptor);
    EXPECT_EQ(row.makerLabel()->text(), QStringLiteral("Steve Harris"));
    EXPECT_TRUE(row.nameLabel()->isEnabled());
    descriptor.unavailableReason
        = QStringLiteral("its binary could not be opened (undefined symbol: fftwf_execute)");
    row.setDescriptor(descriptor);
    EXPECT_EQ(row.makerLabel()->text(),
        QStringLiteral("Unavailable: its binary could not be opened (undefined symbol: fftwf_execute)"));
    EXPECT_FALSE(row.nameLabel()->isEnabled());
}

TEST(PluginBrowserRow, APluginWithASideChainSaysItsSideChainInputIsSilent)
{
    AudioUnitDescriptor descriptor = lv2Effect(QStringLiteral("Sidechain Compressor"), QStringLiteral("LSP"));
    PluginBrowserRow row(descriptor);
    row.show();
    EXPECT_FALSE(row.sideChainLabel()->isVisible());
    descriptor.hasSilentSideChain = true;
    row.setDescriptor(descriptor);
    EXPECT_TRUE(row.sideChainLabel()->isVisible());
    EXPECT_EQ(row.sideChainLabel()->text(), AudioUnitDescriptor::silentSideChainNote());
    EXPECT_EQ(row.makerLabel()->text(), QStringLiteral("LSP"));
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

    std::unique_lock<std::mutex> hold(scan.gate);
    view.rescanButton()->click();
    EXPECT_EQ(view.contentState(), QStringLiteral("scanning"));
    EXPECT_EQ(view.manufacturerPicker()->count(), 1);
    view.rescanButton()->click();
    hold.unlock();
    ASSERT_TRUE(settle(view));
    dispatch::drainMain();
    EXPECT_EQ(scan.runs.load(), 2);
    EXPECT_EQ(view.searchField()->text(), QStringLiteral("verb"));
    EXPECT_EQ(view.model().manufacturer(), std::optional<QString>(QStringLiteral("Kestrel")));
    EXPECT_EQ(view.manufacturerPicker()->currentText(), QStringLiteral("Kestrel"));
    EXPECT_EQ(view.footerCount()->text(), QStringLiteral("2 of 12 plugins"));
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
    EXPECT_FALSE(view.emptyHint()->isHidden());
    EXPECT_EQ(view.footerCount()->text(), QStringLiteral("0 of 0 plugins"));
}

} // namespace
} // namespace olbrix
