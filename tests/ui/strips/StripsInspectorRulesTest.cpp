#include "ui/palettes/Tivane.h"
#include "ui/strips/TivaneStripsBannerContent.h"
#include "ui/strips/TivaneStripsInspectorPage.h"
#include "ui/strips/TivaneStripsInspectorRows.h"

#include <QApplication>
#include <QFontMetrics>
#include <gtest/gtest.h>

namespace olbrix {
namespace {

using Trailing = TivaneStripsBannerContent::Trailing;

AudioDeviceInfo inspectedDevice(
    std::uint32_t id, const QString& uid, const QString& name, std::int64_t in, std::int64_t out)
{
    return AudioDeviceInfo { id, uid, name, AudioTransport(AudioTransport::Kind::usb), in, out, 48000.0,
        false };
}

MixChannel inspectedChannel(const SourceKind& kind)
{
    MixChannel c;
    c.kind = kind;
    c.id = MixChannel::idFor(kind);
    c.name = c.id;
    c.destinationIDs = { QStringLiteral("main") };
    return c;
}

QString nameOf(const AudioProcessInfo& process)
{
    return QStringLiteral("Player %1").arg(process.pid);
}

TEST(StripsBannerRules, ContentTable)
{
    const QList<AudioProcessInfo> processes { AudioProcessInfo { 40, 4242, std::nullopt, true, false } };
    QList<AudioDeviceInfo> devices { inspectedDevice(
                                         9, QStringLiteral("in"), QStringLiteral("Line In"), 2, 0),
        inspectedDevice(3, QStringLiteral("usb"), QStringLiteral("USB Interface"), 2, 2) };
    devices[1].isHidden = true; // still found
    const std::vector<MixChannel> inMix { inspectedChannel(AppSource { 40 }),
        inspectedChannel(InputDeviceSource { 9 }) };

    const auto banner = [&](ChannelSelection selection, const std::vector<MixChannel>& channels) {
        return tivaneStripsBanner(selection, processes, devices, channels, nameOf);
    };

    EXPECT_EQ(banner({ SourceKind { SystemMixSource {} } }, inMix), std::nullopt);

    const auto app = banner({ SourceKind { AppSource { 40 } } }, {});
    ASSERT_TRUE(app);
    EXPECT_EQ(app->mark, QStringLiteral("APP"));
    EXPECT_EQ(app->tint, Tivane::accent);
    EXPECT_EQ(app->name, QStringLiteral("Player 4242"));
    EXPECT_EQ(app->sub, QStringLiteral("app \u00B7 pid 4242"));
    EXPECT_EQ(app->trailing, Trailing::addToMix);
    EXPECT_EQ(app->kind, (SourceKind { AppSource { 40 } }));

    const auto appInMix = banner({ SourceKind { AppSource { 40 } } }, inMix);
    EXPECT_EQ(appInMix->trailing, Trailing::showStrip);
    EXPECT_EQ(appInMix->channelID, QStringLiteral("app.40"));

    const auto closed = banner({ SourceKind { AppSource { 41 } } }, inMix);
    EXPECT_EQ(closed->mark, QStringLiteral("APP"));
    EXPECT_EQ(closed->tint, Tivane::bad);
    EXPECT_EQ(closed->name, QStringLiteral("App closed"));
    EXPECT_EQ(closed->sub, QStringLiteral("it stopped reporting to the audio server"));
    EXPECT_EQ(closed->trailing, Trailing::none);

    const auto input = banner({ SourceKind { InputDeviceSource { 9 } } }, inMix);
    EXPECT_EQ(input->mark, QStringLiteral("HW"));
    EXPECT_EQ(input->name, QStringLiteral("Line In"));
    EXPECT_EQ(input->sub, QStringLiteral("USB \u00B7 2 in"));
    EXPECT_EQ(input->trailing, Trailing::showStrip);
    EXPECT_EQ(input->channelID, QStringLiteral("dev.9"));

    const struct {
        ChannelSelection selection;
        QString mark;
    } disconnected[] = { { { SourceKind { InputDeviceSource { 77 } } }, QStringLiteral("HW") },
        { { ChannelSelection::Output { 77 } }, QStringLiteral("OUT") } };
    for (const auto& c : disconnected) {
        const auto gone = banner(c.selection, inMix);
        EXPECT_EQ(gone->mark, c.mark);
        EXPECT_EQ(gone->tint, Tivane::bad);
        EXPECT_EQ(gone->name, QStringLiteral("Device disconnected"));
        EXPECT_EQ(gone->sub, QStringLiteral("unplugged since the rail last drew"));
        EXPECT_EQ(gone->trailing, Trailing::none);
    }

    const auto output = banner({ ChannelSelection::Output { 3 } }, inMix);
    EXPECT_EQ(output->mark, QStringLiteral("OUT"));
    EXPECT_EQ(output->tint, Tivane::bad);
    EXPECT_EQ(output->name, QStringLiteral("USB Interface"));
    EXPECT_EQ(output->sub, QStringLiteral("USB \u00B7 2 in \u00B7 2 out"));
    EXPECT_EQ(output->trailing, Trailing::outputToggles);
    EXPECT_EQ(output->deviceUID, QStringLiteral("usb"));
}

TEST(StripsInspectorRules, PageChoice)
{
    const std::vector<MixChannel> channels { inspectedChannel(SystemMixSource {}) };
    std::vector<MixDestination> destinations(1);
    destinations[0].id = QStringLiteral("main");

    using Kind = TivaneStripsInspectorPage::Kind;
    const struct {
        TivaneStripsID focus;
        Kind kind;
        QString message;
    } cases[] = {
        { TivaneStripsID::source(QStringLiteral("sys")), Kind::source, {} },
        { TivaneStripsID::source(QStringLiteral("app.4")), Kind::gone,
            QStringLiteral("That source left the mix.") },
        { TivaneStripsID::destination(QStringLiteral("main")), Kind::destination, {} },
        { TivaneStripsID::destination(QStringLiteral("send.1")), Kind::gone,
            QStringLiteral("That destination was removed.") },
        // A source id under the destination case names no destination.
        { TivaneStripsID::destination(QStringLiteral("sys")), Kind::gone,
            QStringLiteral("That destination was removed.") },
    };
    for (const auto& c : cases) {
        const auto page = tivaneStripsInspectorPage(c.focus, channels, destinations);
        EXPECT_EQ(page.kind, c.kind) << c.focus.id.toStdString();
        EXPECT_EQ(page.goneMessage, c.message);
    }
    EXPECT_EQ(tivaneStripsSourceMark(SystemMixSource {}), QStringLiteral("SYS"));
    EXPECT_TRUE(tivaneStripsSourceNote(SystemMixSource {})
                    .startsWith(QStringLiteral("The whole system, tapped once.")));
}

TEST(StripsInspectorRules, InsertRowsAndLetters)
{
    const struct {
        int inserts;
        int rows;
        QString lastLetter;
    } cases[] = {
        { 0, 5, QStringLiteral("e") },
        { 4, 5, QStringLiteral("e") },
        { 5, 6, QStringLiteral("f") },
        { 9, 10, QStringLiteral("10") },
    };
    for (const auto& c : cases) {
        std::vector<InsertSlot> inserts;
        for (int i = 0; i < c.inserts; ++i)
            inserts.push_back(InsertSlot { QUuid::createUuid(), {}, QStringLiteral("FX"), {}, false });
        const auto rows = tivaneStripsInspectorInsertRows(inserts);
        ASSERT_EQ(static_cast<int>(rows.size()), c.rows);
        EXPECT_EQ(rows.back().letter, c.lastLetter);
        EXPECT_FALSE(rows.back().slot.has_value());
        if (c.inserts == 9) {
            EXPECT_EQ(rows[7].letter, QStringLiteral("h"));
            EXPECT_EQ(rows[8].letter, QStringLiteral("9"));
        }
        if (c.inserts > 0) {
            EXPECT_FALSE(rows.front().canMoveUp);
            EXPECT_EQ(rows.front().canMoveDown, c.inserts > 1);
            EXPECT_FALSE(rows[static_cast<std::size_t>(c.inserts - 1)].canMoveDown);
        }
    }
    const auto single
        = tivaneStripsInspectorInsertRows({ InsertSlot { QUuid::createUuid(), {}, {}, {}, false } });
    EXPECT_FALSE(single[0].canMoveUp);
    EXPECT_FALSE(single[0].canMoveDown);
}

TEST(StripsInspectorRules, RecallItemsListPresetsThenFilesThatDoNotRead)
{
    using Kind = TivaneStripsRecallItem::Kind;
    const std::vector<ChainPresetStore::Unreadable> broken { { QStringLiteral("a.json"),
                                                                 QStringLiteral("why") },
        { QStringLiteral("\uFFFD.json"), QStringLiteral("its file name is not valid UTF-8") } };
    const struct {
        QStringList names;
        std::vector<ChainPresetStore::Unreadable> unreadable;
        std::vector<TivaneStripsRecallItem> items;
    } cases[] = {
        { {}, {}, {} },
        { { QStringLiteral("B"), QStringLiteral("a") }, {},
            { { Kind::preset, QStringLiteral("B"), QStringLiteral("B") },
                { Kind::preset, QStringLiteral("a"), QStringLiteral("a") } } },
        { {}, broken,
            { { Kind::unreadable, QStringLiteral("\u201Ca.json\u201D \u2014 why"), QStringLiteral("a.json") },
                { Kind::unreadable,
                    QStringLiteral("\u201C\uFFFD.json\u201D \u2014 its file name is not valid UTF-8"),
                    QStringLiteral("\uFFFD.json") } } },
        { { QStringLiteral("B") }, { broken[0] },
            { { Kind::preset, QStringLiteral("B"), QStringLiteral("B") },
                { Kind::separator, QString(), QString() },
                { Kind::unreadable, QStringLiteral("\u201Ca.json\u201D \u2014 why"),
                    QStringLiteral("a.json") } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.names.join(u',').toStdString());
        EXPECT_EQ(tivaneStripsRecallItems(c.names, c.unreadable), c.items);
    }
}

// A long entry is shortened to the width given: a file's name in its middle, so that its reason
// reads whole; the text cut at its end only where the reason alone is too wide.
TEST(StripsInspectorRules, RecallEntriesShortenTheirNamesToTheWidthGiven)
{
    using Kind = TivaneStripsRecallItem::Kind;
    const QFontMetrics metrics(QApplication::font());
    const QString longName = QString(120, QLatin1Char('n')) + QStringLiteral(".json");
    const QString reason = QStringLiteral("the preset file is damaged (unterminated object)");
    const QString longReason = QString(300, QLatin1Char('r'));
    const auto unreadable = [](const QString& name, const QString& why) {
        return TivaneStripsRecallItem { Kind::unreadable,
            QStringLiteral("\u201C%1\u201D \u2014 %2").arg(name, why), name };
    };
    const int width = 80 * metrics.averageCharWidth();
    const struct {
        const char* name;
        TivaneStripsRecallItem item;
        bool whole;
        QString endsWith; // empty: not checked
    } cases[] = {
        { "a short file", unreadable(QStringLiteral("a.json"), reason), true, {} },
        { "a short preset", { Kind::preset, QStringLiteral("Warm"), QStringLiteral("Warm") }, true, {} },
        { "a long file name keeps its reason", unreadable(longName, reason), false,
            QStringLiteral("nnnn.json\u201D \u2014 ") + reason },
        { "a long preset name", { Kind::preset, longName, longName }, false, QStringLiteral("nn.json") },
        { "a reason too long itself", unreadable(QStringLiteral("a.json"), longReason), false,
            QStringLiteral("\u2026") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString shown = tivaneStripsRecallShown(c.item, metrics, width);
        EXPECT_LE(metrics.horizontalAdvance(shown), width) << shown.toStdString();
        EXPECT_EQ(shown == c.item.text, c.whole) << shown.toStdString();
        if (!c.endsWith.isEmpty()) {
            EXPECT_TRUE(shown.endsWith(c.endsWith)) << shown.toStdString();
        }
        if (!c.whole) {
            EXPECT_TRUE(shown.contains(QStringLiteral("\u2026"))) << shown.toStdString();
        }
    }
    // A short name stays whole before a reason too long to show whole.
    EXPECT_TRUE(tivaneStripsRecallShown(unreadable(QStringLiteral("broken.json"), longReason), metrics, width)
                    .startsWith(QStringLiteral("\u201Cbroken.json\u201D \u2014 rrr")));
    // Eighty characters, but never wider than a small screen leaves for the text.
    EXPECT_EQ(tivaneStripsRecallWidth(metrics, 4000), 80 * metrics.averageCharWidth());
    EXPECT_LE(tivaneStripsRecallWidth(metrics, 400), 400 - 64);
    EXPECT_GE(tivaneStripsRecallWidth(metrics, 10), 1);
}

TEST(StripsInspectorRules, DelayValuesAndColours)
{
    const std::vector<InsertSlot> inserts { InsertSlot { QUuid::createUuid(), {}, {}, {}, false },
        InsertSlot { QUuid::createUuid(), {}, {}, {}, true } };
    const struct {
        double ms;
        QString value;
        QColor colour;
    } pdc[] = {
        { 0.0, QStringLiteral("0.0 ms"), Tivane::dim },
        { 15.0, QStringLiteral("15.0 ms"), Tivane::warn },
        { 15.2, QStringLiteral("15.2 ms"), Tivane::bad },
    };
    for (const auto& c : pdc) {
        const auto rows = tivaneStripsDelayReadouts(c.ms, inserts, 1, 2);
        EXPECT_EQ(rows[0], (TivaneStripsReadout { QStringLiteral("Reported PDC"), c.value, c.colour }));
    }
    const auto rows = tivaneStripsDelayReadouts(0.0, inserts, 0, 0);
    EXPECT_EQ(
        rows[1], (TivaneStripsReadout { QStringLiteral("Inserts"), QStringLiteral("2"), Tivane::text }));
    EXPECT_EQ(
        rows[2], (TivaneStripsReadout { QStringLiteral("Active"), QStringLiteral("1"), Tivane::accent }));
    EXPECT_EQ(rows[3],
        (TivaneStripsReadout { QStringLiteral("Sources feeding"), QStringLiteral("0"), Tivane::bad }));
    EXPECT_EQ(rows[4], (TivaneStripsReadout { QStringLiteral("Outputs"), QStringLiteral("0"), Tivane::bad }));
    const auto fed = tivaneStripsDelayReadouts(0.0, inserts, 2, 1);
    EXPECT_EQ(fed[3].colour, Tivane::text);
    EXPECT_EQ(fed[4].colour, Tivane::text);

    EXPECT_EQ(tivaneStripsInsertsTrailing(0.0), std::nullopt);
    EXPECT_EQ(tivaneStripsInsertsTrailing(4.26), QStringLiteral("4.3 ms"));
}

} // namespace
} // namespace olbrix
