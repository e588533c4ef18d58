/*
 * A single test walks one process through a cache's lookups: no registered application, an
 * application without an icon, then one with an icon file. It then rewrites the file and removes
 * the application to see what the cache still returns.
 */
#include "ui/shell/ProcessIconCache.h"

#include "app/AppModel.h"
#include "platform/dispatch/MainPump.h"
#include "platform/midi/MidiEmulation.h"
#include "platform/workspace/Workspace.h"
#include "support/MixWorld.h"

#include <QImage>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace olbrix {
namespace {

TEST(ProcessIconCacheTest, DrawsEachApplicationsIconOnceAt32PointsAndKeepsItAfterItQuits)
{
    test::MixWorld world;
    workspace::Workspace desktop;
    QSettings().remove(QStringLiteral("midi.enabled"));
    AppModel model(desktop);
    ProcessIconCache icons(model);

    QTemporaryDir dir;
    const QString red = dir.filePath(QStringLiteral("red.png"));
    QImage big(128, 64, QImage::Format_ARGB32);
    big.fill(Qt::red);
    ASSERT_TRUE(big.save(red));

    // The 5101 here matches the processIdentifier registered below.
    const AudioProcessInfo player { 7, 5101, QStringLiteral("org.example.app-a"), true, false };
    EXPECT_FALSE(icons.icon(player)) << "no running application";
    workspace::RunningApplication app;
    app.processIdentifier = 5101;
    app.localizedName = QStringLiteral("App A");
    desktop.registerApplication(app);
    EXPECT_FALSE(icons.icon(player)) << "an application without an icon";

    // The two misses above must not stick: the same player has to get its icon once the
    // application offers one.
    app.icon = red;
    desktop.registerApplication(app);
    const std::optional<QImage> drawn = icons.icon(player);
    ASSERT_TRUE(drawn);
    // The 128 by 64 source must come out square. Fitted and centred it would cover rows 8 to 23,
    // so the centre pixel is red even with padding.
    EXPECT_EQ(drawn->size(), QSize(32, 32));
    EXPECT_EQ(drawn->pixelColor(16, 16), QColor(Qt::red));

    // Drawn once: a changed or vanished application leaves the pid's icon as it was.
    QImage blue = big;
    blue.fill(Qt::blue);
    ASSERT_TRUE(blue.save(red));
    desktop.unregisterApplication(5101);
    const std::optional<QImage> again = icons.icon(player);
    ASSERT_TRUE(again);
    // Reading the file again would give blue, and asking the desktop again would give nothing.
    EXPECT_EQ(again->pixelColor(16, 16), QColor(Qt::red));
    midi::emulation::reset();
    dispatch::drainMain();
}

} // namespace
} // namespace olbrix
