// OLBRIX on a desktop whose colour scheme is qt6ct's, over the mix test world, with every tool window
// open, saving what each window draws. Started fresh ("fresh"), it opens with one style showing,
// stored as the user's, in one scheme: each window as it first draws, the style's first layout
// included. Otherwise it shows each style in turn; with one scheme that is all, with more the
// desktop then switches through the others while each style is on screen, each switch made the
// way a desktop makes it:
//   file    qt6ct's configuration is replaced (a new file renamed over it), and qt6ct reloads it;
//   events  the application palette, a new style object and a theme event to every window and
//           widget, as KDE's and GNOME's platform themes send them.
// The shots are PNG files in <out>: "<scheme>-<window>.png" for a fresh start, and
// "<style>-<n>-<scheme>-<window>.png" after the n-th switch while <style> showed, <window> being a
// style or a tool window's id. Says "shot <file>" for each and exits 0; 1 when a switch never
// arrived, 2 on bad arguments.
//   scheme_switch_child <out> fresh <style> <scheme>
//   scheme_switch_child <out> <file|events> <scheme> [<scheme>...]
// (schemes of /usr/share/qt6ct/colors)
#include "app/AppModel.h"
#include "app/chain/MasterChainController.h"
#include "app/chain/MixStatusText.h"
#include "app/chain/SilentOutputs.h"
#include "app/shell/SettingsMigration.h"
#include "app/shell/ViewStyleSettings.h"
#include "audio/DeviceInventory.h"
#include "audio/ProcessInventory.h"
#include "platform/dispatch/MainPump.h"
#include "platform/world/World.h"
#include "support/MixWorld.h"
#include "support/main/TestFolders.h"
#include "support/main/TestFonts.h"
#include "support/main/TestRun.h"
#include "ui/shell/MainWindowView.h"
#include "ui/shell/ShellApplication.h"
#include "ui/shell/WindowRegistry.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QPainter>
#include <QSettings>
#include <QStyle>
#include <QStyleFactory>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>

namespace olbrix {
namespace {

const QString kSchemes = QStringLiteral("/usr/share/qt6ct/colors/");
const char* const kTools[] = { "capture", "probe", "pianoroll", "plugins" };

QString schemeFile(const QString& scheme)
{
    return kSchemes + scheme + QStringLiteral(".conf");
}

// What qt6ct reads: the scheme, the style the widget tests draw in and the test font, which a
// reload would otherwise set back to qt6ct's own.
QByteArray configuration(const QString& scheme, const QString& font, const QString& fixed)
{
    return QStringLiteral("[Appearance]\ncolor_scheme_path=%1\ncustom_palette=true\nstyle=Fusion\n"
                          "standard_dialogs=default\nicon_theme=\n\n[Interface]\ncursor_flash_time=0\n\n["
                          "Fonts]\ngeneral=\"%2\"\nfixed=\"%3\"\n")
        .arg(schemeFile(scheme), font, fixed)
        .toUtf8();
}

QString configFile()
{
    return qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/qt6ct/qt6ct.conf");
}

// A new file renamed over the old one, as a settings tool saves: qt6ct watches its folder.
bool replaceConfiguration(const QByteArray& text)
{
    QDir().mkpath(QFileInfo(configFile()).path());
    const QString next = configFile() + QStringLiteral(".new");
    QFile file(next);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return false;
    file.close();
    return std::rename(QFile::encodeName(next).constData(), QFile::encodeName(configFile()).constData()) == 0;
}

// The scheme's colours as qt6ct reads them.
QPalette schemePalette(const QString& scheme)
{
    QSettings settings(schemeFile(scheme), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("ColorScheme"));
    QPalette palette;
    const std::pair<QPalette::ColorGroup, const char*> groups[] = { { QPalette::Active, "active_colors" },
        { QPalette::Inactive, "inactive_colors" }, { QPalette::Disabled, "disabled_colors" } };
    for (const auto& [group, key] : groups) {
        const QStringList colours = settings.value(QLatin1String(key)).toStringList();
        for (int role = 0; role < colours.size() && role < QPalette::NColorRoles; ++role)
            palette.setColor(group, QPalette::ColorRole(role), QColor(colours.at(role)));
    }
    return palette;
}

void settle()
{
    for (int i = 0; i < 10; ++i) {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The style made current, the pair changed to hold it where it does not.
void showStyle(ViewStyleSettings& styles, ViewStyle style)
{
    if (!styles.pair().contains(style))
        styles.setPair(StylePair(style, styles.pair().a() == style ? styles.pair().b() : styles.pair().a()));
    styles.setCurrentStyle(style);
}

class Child {
public:
    Child(QString out, bool byFile)
        : m_out(std::move(out))
        , m_byFile(byFile)
    {
    }

    bool start()
    {
        StartupOptions options;
        options.instanceName.clear();
        options.openWorld = [](const platform::WorldOptions&) { return platform::World::installed(); };
        options.useTray = false;
        m_shell = ShellApplication::start(options);
        if (!m_shell || !dispatch::pumpMainUntil([&] {
                return m_shell->model().deviceInventory().devices().size() == 4;
            })
            || !dispatch::pumpMainUntil([&] {
                   for (const auto& process : m_shell->model().processInventory().processes())
                       if (process.id == m_world.appA)
                           return true;
                   return false;
               }))
            return false;
        MasterChainController& chain = m_shell->model().chain();
        chain.addChannel(SystemMixSource {}, QStringLiteral("System Mix"));
        chain.addChannel(AppSource { m_world.appA }, QStringLiteral("App A"));
        chain.addSend();
        chain.setOutputs({ QString::fromStdString(test::MixWorld::usbUID) }, QStringLiteral("send.1"));
        chain.toggleRoute(QStringLiteral("app.") + QString::number(m_world.appA), QStringLiteral("send.1"));
        chain.engage();
        // The mix world's clock stands still (the shots must not move), so after two seconds its
        // outputs are said to play nothing: every run shoots once that is said, a switch's run and
        // a fresh one alike.
        const QString quiet
            = MixStatusText::playsNothing(QStringLiteral("Send 1"), SilentOutputs::kQuietSeconds);
        if (!dispatch::pumpMainUntil([&] { return chain.statusLine() == quiet; }))
            return false;
        const QDeadlineTimer settled(1'000);
        while (!settled.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        for (const char* id : kTools)
            m_shell->openWindow(QLatin1String(id));
        settle();
        return chain.isEngaged();
    }

    void show(ViewStyle style)
    {
        showStyle(m_shell->styles(), style);
        settle();
    }

    // Every window as it draws now, named after `prefix`.
    void shoot(const QString& prefix, ViewStyle style)
    {
        save(*m_shell->mainWindow(), prefix + rawValue(style));
        for (const char* id : kTools)
            save(*m_shell->windows().window(QLatin1String(id)), prefix + QLatin1String(id));
    }

    bool switchTo(const QString& scheme) { return m_byFile ? switchByFile(scheme) : switchByEvents(scheme); }

private:
    void save(QWidget& window, const QString& name)
    {
        const QString file = m_out + QLatin1Char('/') + name + QStringLiteral(".png");
        QImage shot = window.grab().toImage();
        // The run's own folders (the recorder's, under a home of its own) differ from run to run.
        const QString home = qEnvironmentVariable("HOME");
        for (const QLabel* label : window.findChildren<QLabel*>()) {
            if (label->isVisible() && label->text().contains(home))
                QPainter(&shot).fillRect(QRect(label->mapTo(&window, QPoint()), label->size()), Qt::black);
        }
        shot.save(file);
        std::printf("shot %s\n", qPrintable(file));
    }

    bool switchByFile(const QString& scheme)
    {
        const QPalette wanted = schemePalette(scheme);
        if (!replaceConfiguration(configuration(scheme, QApplication::font().toString(),
                QFontDatabase::systemFont(QFontDatabase::FixedFont).toString())))
            return false;
        // qt6ct waits a few seconds after its folder changes before it reads the file.
        const QDeadlineTimer deadline(60'000);
        while (QApplication::palette().color(QPalette::Window) != wanted.color(QPalette::Window)
            && !deadline.hasExpired())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        settle();
        return !deadline.hasExpired();
    }

    static bool switchByEvents(const QString& scheme)
    {
        QApplication::setPalette(schemePalette(scheme));
        QApplication::setStyle(QStyleFactory::create(QApplication::style()->name()));
        QEvent theme(QEvent::ThemeChange);
        for (QWindow* window : QGuiApplication::allWindows())
            QCoreApplication::sendEvent(window, &theme);
        for (QWidget* widget : QApplication::allWidgets())
            QCoreApplication::sendEvent(widget, &theme);
        settle();
        return true;
    }

    test::MixWorld m_world;
    std::unique_ptr<ShellApplication> m_shell;
    QString m_out;
    bool m_byFile;
};

// The style as the user's own, shown when the main window opens: stored after the first launch's
// settings migration, with the pair it has when the styles are shown in turn.
void storeFirstStyle(ViewStyle style)
{
    QSettings settings;
    migrateProductUI(settings);
    ViewStyleSettings styles;
    for (const ViewStyle shown : kAllViewStyles) {
        showStyle(styles, shown);
        if (shown == style)
            break;
    }
}

} // namespace
} // namespace olbrix

int main(int argc, char** argv)
{
    using namespace olbrix;
    if (argc < 4)
        return 2;
    const std::string_view mode(argv[2]);
    if (mode != "file" && mode != "events" && mode != "fresh")
        return 2;
    const QString out = QString::fromLocal8Bit(argv[1]);
    const bool byFile = mode == "file";
    std::optional<ViewStyle> first;
    int schemesAt = 3;
    if (mode == "fresh") {
        first = viewStyleFromRawValue(QString::fromLocal8Bit(argv[3]));
        schemesAt = 4;
        if (!first || argc != 5)
            return 2;
    }
    QStringList schemes;
    for (int i = schemesAt; i < argc; ++i) {
        schemes.append(QString::fromLocal8Bit(argv[i]));
        if (!QFile::exists(schemeFile(schemes.last())))
            return 2;
    }

    test::prepareTestProcess();
    test::chooseTestFonts(test::runFolder());
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (!platform || std::string_view(platform) == "offscreen")
        setenv("QT_QPA_PLATFORM", "offscreen:configfile=" OLBRIX_TEST_SCREENS "/desktop.json", 1);
    setenv("QT_QPA_PLATFORMTHEME", "qt6ct", 1);
    // The desktop's own settings at start: its scheme, and the font the widget tests draw with.
    const QString points = qEnvironmentVariableIsSet("OLBRIX_TEST_FONT_POINTS")
        ? qEnvironmentVariable("OLBRIX_TEST_FONT_POINTS")
        : QStringLiteral("9");
    const QString family = qEnvironmentVariableIsSet("OLBRIX_TEST_FONT")
        ? qEnvironmentVariable("OLBRIX_TEST_FONT")
        : QStringLiteral("DejaVu Sans");
    const QString mono = family == QStringLiteral("DejaVu Sans") ? QStringLiteral("DejaVu Sans Mono")
                                                                 : QStringLiteral("Liberation Mono");
    const auto font = [&](const QString& name) {
        return name + QLatin1Char(',') + points + QStringLiteral(",-1,5,400,0,0,0,0,0,0,0,0,0,0,1");
    };
    if (!replaceConfiguration(configuration(schemes.first(), font(family), font(mono))))
        return 2;

    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("OLBRIX-test"));
    QCoreApplication::setApplicationName(QStringLiteral("OLBRIX-test"));
    test::applyTestFonts();
    // The windows open before qt6ct's first turn of the event loop, as the application's do.

    if (first)
        storeFirstStyle(*first);

    int status = 0;
    {
        Child child(out, byFile);
        if (!child.start())
            return 1;
        std::printf("font %s, style %s\n", qPrintable(QApplication::font().toString()),
            qPrintable(QApplication::style()->name()));
        if (first) {
            child.shoot(schemes.first() + QLatin1Char('-'), *first);
            std::fflush(stdout);
            return 0;
        }
        for (const ViewStyle style : kAllViewStyles) {
            child.show(style);
            if (schemes.size() == 1) {
                child.shoot(schemes.first() + QLatin1Char('-'), style);
                continue;
            }
            for (int n = 1; n < schemes.size(); ++n) {
                if (!child.switchTo(schemes.at(n))) {
                    std::fprintf(stderr, "the switch to %s never arrived\n", qPrintable(schemes.at(n)));
                    status = 1;
                    break;
                }
                child.shoot(
                    QStringLiteral("%1-%2-%3-").arg(rawValue(style)).arg(n).arg(schemes.at(n)), style);
            }
            if (status != 0)
                break;
        }
    }
    std::fflush(stdout);
    return status;
}
