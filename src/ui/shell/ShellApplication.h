#pragma once

#include "app/shell/ViewStyle.h"
#include "platform/world/WorldOptions.h"
#include "ui/shell/SingleInstance.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QSystemTrayIcon;

namespace platform {
class World;
}
namespace workspace {
class AudioServerApplications;
}

namespace olbrix {

class AppModel;
class DesktopPresenter;
class MainWindowView;
class MenuBarMenu;
class DesktopSchemeWatch;
class PopupPalette;
class QuitSignalBridge;
class SettingsFileGuard;
class ProcessIconCache;
class ViewModel;
class ViewStyleSettings;
class WindowRegistry;

struct StartupOptions {
    // The single-instance rule's server name; empty skips the rule.
    QString instanceName = SingleInstance::defaultServerName();
    // The world the application runs on (the command line's choice); the shell names this
    // process in it.
    platform::WorldKind world = platform::WorldKind::automatic;
    // Opens that world after the single-instance rule passed; it stays open until the application
    // ends. By default `platform::openWorld`; a test hands in the world it installed
    // (`platform::World::installed()`).
    std::function<std::unique_ptr<platform::World>(const platform::WorldOptions&)> openWorld;
    // Whether the menu lives in a tray icon; by default when the desktop has a tray. Without one
    // the same menu sits in the main window's menu bar.
    std::optional<bool> useTray;
};

// The running application: start-up in its fixed order, then the scenes — the windows by id,
// the main window opened at launch, and the tray menu. Quitting destroys it, which stops the mix
// (no tap or aggregate is left on the audio server). One per run. Main thread only.
class ShellApplication final : public QObject {
    Q_OBJECT

public:
    // What `start` did when it made nothing.
    enum class Refusal {
        // Another instance runs and answered that its window came forward: the caller exits
        // with status 0.
        anotherInstanceRaised,
        // Another instance runs but did not answer in time: the caller says so and exits with
        // status 1.
        anotherInstanceSilent,
        // Why is in `failure`; the caller exits with status 1.
        failed,
    };

    // In order: the single-instance rule (nothing when another instance runs: it was asked to
    // come forward); the settings files looked at, never opened when one is no regular file
    // (SettingsFileGuard); the one-time settings migration; the audio server (nothing when the
    // chosen world cannot be opened); the application model; the scenes, with the main window
    // open. When nothing is made, `refusal` says why.
    static std::unique_ptr<ShellApplication> start(
        const StartupOptions& options = {}, QString* failure = nullptr, Refusal* refusal = nullptr);
    ~ShellApplication() override;

    AppModel& model() { return *m_model; }
    ViewStyleSettings& styles() { return *m_styles; }
    WindowRegistry& windows() { return *m_windows; }
    MenuBarMenu& menu() { return *m_menu; }
    // Null when the menu lives in the main window's menu bar.
    QSystemTrayIcon* tray() const { return m_tray; }
    // The open main window, or nullptr.
    MainWindowView* mainWindow() const;

    // Opens (or brings forward) a window by id.
    void openWindow(const QString& id);

private:
    ShellApplication() = default;
    void buildScenes(bool useTray);
    QWidget* makeMainWindow();
    // The current style's view for the main window's detail area; none where a style has none yet.
    QWidget* makeDetail(ViewStyle style, MainWindowView& window);

    // Declared first, so that it goes last: the settings stay aside until nothing reads them.
    std::unique_ptr<SettingsFileGuard> m_settingsGuard;
    std::unique_ptr<SingleInstance> m_instance;
    std::unique_ptr<QuitSignalBridge> m_quitBridge;
    std::unique_ptr<platform::World> m_world;
    std::unique_ptr<workspace::AudioServerApplications> m_applications;
    std::unique_ptr<ViewStyleSettings> m_styles;
    std::unique_ptr<AppModel> m_model;
    // The tool windows' model.
    std::unique_ptr<ViewModel> m_views;
    std::unique_ptr<ProcessIconCache> m_icons;
    std::unique_ptr<DesktopPresenter> m_presenter;
    std::unique_ptr<WindowRegistry> m_windows;
    std::unique_ptr<MenuBarMenu> m_menu;
    // Menus and sheets wear the palette of the window they open from.
    std::unique_ptr<PopupPalette> m_popupPalette;
    // Every widget's own colours come back after the desktop changes its scheme.
    std::unique_ptr<DesktopSchemeWatch> m_schemeWatch;
    QSystemTrayIcon* m_tray = nullptr;
};

} // namespace olbrix
