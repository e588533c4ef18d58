#pragma once

#include "platform/workspace/RunningApplication.h"

#include <QList>
#include <QUrl>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace workspace {

// How a request to show files ended: shown selected in the file manager, their folders opened
// instead (no file manager took them), or nothing showed them.
enum class RevealOutcome { shown, foldersOpened, failed };

// The desktop's list of running applications, and its requests to open a URL or show files in
// the file manager. The list is a registry that whoever runs applications fills (the emulated
// audio server registers its processes). Opening and revealing are handed to handlers the
// application's UI installs; without one nothing visible happens and the request reports false.
// Thread-safe: any thread may call any method. Handlers and activation callbacks run on the
// calling thread, outside the registry's lock.
class Workspace {
public:
    using ActivationHandler = std::function<void()>;
    using URLHandler = std::function<bool(const QUrl& url)>;
    using RevealDone = std::function<void(RevealOutcome outcome)>;
    // Takes the request (true) and then calls `done`, when given, exactly once, now or later;
    // or refuses it (false) and never calls `done`.
    using RevealHandler = std::function<bool(const QList<QUrl>& files, RevealDone done)>;

    // The process-wide workspace.
    static Workspace& shared();

    // Adds `app`, or replaces the entry with its process id. `onActivate` runs when the
    // application is activated.
    void registerApplication(const RunningApplication& app, ActivationHandler onActivate = {});
    // Forgets the application; an unknown id is ignored.
    void unregisterApplication(qint64 processIdentifier);

    // In ascending process-id order.
    std::vector<RunningApplication> runningApplications() const;
    std::vector<RunningApplication> runningApplications(const QString& bundleIdentifier) const;
    // The application with that process id, if one runs.
    std::optional<RunningApplication> runningApplication(qint64 processIdentifier) const;

    // Brings the application forward; false when no such application runs.
    bool activate(qint64 processIdentifier) const;

    // Pass an empty function to remove a handler.
    void setURLHandler(URLHandler handler);
    void setRevealHandler(RevealHandler handler);

    // False for an invalid or empty URL, without a handler, or when the handler fails.
    bool openURL(const QUrl& url) const;
    // Shows the files selected in the file manager; `done` hears how that ended (the handler may
    // answer later, on the thread it answers on). False, and `done` never called, when the list
    // is empty or holds anything but local files, without a handler, or when the handler refuses.
    bool activateFileViewerSelectingURLs(const QList<QUrl>& files, RevealDone done = {}) const;

private:
    struct Entry {
        RunningApplication app;
        ActivationHandler onActivate;
    };

    mutable std::mutex m_mutex;
    std::map<qint64, Entry> m_applications;
    URLHandler m_urlHandler;
    RevealHandler m_revealHandler;
};

} // namespace workspace
