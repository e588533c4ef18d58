#include "app/shell/ViewStyle.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <memory>

namespace olbrix {
namespace {

// qt6ct's dark and light schemes, as a desktop that switches at sunset and sunrise uses them.
const QString kDark = QStringLiteral("darker");
const QString kLight = QStringLiteral("airy");
const char* const kTools[] = { "capture", "probe", "pianoroll", "plugins" };

// OLBRIX on a qt6ct desktop (tests/helpers/SchemeSwitchChild.cpp), saving what each window draws
// into a folder of its own.
class Run {
public:
    Run(const QString& by, const QStringList& schemes)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(OLBRIX_SCHEME_SWITCH_CHILD), QStringList { m_out.path(), by } + schemes);
    }
    ~Run()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    // Until it is done; whether it ended well.
    bool finish()
    {
        // Each switch by file waits for qt6ct, which reads its file a few seconds after it changes.
        return m_process.waitForFinished(300'000) && m_process.exitStatus() == QProcess::NormalExit
            && m_process.exitCode() == 0;
    }

    QImage shot(const QString& name) const { return QImage(m_out.filePath(name + QStringLiteral(".png"))); }

private:
    QTemporaryDir m_out;
    QProcess m_process;
};

// The share of pixels whose colour differs at all; 1 when the sizes differ.
double differing(const QImage& after, const QImage& fresh)
{
    if (after.size() != fresh.size() || after.isNull())
        return 1.0;
    const QImage a = after.convertToFormat(QImage::Format_RGB32);
    const QImage b = fresh.convertToFormat(QImage::Format_RGB32);
    qint64 count = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* lineA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* lineB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            count += lineA[x] != lineB[x] ? 1 : 0;
    }
    return double(count) / (double(a.width()) * a.height());
}

QStringList windowNames()
{
    QStringList names;
    for (const ViewStyle style : kAllViewStyles)
        names.append(rawValue(style));
    for (const char* tool : kTools)
        names.append(QLatin1String(tool));
    return names;
}

// The desktop turns from dark to light and back while each style shows, with every tool window
// open, switched as desktops switch: qt6ct's file replaced, and Qt's own theme change. After each
// switch every window draws, pixel for pixel, what it draws when OLBRIX starts in that scheme.
TEST(SchemeSwitchTest, EveryWindowAfterADesktopSwitchIsAsWhenStartedInThatScheme)
{
    Run freshDark(QStringLiteral("file"), { kDark });
    Run freshLight(QStringLiteral("file"), { kLight });
    Run byFile(QStringLiteral("file"), { kDark, kLight, kDark });
    Run byEvents(QStringLiteral("events"), { kLight, kDark, kLight });
    ASSERT_TRUE(freshDark.finish());
    ASSERT_TRUE(freshLight.finish());
    ASSERT_TRUE(byFile.finish());
    ASSERT_TRUE(byEvents.finish());

    const std::map<QString, const Run*> fresh { { kDark, &freshDark }, { kLight, &freshLight } };
    struct Switched {
        const char* by;
        const Run* run;
        QStringList schemes;
    };
    const Switched switched[] = { { "qt6ct's file replaced", &byFile, { kDark, kLight, kDark } },
        { "Qt's theme change", &byEvents, { kLight, kDark, kLight } } };
    for (const Switched& path : switched) {
        for (const ViewStyle style : kAllViewStyles) {
            for (int n = 1; n < path.schemes.size(); ++n) {
                const QString& scheme = path.schemes.at(n);
                for (const QString& window : windowNames()) {
                    // The tool windows are open through every switch; the main window shows `style`.
                    if (window != rawValue(style) && !QStringList(std::begin(kTools), std::end(kTools)).contains(window))
                        continue;
                    const QString name = QStringLiteral("%1-%2-%3-%4").arg(rawValue(style)).arg(n).arg(scheme, window);
                    const double share = differing(
                        path.run->shot(name), fresh.at(scheme)->shot(scheme + QLatin1Char('-') + window));
                    const std::string what = std::string(path.by) + ", " + window.toStdString() + " to "
                        + scheme.toStdString() + " (switch " + std::to_string(n) + " while "
                        + rawValue(style).toStdString() + " showed)";
                    std::cout << "[ scheme ] " << what << ": " << share * 100.0 << " % of pixels differ\n";
                    EXPECT_EQ(share, 0.0) << what;
                }
            }
        }
    }
}

} // namespace
} // namespace olbrix
