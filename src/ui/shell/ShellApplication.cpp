/*
 * Builds the running application in `start` and takes it apart in the destructor, both in an order
 * set by who uses whom. Each stage of `start` stores its object in the shell before the next one
 * needs it, so a refusal part-way simply drops the half-built shell. `buildScenes` then registers
 * one factory per window id, and `openWindow` is the way in for the launch, the menu, the tray and
 * a later launch. The tray choice is settled before the first main window is made, because
 * `makeMainWindow` places the menu by it.
 */
#include "ui/shell/ShellApplication.h"

#include "app/AppModel.h"
#include "app/QuitSignalBridge.h"
#include "app/chain/MasterChainController.h"
#include "app/shell/SettingsFileGuard.h"
#include "app/shell/SettingsMigration.h"
#include "app/shell/ViewStyleSettings.h"
#include "app/view/AppViewModel.h"
#include "core/AppIdentity.h"
#include "core/UserFolders.h"
#include "platform/workspace/AudioServerApplications.h"
#include "platform/workspace/Workspace.h"
#include "platform/world/OpenWorld.h"
#include "ui/canvas/TivaneCanvasView.h"
#include "ui/list/ChannelView.h"
#include "ui/routing/RoutingCanvasView.h"
#include "ui/shell/DesktopPresenter.h"
#include "ui/shell/DesktopSchemeWatch.h"
#include "ui/shell/DesktopWorkspace.h"
#include "ui/shell/MainWindowView.h"
#include "ui/shell/MenuBarMenu.h"
#include "ui/shell/PopupPalette.h"
#include "ui/shell/ProcessIconCache.h"
#include "ui/shell/ShellIcons.h"
#include "ui/shell/SourceRailView.h"
#include "ui/shell/WindowRegistry.h"
#include "ui/strips/TivaneStripsView.h"
#include "ui/tools/ToolWindows.h"

#include <QApplication>
#include <QMenuBar>
#include <QSettings>
#include <QSystemTrayIcon>

namespace olbrix {

std::unique_ptr<ShellApplication> ShellApplication::start(
    const StartupOptions& options, QString* failure, Refusal* refusal)
{
    // Without a home every user folder would fall under the root: nothing is written then.
    if (!UserFolders::home()) {
        // Both out-parameters are optional, so each is tested before it is written. Nothing has
        // been claimed or opened yet at this point.
        if (failure)
            *failure = UserFolders::whyNoHome()
                + QStringLiteral(
                    ", and OLBRIX keeps its settings, presets and recordings in your home folder only");
        if (refusal)
            *refusal = Refusal::failed;
        return nullptr;
    }
    // The constructor is private, which `std::make_unique` cannot reach, hence the plain `new`.
    std::unique_ptr<ShellApplication> shell(new ShellApplication);
    shell->m_instance = std::make_unique<SingleInstance>(options.instanceName);
    // An empty instance name makes `claim` return true without listening. `failure` stays
    // untouched on this path; `refusal` alone tells the caller what happened.
    if (!shell->m_instance->claim()) { // nothing else was made
        if (refusal)
            *refusal = shell->m_instance->runningInstanceRaised() ? Refusal::anotherInstanceRaised
                                                                  : Refusal::anotherInstanceSilent;
        return nullptr;
    }

    // Before the first settings are read: a pipe named like the settings file would hang it.
    shell->m_settingsGuard = std::make_unique<SettingsFileGuard>();
    {
        // The block ends the QSettings object here, which writes out its pending changes before
        // later stages read any settings.
        QSettings settings;
        migrateProductUI(settings);
    }
    // A termination signal quits like the menu does, so a running recording is finalised.
    shell->m_quitBridge = std::make_unique<QuitSignalBridge>();

    platform::WorldOptions world;
    world.kind = options.world;
    world.ownBundleID = kBundleIdentifier;
    world.ownName = kApplicationName;
    world.logSubsystem = kApplicationPrefix;
    std::string why;
    // An opener handed in through the options wins over `platform::openWorld`. It is not given
    // `why`, so when it returns null the failure text is empty.
    shell->m_world = options.openWorld ? options.openWorld(world) : platform::openWorld(world, &why);
    if (!shell->m_world) {
        if (failure)
            *failure = QString::fromStdString(why);
        if (refusal)
            *refusal = Refusal::failed;
        return nullptr;
    }
    workspace::Workspace& desktop = workspace::Workspace::shared();
    installDesktopWorkspaceHandlers(desktop);
    // The handlers are in place before the application list starts on the same workspace, and the
    // model built below shares that workspace too.
    shell->m_applications = std::make_unique<workspace::AudioServerApplications>(desktop);
    shell->m_applications->start();

    shell->m_styles = std::make_unique<ViewStyleSettings>();
    // `m_views` and `m_icons` hold on to the model, so it is made before them and outlives them in
    // the destructor.
    shell->m_model = std::make_unique<AppModel>(desktop);
    shell->m_views = std::make_unique<AppViewModel>(*shell->m_model);
    shell->m_icons = std::make_unique<ProcessIconCache>(*shell->m_model);
    shell->m_presenter = std::make_unique<DesktopPresenter>(desktop);
    // Only a raw pointer is handed over; the shell keeps ownership and has to withdraw it before
    // the presenter is destroyed.
    installPresenter(shell->m_presenter.get());

    // Every window, tool windows and editors included, carries the application's icon.
    QApplication::setWindowIcon(applicationIcon());
    shell->m_popupPalette = std::make_unique<PopupPalette>();
    // Both filters sit on the application object, before any window exists, so the first window's
    // events pass through them as well. Qt asks the filter installed last first: the scheme watch
    // sees an event before the popup palette does.
    QApplication::instance()->installEventFilter(shell->m_popupPalette.get());
    shell->m_schemeWatch = std::make_unique<DesktopSchemeWatch>();
    QApplication::instance()->installEventFilter(shell->m_schemeWatch.get());
    // An explicit choice beats detection: `useTray = false` puts the menu in the menu bar even on
    // a desktop that has a tray.
    shell->buildScenes(options.useTray.value_or(QSystemTrayIcon::isSystemTrayAvailable()));
    shell->openWindow(QStringLiteral("main"));
    // Connected once the scenes exist, since the handler goes through `m_windows`. The shell is
    // the context object, so the connection ends with it.
    connect(shell->m_instance.get(), &SingleInstance::activationRequested, shell.get(),
        [s = shell.get()] { s->openWindow(QStringLiteral("main")); });
    return shell;
}

// Also runs for a shell that `start` gave up on, where many members are still null; resetting
// those does nothing. Members not named here go after the body, in reverse order of declaration:
// the event filters first, then the quit bridge, the instance name and the settings guard. The
// name therefore stays claimed until the mix and the world are gone.
ShellApplication::~ShellApplication()
{
    // The tray icon has no parent, so it is deleted by hand, and before `m_menu`, which it shows
    // but does not own.
    delete m_tray;
    // The window factories use `m_menu` and `m_views`, so the registry goes before both.
    m_windows.reset();
    m_menu.reset();
    // Without a presenter none was installed by this shell, and the installed one is left alone.
    if (m_presenter)
        installPresenter(nullptr);
    m_presenter.reset();
    m_icons.reset();
    m_views.reset();
    m_model.reset(); // the mix goes with it, and with the mix its taps and aggregates
    m_styles.reset();
    m_applications.reset();
    m_world.reset();
}

MainWindowView* ShellApplication::mainWindow() const
{
    // A null from the registry passes through the cast as nullptr.
    return qobject_cast<MainWindowView*>(m_windows->window(QStringLiteral("main")));
}

void ShellApplication::openWindow(const QString& id)
{
    // The ids with a factory are main, capture, probe, pianoroll and plugins.
    m_windows->open(id);
}

void ShellApplication::buildScenes(bool useTray)
{
    m_windows = std::make_unique<WindowRegistry>();
    MasterChainController& chain = m_model->chain();
    m_menu = std::make_unique<MenuBarMenu>(
        *m_model, chain.run(), chain.outputs(), [this](const QString& id) { openWindow(id); });
    // Ctrl+Q quits from any of the application's windows, as the menu's Quit does.
    const auto quitting = [this](const WindowRegistry::Factory& factory) -> WindowRegistry::Factory {
        // `factory` is copied into the closure because the argument is gone by the time a window
        // is made. The same quit action is added to each window without changing its owner, and a
        // factory that yields null is passed on as it is.
        return [this, factory] {
            QWidget* window = factory();
            if (window)
                window->addAction(m_menu->quitItem());
            return window;
        };
    };
    m_windows->setFactory(QStringLiteral("main"), quitting([this] { return makeMainWindow(); }));
    // The capture and probe windows share the one `m_views`, while the main window is built from
    // the model itself.
    m_windows->setFactory(
        QStringLiteral("capture"), quitting([this] { return makeCaptureWindow(*m_views); }));
    m_windows->setFactory(QStringLiteral("probe"), quitting([this] { return makeProbeWindow(*m_views); }));
    m_windows->setFactory(QStringLiteral("pianoroll"), quitting([] { return makePianoRollWindow(); }));
    m_windows->setFactory(QStringLiteral("plugins"), quitting([] { return makePluginBrowserWindow(); }));

    if (useTray) {
        m_tray = new QSystemTrayIcon(waveformIcon());
        m_tray->setToolTip(QString::fromUtf8(kApplicationName));
        m_tray->setContextMenu(m_menu.get());
        // A left click brings the main window forward (the desktop's custom); the menu stays on the
        // right button.
        connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            // Other reasons, such as a double or middle click, are ignored here.
            if (reason == QSystemTrayIcon::Trigger)
                openWindow(QStringLiteral("main"));
        });
        m_tray->show();
    }
    // Without a tray the menu is the only way to quit; with one, closing every window must not.
    QApplication::setQuitOnLastWindowClosed(!useTray);
}

QWidget* ShellApplication::makeDetail(ViewStyle style, MainWindowView& window)
{
    // The views read the main window's own view model, not `m_views`. They are made without a
    // parent, so whoever asked for one has to place it.
    switch (style) {
    case ViewStyle::canvas:
        return new TivaneCanvasView(window.views());
    case ViewStyle::console:
        return new ChannelView(window.views());
    case ViewStyle::routing:
        return new RoutingCanvasView(window.views());
    case ViewStyle::strips:
        return new TivaneStripsView(window.views());
    default:
        return nullptr;
    }
}

QWidget* ShellApplication::makeMainWindow()
{
    // The callback receives its window as an argument: `window` has no value yet while the
    // constructor is running.
    auto* window = new MainWindowView(*m_model, *m_styles, *m_icons,
        [this](ViewStyle style, MainWindowView& main) { return makeDetail(style, main); });
    window->setAudioServerLine(QString::fromStdString(m_world->description()));
    if (m_tray) {
        // The tray menu's shortcuts work while the main window has the focus.
        window->addAction(m_menu->openMainItem());
        window->addAction(m_menu->engageItem());
    } else {
        // The menu bar shows the menu without owning it; `m_menu` remains its owner.
        window->menuBar()->addMenu(m_menu.get());
    }
    return window;
}

} // namespace olbrix
