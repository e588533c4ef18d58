#pragma once

#include <QMenu>
#include <functional>

class QAction;

namespace olbrix {

class AppModel;
class MixOutputsModel;
class MixRunModel;

// The menu of the application's tray icon (and, where the desktop has no tray, of the main
// window's menu bar): the inventory count and the mix's state, then opening the main window,
// engaging the mix, opening the tool windows, the MIDI switch and quitting. Holds no state of its
// own and follows the model, the mix and the MIDI service live. Main thread only.
class MenuBarMenu final : public QMenu {
    Q_OBJECT

public:
    // Opens a window by id and brings the application forward.
    using OpenWindow = std::function<void(const QString& id)>;

    // The model and the mix's parts must outlive the menu.
    MenuBarMenu(AppModel& model, MixRunModel& run, const MixOutputsModel& outputs, OpenWindow openWindow,
        QWidget* parent = nullptr);

    // Items by role, for the main window's shortcuts and for tests.
    QAction* inventoryItem() const { return m_inventory; }
    QAction* mixStateItem() const { return m_mixState; }
    QAction* openMainItem() const { return m_openMain; }
    QAction* engageItem() const { return m_engage; }
    QAction* midiItem() const { return m_midi; }
    QAction* midiStatusItem() const { return m_midiStatus; }
    QAction* quitItem() const { return m_quit; }

    // Re-reads everything it shows.
    void sync();

private:
    void syncInventory();
    void syncMix();
    void syncMidi();
    QAction* addWindowItem(const QString& text, const QString& windowID, const QString& toolTip);

    AppModel& m_model;
    MixRunModel& m_run;
    const MixOutputsModel& m_outputs;
    OpenWindow m_openWindow;
    QAction* m_inventory = nullptr;
    QAction* m_mixState = nullptr;
    QAction* m_openMain = nullptr;
    QAction* m_engage = nullptr;
    QAction* m_midi = nullptr;
    QAction* m_midiStatus = nullptr;
    QAction* m_quit = nullptr;
};

} // namespace olbrix
