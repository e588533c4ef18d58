/*
 * Checks the functions behind the process rail and the device lists: how a process without an
 * application is named, how twins are told apart, how rows are sorted, which devices appear for a
 * direction and which default badges they carry. Plain info structs from the two helpers below
 * stand in for real processes and devices, so no audio server is needed.
 */
#include "app/AppModelLists.h"

#include "support/ScopedLocale.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace olbrix {
namespace {

AudioProcessInfo process(
    std::uint32_t id, std::int32_t pid, std::optional<QString> bundleID, bool playing = false)
{
    return { id, pid, std::move(bundleID), playing, false };
}

AudioDeviceInfo device(std::uint32_t id, const QString& name, int inputs, int outputs, bool hidden = false)
{
    return { id, QStringLiteral("uid.") + name, name, AudioTransport::Kind::builtIn, inputs, outputs, 48000,
        hidden };
}

TEST(AppModelListsTest, FallbackNameIsTheLastPieceOfTheBundleIdOrThePid)
{
    // Empty pieces are passed over: "org.example.tunes." still gives tunes, while "..." has no
    // piece left and falls back to the pid, as an empty or absent id does.
    const struct {
        std::optional<QString> bundleID;
        QString name;
    } cases[] = {
        { QStringLiteral("org.example.tunes"), QStringLiteral("tunes") },
        { QStringLiteral("org.example.tunes."), QStringLiteral("tunes") },
        { QStringLiteral("daemon"), QStringLiteral("daemon") },
        { QStringLiteral("..."), QStringLiteral("pid 77") },
        { QString(), QStringLiteral("pid 77") },
        { std::nullopt, QStringLiteral("pid 77") },
    };
    for (const auto& c : cases)
        EXPECT_EQ(fallbackProcessName(process(1, 77, c.bundleID)), c.name)
            << c.bundleID.value_or("none").toStdString();
}

TEST(AppModelListsTest, TwoProgramsOfOneNameAreToldApartByTheirPid)
{
    // Named by the last piece of their bundle id, as a program without a running application is.
    const auto name = [](const AudioProcessInfo& p) { return fallbackProcessName(p); };
    const AudioProcessInfo catA = process(1, 401, QStringLiteral("pw-cat"));
    const AudioProcessInfo catB = process(2, 402, QStringLiteral("org.example.pw-cat"));
    const AudioProcessInfo player = process(3, 403, QStringLiteral("player"));
    const AudioProcessInfo catAOtherStream = process(4, 401, QStringLiteral("pw-cat"));
    // Twins share a name but not a pid. catA and catB both come out as pw-cat from different
    // bundle ids, so each gets its pid; catAOtherStream has pid 401 like catA and causes no
    // suffix. Only the list passed in counts, so a twin that has left it no longer matters.
    const struct {
        const char* what;
        AudioProcessInfo process;
        QList<AudioProcessInfo> all;
        QString expected;
    } cases[] = {
        { "alone", catA, { catA, player }, QStringLiteral("pw-cat") },
        { "not in the list at all", catA, {}, QStringLiteral("pw-cat") },
        { "a twin", catA, { catA, catB, player }, QStringLiteral("pw-cat (pid 401)") },
        { "the other twin", catB, { catA, catB, player }, QStringLiteral("pw-cat (pid 402)") },
        { "a name of its own beside twins", player, { catA, catB, player }, QStringLiteral("player") },
        { "two streams of one program are one program", catA, { catA, catAOtherStream },
            QStringLiteral("pw-cat") },
        { "the twin has gone", catB, { catB, player }, QStringLiteral("pw-cat") },
    };
    for (const auto& c : cases)
        EXPECT_EQ(distinguishedProcessName(c.process, c.all, name), c.expected) << c.what;
}

TEST(AppModelListsTest, LocalizedStandardCompareIgnoresCaseAndComparesDigitRunsByValue)
{
    // The comparison follows the locale, so this object has to live until the last check.
    const test::ScopedLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    // Character by character "Track 10" would come first, since 1 sorts before 2; as numbers, 2 is
    // below 10.
    EXPECT_LT(localizedStandardCompare(QStringLiteral("Track 2"), QStringLiteral("Track 10")), 0);
    EXPECT_EQ(localizedStandardCompare(QStringLiteral("tunes"), QStringLiteral("Tunes")), 0);
    // By code unit the capital B (66) would come before the small a (97).
    EXPECT_LT(localizedStandardCompare(QStringLiteral("apple"), QStringLiteral("Browser")), 0);
}

TEST(AppModelListsTest, RailPutsPlayingProcessesFirstThenOrdersByNameKeepingTies)
{
    const test::ScopedLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    const QHash<std::uint32_t, QString> names {
        { 1, QStringLiteral("Zed") },
        { 2, QStringLiteral("Track 10") },
        { 3, QStringLiteral("alpha") },
        { 4, QStringLiteral("Track 2") },
        { 5, QStringLiteral("Same") },
        { 6, QStringLiteral("same") },
    };
    const QList<AudioProcessInfo> processes {
        process(1, 11, std::nullopt, true),
        process(2, 12, std::nullopt),
        process(3, 13, std::nullopt, true),
        process(4, 14, std::nullopt),
        process(5, 15, std::nullopt),
        process(6, 16, std::nullopt),
    };
    const QList<AudioProcessInfo> sorted
        = sortedRailProcesses(processes, [&](const AudioProcessInfo& p) { return names.value(p.id); });
    QList<std::uint32_t> ids;
    for (const AudioProcessInfo& p : sorted)
        ids.append(p.id);
    // Playing: alpha (3), Zed (1). Idle: Same (5) and same (6) compare equal and keep their given
    // order, then Track 2 (4) comes before Track 10 (2).
    EXPECT_EQ(ids, (QList<std::uint32_t> { 3, 1, 5, 6, 4, 2 }));
}

TEST(AppModelListsTest, DeviceListsKeepVisibleDevicesWithChannelsInThatDirectionByName)
{
    // Interface has channels both ways and belongs in both lists. Hidden has them too but is left
    // out, and Nothing has none in either direction.
    const QList<AudioDeviceInfo> devices {
        device(1, QStringLiteral("Speakers"), 0, 2),
        device(2, QStringLiteral("Interface"), 2, 2),
        device(3, QStringLiteral("Hidden"), 2, 2, true),
        device(4, QStringLiteral("Nothing"), 0, 0),
        device(5, QStringLiteral("Microphone"), 1, 0),
        device(6, QStringLiteral("Amp"), 0, 8),
    };
    const auto ids = [](const QList<AudioDeviceInfo>& list) {
        QList<std::uint32_t> result;
        for (const AudioDeviceInfo& d : list)
            result.append(d.id);
        return result;
    };
    EXPECT_EQ(ids(devicesFor(DeviceDirection::input, devices)), (QList<std::uint32_t> { 2, 5 }));
    // By name: Amp (6), Interface (2), Speakers (1), whatever order the devices came in.
    EXPECT_EQ(ids(devicesFor(DeviceDirection::output, devices)), (QList<std::uint32_t> { 6, 2, 1 }));
}

TEST(AppModelListsTest, BadgesNameEachDefaultTheDeviceIsInFixedOrder)
{
    const AudioDeviceInfo d = device(7, QStringLiteral("Interface"), 2, 2);
    // Defaults are matched by device id: 7 is this device, 1, 2 and 3 are others, and nullopt
    // means no default. A device that is no default gets an empty list.
    const struct {
        std::optional<std::uint32_t> out, in, sys;
        QStringList badges;
    } cases[] = {
        { 7, std::nullopt, 7, { "out", "sys" } },
        { 7, 7, 7, { "out", "in", "sys" } },
        { std::nullopt, 7, std::nullopt, { "in" } },
        { 1, 2, 3, {} },
        { std::nullopt, std::nullopt, std::nullopt, {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ(defaultBadges(d, c.out, c.in, c.sys), c.badges);
}

} // namespace
} // namespace olbrix
