#include "ShellFixture.h"
#include "app/shell/ViewStyle.h"
#include "app/shell/ViewStyleSettings.h"
#include "audio/AudioUnitCatalog.h"
#include "platform/au/BuiltInEffects.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QSet>
#include <cstdio>

namespace olbrix {
namespace {

// The main window in each style over a small mix (two applications, an input, a send, an insert,
// playing), scaled and saved as a small PNG: what the README shows. Written to the folder named by
// OLBRIX_SCREENSHOTS (scripts/screenshots.sh: docs/screenshots), else to the build's artifacts.
class StyleScreenshots : public test::ShellFixture {
protected:
    static constexpr int kWidth = 960;

    void SetUp() override { start(); }

    void buildMix()
    {
        MasterChainController& mix = shell->model().chain();
        mix.addChannel(SystemMixSource {}, QStringLiteral("System Mix"));
        mix.addChannel(AppSource { world.appA }, QStringLiteral("Player"));
        mix.addChannel(AppSource { world.appB }, QStringLiteral("Browser"));
        mix.addChannel(InputDeviceSource { world.lineIn }, QStringLiteral("Line In"));
        mix.addSend();
        mix.setGain(QStringLiteral("app.") + QString::number(world.appB), 0.5f);
        for (const AudioUnitDescriptor& effect : AudioUnitCatalog::installedEffects())
            if (effect.id.contains(
                    QStringLiteral(":%1:").arg(au::kSubtypeLimiter, 8, 16, QLatin1Char('0')))) {
                mix.addPlugin(effect, QStringLiteral("main"));
                break;
            }
        mix.engage();
        settle(0.5);
    }

    void settle(double seconds)
    {
        for (int i = 0; i < 10; ++i) {
            world.advance(seconds / 10);
            QApplication::processEvents();
        }
    }

    static QString folder()
    {
        const QByteArray chosen = qgetenv("OLBRIX_SCREENSHOTS");
        const QString path = chosen.isEmpty()
            ? QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../artifacts"))
            : QString::fromLocal8Bit(chosen);
        QDir().mkpath(path);
        return path;
    }
};

// How many colours a picture uses: a blank or half-drawn window has a handful.
int colours(const QImage& image)
{
    QSet<QRgb> seen;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            seen.insert(image.pixel(x, y));
    return int(seen.size());
}

TEST_F(StyleScreenshots, EachStyleRendersToASmallPicture)
{
    buildMix();
    for (const ViewStyle style : kAllViewStyles) {
        shell->styles().setCurrentStyle(style);
        settle(0.2);
        ASSERT_EQ(window().shownStyle(), style) << rawValue(style).toStdString();
        const QImage full = window().grab().toImage();
        const QImage small = full.scaledToWidth(kWidth, Qt::SmoothTransformation)
                                 .convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
        EXPECT_GT(colours(small), 16) << rawValue(style).toStdString();
        const QString path = QDir(folder()).filePath(rawValue(style) + QStringLiteral(".png"));
        ASSERT_TRUE(small.save(path, "PNG", 0)) << path.toStdString();
        std::printf("%s\n", qPrintable(path));
    }
}

} // namespace
} // namespace olbrix
