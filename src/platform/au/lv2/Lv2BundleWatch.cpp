/*
 * Keeps two maps in step, from a path to its inotify descriptor and from a descriptor to its
 * paths. Collecting drains the event queue without blocking and hands each event on: it either
 * marks the paths it concerns or, when the watched folder itself has gone, ends the watch and
 * drops both map entries.
 */
#include "platform/au/lv2/Lv2BundleWatch.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>

namespace au::lv2 {

namespace {

// With IN_ONLYDIR, adding a watch on something that is not a folder fails, so `watch` returns
// false for it.
constexpr std::uint32_t kMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY
    | IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

} // namespace

BundleWatch::BundleWatch(std::optional<std::size_t> limit)
    : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    , m_limit(limit)
{
}

BundleWatch::~BundleWatch()
{
    if (m_fd >= 0)
        close(m_fd);
}

bool BundleWatch::watch(const std::string& folder)
{
    if (m_watches.contains(folder))
        return true;
    if (m_fd < 0 || (m_limit && m_watches.size() >= *m_limit))
        return false;
    // For a folder already watched under another path inotify returns the same descriptor, so the
    // new path joins that descriptor's list.
    const int descriptor = inotify_add_watch(m_fd, folder.c_str(), kMask);
    if (descriptor < 0)
        return false;
    m_watches.emplace(folder, descriptor);
    m_paths[descriptor].push_back(folder);
    return true;
}

void BundleWatch::unwatch(const std::string& folder)
{
    const auto found = m_watches.find(folder);
    if (found == m_watches.end())
        return;
    const int descriptor = found->second;
    m_watches.erase(found);
    auto& paths = m_paths[descriptor];
    std::erase(paths, folder);
    // The kernel's watch is shared by the paths in the list, so it goes only with the last of
    // them.
    if (paths.empty()) {
        m_paths.erase(descriptor);
        inotify_rm_watch(m_fd, descriptor);
    }
}

void BundleWatch::ended(int descriptor, Changes& changes)
{
    const auto found = m_paths.find(descriptor);
    if (found == m_paths.end())
        return;
    for (const auto& path : found->second) {
        changes.folders.insert(path);
        m_watches.erase(path);
    }
    m_paths.erase(found);
    // A folder that was moved keeps its kernel watch until it is removed here. The IN_IGNORED
    // event that follows finds no paths and does nothing.
    inotify_rm_watch(m_fd, descriptor);
}

void BundleWatch::take(const inotify_event& event, Changes& changes)
{
    // Tested first, as an overflow event belongs to no watch and its descriptor would find
    // nothing.
    if (event.mask & IN_Q_OVERFLOW) {
        changes.overflowed = true;
        return;
    }
    // Moved away, the watch would follow the folder to where its path no longer leads.
    if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT)) {
        ended(event.wd, changes);
        return;
    }
    const auto found = m_paths.find(event.wd);
    if (found == m_paths.end())
        return;
    for (const auto& path : found->second) {
        changes.folders.insert(path);
        // A name comes only with events about something inside the folder; the folder's own
        // changes have none.
        if (event.len > 0 && event.name[0] != '\0')
            changes.entries.insert(path + "/" + event.name);
    }
}

BundleWatch::Changes BundleWatch::collect()
{
    Changes changes;
    if (m_fd < 0)
        return changes;
    // Events are read in place, so the buffer needs their alignment.
    alignas(inotify_event) std::array<char, 16384> buffer {};
    for (;;) {
        const ssize_t got = read(m_fd, buffer.data(), buffer.size());
        // An interrupted read is tried again; an empty queue gives EAGAIN, which ends the loop.
        if (got <= 0) {
            if (got < 0 && errno == EINTR)
                continue;
            break;
        }
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
            // Each event is followed by `len` bytes of name, padding included, so the step differs
            // from event to event.
            at += ssize_t(sizeof(inotify_event) + event->len);
            take(*event, changes);
        }
    }
    return changes;
}

} // namespace au::lv2
