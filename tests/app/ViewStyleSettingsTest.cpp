/*
 * Checks how the view style and the pair of styles are read from and written to QSettings, and how
 * a one-time migration resets the style. Tests write raw keys through their own QSettings objects
 * and read them through ViewStyleSettings, or the other way round, so both the stored text and the
 * parsed value are pinned. The store outlives a test, so the fixture removes the keys before and
 * after.
 */
#include "app/shell/ViewStyleSettings.h"

#include "app/shell/SettingsMigration.h"
#include "app/shell/ViewStyleCommands.h"

#include <QSettings>
#include <gtest/gtest.h>
#include <vector>

namespace olbrix {
namespace {

using enum ViewStyle;

// A key that a test here writes has to be in this list, or its value stays stored for the tests
// that follow.
const char* const kKeys[]
    = { "ui.style", "ui.pair.a", "ui.pair.b", "product.canvas.migrated.v1", "product.canvas.migrated.v2" };

class ViewStyleSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }

    static void clear()
    {
        QSettings settings;
        for (const char* key : kKeys)
            settings.remove(key);
    }

    // Writes each pair's value, or removes the key when the value is null.
    static void store(const std::vector<std::pair<const char*, QVariant>>& values)
    {
        QSettings settings;
        for (const auto& [key, value] : values) {
            if (value.isNull())
                settings.remove(key);
            else
                settings.setValue(key, value);
        }
    }
};

TEST_F(ViewStyleSettingsTest, ReadsStoredValuesOrEachKeysDefault)
{
    struct Case {
        QVariant style, a, b;
        ViewStyle wantStyle;
        StylePair wantPair;
    };
    // Missing or unreadable values fall back key by key: a pair of "strips" and nothing reads as
    // strips/console. When both slots come out equal, the right one gives way: console/console
    // becomes console/canvas, and a lone "canvas" on the right meets the default canvas on the
    // left and turns into console.
    const std::vector<Case> cases = {
        { {}, {}, {}, canvas, { canvas, console } },
        { "strips", "routing", "strips", strips, { routing, strips } },
        { "console", "console", "console", console, { console, canvas } },
        { "Strips", "bogus", "", canvas, { canvas, console } },
        { "routing", "strips", {}, routing, { strips, console } },
        { {}, {}, "canvas", canvas, { canvas, console } },
    };
    // One object serves the whole table while the keys change underneath it, so a getter that kept
    // its first answer would fail at the second row.
    ViewStyleSettings settings;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style.toString().toStdString() + " " + c.a.toString().toStdString() + " "
            + c.b.toString().toStdString());
        store({ { "ui.style", c.style }, { "ui.pair.a", c.a }, { "ui.pair.b", c.b } });
        EXPECT_EQ(settings.currentStyle(), c.wantStyle);
        EXPECT_EQ(settings.pair(), c.wantPair);
        EXPECT_EQ(QSettings().value("ui.style"), c.style); // an unreadable text stays stored
    }
}

TEST_F(ViewStyleSettingsTest, WritesAlwaysStoreAndNotifyOnlyOnChange)
{
    ViewStyleSettings settings;
    std::vector<ViewStyle> styles;
    std::vector<StylePair> pairs;
    QObject::connect(
        &settings, &ViewStyleSettings::currentStyleChanged, [&](ViewStyle s) { styles.push_back(s); });
    QObject::connect(
        &settings, &ViewStyleSettings::pairChanged, [&](const StylePair& p) { pairs.push_back(p); });

    settings.setCurrentStyle(canvas); // the default: stored, nobody told
    EXPECT_EQ(QSettings().value("ui.style").toString(), QStringLiteral("canvas"));
    settings.setCurrentStyle(routing);
    settings.setCurrentStyle(routing);
    EXPECT_EQ(styles, std::vector<ViewStyle> { routing });

    settings.setPair(StylePair(canvas, console));
    EXPECT_EQ(QSettings().value("ui.pair.b").toString(), QStringLiteral("console"));
    // The call before this stored the default pair without a signal. Putting console in slot a now
    // swaps the two, so pairs holds one entry, console/canvas.
    settings.setPair(StylePair(canvas, console).setting(console, StylePair::Slot::a));
    EXPECT_EQ(pairs, std::vector<StylePair> { StylePair(console, canvas) });
    EXPECT_EQ(QSettings().value("ui.pair.a").toString(), QStringLiteral("console"));
    EXPECT_EQ(QSettings().value("ui.pair.b").toString(), QStringLiteral("canvas"));

    ViewStyleSettings other; // another holder reads the same values at once
    EXPECT_EQ(other.currentStyle(), routing);
    EXPECT_EQ(other.pair(), StylePair(console, canvas));
}

TEST_F(ViewStyleSettingsTest, CommandsThroughTheStoredSettings)
{
    ViewStyleSettings settings;
    settings.setPair(StylePair(routing, strips));
    settings.setCurrentStyle(strips);
    int told = 0;
    QObject::connect(&settings, &ViewStyleSettings::currentStyleChanged, [&] { ++told; });

    // The list is built anew on each run because the flip target at index 2 depends on the style
    // current at that moment: strips gives routing, then routing gives strips.
    const auto run = [&](int index) {
        settings.setCurrentStyle(viewStyleCommands(settings.currentStyle(), settings.pair())[index].target);
    };
    run(1); // Ctrl+2 while the right style is current changes nothing
    EXPECT_EQ(settings.currentStyle(), strips);
    EXPECT_EQ(told, 0);
    run(2); // flip
    EXPECT_EQ(settings.currentStyle(), routing);
    run(2);
    EXPECT_EQ(settings.currentStyle(), strips);
    run(0);
    EXPECT_EQ(settings.currentStyle(), routing);
    EXPECT_EQ(told, 3);
}

TEST_F(ViewStyleSettingsTest, MigrationRunsOnceAndLeavesThePairAlone)
{
    struct Case {
        const char* name;
        QVariant style, v2;
        QString wantStyle;
    };
    // Only a v2 flag that reads as true stops the migration. A missing flag, false and the text
    // "false" let it set canvas; with the flag true even the unreadable "bogus" stays.
    const std::vector<Case> cases = {
        { "fresh account", {}, {}, "canvas" },
        { "other style, never migrated", "strips", {}, "canvas" },
        { "other style, flag false", "routing", false, "canvas" },
        { "other style, flag text false", "routing", "false", "canvas" },
        { "already migrated", "strips", true, "strips" },
        { "already migrated, style unreadable", "bogus", true, "bogus" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // store does not touch the v1 key, which an earlier row's migration has written; without
        // clearing, the rows already migrated would still find it at the check below.
        clear();
        store({ { "ui.style", c.style }, { "product.canvas.migrated.v2", c.v2 }, { "ui.pair.a", "strips" },
            { "ui.pair.b", "routing" } });
        const bool migrates = !c.v2.toBool();

        QSettings settings;
        migrateProductUI(settings);

        EXPECT_EQ(settings.value("ui.style").toString(), c.wantStyle);
        EXPECT_TRUE(settings.value("product.canvas.migrated.v2").toBool());
        EXPECT_EQ(settings.contains("product.canvas.migrated.v1"), migrates);
        EXPECT_EQ(settings.value("ui.pair.a").toString(), QStringLiteral("strips"));
        EXPECT_EQ(settings.value("ui.pair.b").toString(), QStringLiteral("routing"));
    }

    // A later launch after the user picked another style keeps it.
    QSettings settings;
    // The v2 flag is still true from the loop's last row, and that is what makes this call leave
    // console in place.
    settings.setValue("ui.style", QStringLiteral("console"));
    migrateProductUI(settings);
    EXPECT_EQ(settings.value("ui.style").toString(), QStringLiteral("console"));
}

} // namespace
} // namespace olbrix
