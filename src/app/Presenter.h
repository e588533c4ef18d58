#pragma once

#include <QString>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

namespace au {
class AudioUnit;
class ViewFactory;
} // namespace au

namespace olbrix {

// The one seam through which a controller shows something outside its own state: a panel, a
// file in the file manager, a settings page. Controllers never create widgets; src/ui installs
// its implementation at start-up, and controller tests install a recording fake.
// Main thread only: install, read and call it there.
class Presenter {
public:
    virtual ~Presenter() = default;

    // Runs a modal folder chooser that picks directories only (and may create one), starting at
    // `startDirectory`. Gives the chosen folder's absolute path, or nothing when cancelled.
    virtual std::optional<QString> chooseFolder(const QString& startDirectory) = 0;

    // Runs a modal chooser of one image file (the types the image reader can read), captioned
    // "Pick a photo for this node". Gives its absolute path, or nothing when cancelled.
    virtual std::optional<QString> choosePhoto() = 0;

    // How showing a file ended: selected in the file manager, its folder opened instead (no file
    // manager took it), or nothing showed it.
    enum class RevealOutcome { shown, folderOpened, failed };
    // Shows the file at `path` in the file manager. Never blocks: `done`, when given, hears the
    // outcome once, now or later, on the main thread.
    virtual void revealFile(const QString& path, std::function<void(RevealOutcome)> done) = 0;

    // Opens the system's setting that allows or refuses audio capture; where the system has
    // none, does nothing visible. Never blocks.
    virtual void openCapturePermissionSettings() = 0;

    // Plug-in editor windows, at most one per insert slot. The caller keeps the registry of
    // which slots have one; the presenter only builds, raises and closes them.

    // Shows a new editor window for `slotID`, titled `title`: `editor`'s layout when given and
    // wider than 0, else the generic parameter editor of `unit`; its content at least 320 × 180.
    // `onClosed` runs once on the main thread when the window closes, however it is closed.
    virtual void showPluginEditor(const QUuid& slotID, std::shared_ptr<au::AudioUnit> unit,
        std::shared_ptr<const au::ViewFactory> editor, const QString& title, std::function<void()> onClosed)
        = 0;
    // Brings the slot's window to the front and the application forward.
    virtual void raisePluginEditor(const QUuid& slotID) = 0;
    // Closes the slot's window, if any.
    virtual void closePluginEditor(const QUuid& slotID) = 0;
};

// The installed presenter; when none is installed, one that shows nothing and cancels every
// chooser, so a controller never has to test for it.
Presenter& presenter();

// Installs `p` (not owned; nullptr uninstalls) and gives back the one it replaces.
Presenter* installPresenter(Presenter* p);

} // namespace olbrix
