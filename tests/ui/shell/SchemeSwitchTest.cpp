#include "app/shell/ViewStyle.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <memory>
#include <utility>

namespace olbrix {
namespace {

// qt6ct's dark and light schemes, as a desktop that switches at sunset and sunrise uses them.
const QString kDarkScheme = QStringLiteral("darker");
const QString kLightScheme = QStringLiteral("airy");
const char* const kSchemeToolWindows[] = { "capture", "probe", "pianoroll", "plugins" };

// OLBRIX on a qt6ct desktop (tests/helpers/SchemeSwitchChild.cpp), saving what each window draws
// into a folder of its own.
class SchemeRun {
public:
    SchemeRun(const QString& by, const QStringList& arguments)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(
            QStringLiteral(OLBRIX_SCHEME_SWITCH_CHILD), QStringList { m_out.path(), by } + arguments);
    }
    ~SchemeRun()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    SchemeRun(const SchemeRun&) = delete;
    SchemeRun& operator=(const SchemeRun&) = delete;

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
double differingShare(const QImage& after, const QImage& fresh)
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

// The desktop turns from dark to light and back while each style shows, with every tool window
// open, switched as desktops switch: qt6ct's file replaced, and Qt's own theme change. After each
// switch every window draws, pixel for pixel, what it draws when OLBRIX starts in that scheme with
// that style showing: its very first layout. The routing diagram is compared with a start that
// shows it after the mix is built, since it picks its own first card when opened over a mix
// without the selected source.
TEST(SchemeSwitchTest, EveryWindowAfterADesktopSwitchIsAsWhenStartedInThatScheme)
{
    SchemeRun byFile(QStringLiteral("file"), { kDarkScheme, kLightScheme, kDarkScheme });
    SchemeRun byEvents(QStringLiteral("events"), { kLightScheme, kDarkScheme, kLightScheme });
    std::map<std::pair<QString, ViewStyle>, std::unique_ptr<SchemeRun>> fresh;
    for (const QString& scheme : { kDarkScheme, kLightScheme }) {
        for (const ViewStyle style : kAllViewStyles)
            fresh[{ scheme, style }] = style == ViewStyle::routing
                ? std::make_unique<SchemeRun>(QStringLiteral("file"), QStringList { scheme })
                : std::make_unique<SchemeRun>(
                    QStringLiteral("fresh"), QStringList { rawValue(style), scheme });
    }
    for (auto& [started, run] : fresh)
        ASSERT_TRUE(run->finish()) << started.first.toStdString() << " "
                                   << rawValue(started.second).toStdString();
    ASSERT_TRUE(byFile.finish());
    ASSERT_TRUE(byEvents.finish());

    struct Switched {
        const char* by;
        const SchemeRun* run;
        QStringList schemes;
    };
    const Switched switched[]
        = { { "qt6ct's file replaced", &byFile, { kDarkScheme, kLightScheme, kDarkScheme } },
              { "Qt's theme change", &byEvents, { kLightScheme, kDarkScheme, kLightScheme } } };
    for (const Switched& path : switched) {
        for (const ViewStyle style : kAllViewStyles) {
            QStringList windows { rawValue(style) };
            for (const char* tool : kSchemeToolWindows)
                windows.append(QLatin1String(tool));
            for (int n = 1; n < path.schemes.size(); ++n) {
                const QString& scheme = path.schemes.at(n);
                for (const QString& window : windows) {
                    const double share = differingShare(
                        path.run->shot(
                            QStringLiteral("%1-%2-%3-%4").arg(rawValue(style)).arg(n).arg(scheme, window)),
                        fresh.at({ scheme, style })->shot(scheme + QLatin1Char('-') + window));
                    const std::string what = std::string(path.by) + ": " + window.toStdString() + ", "
                        + path.schemes.at(n - 1).toStdString() + " to " + scheme.toStdString() + " (switch "
                        + std::to_string(n) + " while " + rawValue(style).toStdString() + " showed)";
                    std::cout << "[ scheme ] " << what << ": " << share * 100.0 << " % of pixels differ\n";
                    EXPECT_EQ(share, 0.0) << what;
                }
            }
        }
    }
}

} // namespace
} // namespace olbrix
