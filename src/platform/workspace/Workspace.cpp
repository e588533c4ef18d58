/*
 * Keeps a table of running applications by process id and passes requests to activate, open or
 * reveal on to installed callbacks. One mutex guards the table and both handlers. Queries return
 * copies, and callbacks are copied out under the lock and called after it is released, so they may
 * call back into the workspace.
 */
#include "platform/workspace/Workspace.h"

#include <algorithm>

namespace workspace {

Workspace& Workspace::shared()
{
    static Workspace workspace;
    return workspace;
}

void Workspace::registerApplication(const RunningApplication& app, ActivationHandler onActivate)
{
    std::lock_guard lock(m_mutex);
    // Replaces the whole entry: registering again without a callback drops the earlier one.
    m_applications[app.processIdentifier] = Entry { app, std::move(onActivate) };
}

void Workspace::unregisterApplication(qint64 processIdentifier)
{
    std::lock_guard lock(m_mutex);
    m_applications.erase(processIdentifier);
}

std::vector<RunningApplication> Workspace::runningApplications() const
{
    std::lock_guard lock(m_mutex);
    std::vector<RunningApplication> apps;
    apps.reserve(m_applications.size());
    // The map is ordered by process id, which gives the ascending order promised.
    for (const auto& [pid, entry] : m_applications)
        apps.push_back(entry.app);
    return apps;
}

std::vector<RunningApplication> Workspace::runningApplications(const QString& bundleIdentifier) const
{
    // The call locks for itself, and the filter then works on the copy. An empty identifier
    // selects the applications that have none.
    std::vector<RunningApplication> apps = runningApplications();
    std::erase_if(
        apps, [&](const RunningApplication& app) { return app.bundleIdentifier != bundleIdentifier; });
    return apps;
}

std::optional<RunningApplication> Workspace::runningApplication(qint64 processIdentifier) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_applications.find(processIdentifier);
    if (it == m_applications.end())
        return std::nullopt;
    return it->second.app;
}

bool Workspace::activate(qint64 processIdentifier) const
{
    ActivationHandler onActivate;
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_applications.find(processIdentifier);
        if (it == m_applications.end())
            return false;
        // The copy stays callable even if the application is unregistered meanwhile.
        onActivate = it->second.onActivate;
    }
    if (onActivate)
        onActivate();
    // A listed application without a callback also counts as activated.
    return true;
}

void Workspace::setURLHandler(URLHandler handler)
{
    std::lock_guard lock(m_mutex);
    m_urlHandler = std::move(handler);
}

void Workspace::setRevealHandler(RevealHandler handler)
{
    std::lock_guard lock(m_mutex);
    m_revealHandler = std::move(handler);
}

bool Workspace::openURL(const QUrl& url) const
{
    if (!url.isValid() || url.isEmpty())
        return false;
    URLHandler handler;
    {
        std::lock_guard lock(m_mutex);
        handler = m_urlHandler;
    }
    return handler && handler(url);
}

bool Workspace::activateFileViewerSelectingURLs(const QList<QUrl>& files, RevealDone done) const
{
    // all_of is true for an empty list, so emptiness needs its own check below.
    const bool allLocal = std::all_of(files.begin(), files.end(),
        [](const QUrl& url) { return url.isLocalFile() && !url.toLocalFile().isEmpty(); });
    if (files.isEmpty() || !allLocal)
        return false;
    RevealHandler handler;
    {
        std::lock_guard lock(m_mutex);
        handler = m_revealHandler;
    }
    // Without a handler the result is false and `done` is dropped uncalled.
    return handler && handler(files, std::move(done));
}

} // namespace workspace
