#pragma once

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

struct inotify_event;

namespace au::lv2 {

// Watches folders (the plug-in folders and the bundles in them) through inotify and says which of
// them saw a change since it was last asked: a file or folder in one added, removed, renamed,
// written or its attributes changed, or the folder itself removed or moved away (its watch then
// ends). A folder it cannot watch (no inotify, the user's watch limit reached, or `limit` of this
// watch's own) is not watched: the caller must look at it itself. One thread at a time.
class BundleWatch {
public:
    struct Changes {
        // Events were lost: anything may have changed.
        bool overflowed = false;
        // The watched folders that saw a change, by the path they were watched under.
        std::set<std::string> folders;
        // Of those, the names changed in each (a folder's own change names nothing).
        std::set<std::string> entries;
    };

    // `limit`: at most this many folders are watched (none: as many as the system allows).
    explicit BundleWatch(std::optional<std::size_t> limit = std::nullopt);
    ~BundleWatch();
    BundleWatch(const BundleWatch&) = delete;
    BundleWatch& operator=(const BundleWatch&) = delete;

    // Starts watching `folder` unless it is watched; false when it cannot be. A change made after
    // this returned true is reported by the next `collect`.
    bool watch(const std::string& folder);
    bool watching(const std::string& folder) const { return m_watches.contains(folder); }
    void unwatch(const std::string& folder);
    // What changed since the last call; a folder whose watch ended is no longer watched.
    Changes collect();

private:
    void take(const inotify_event& event, Changes& changes);
    void ended(int descriptor, Changes& changes);

    int m_fd = -1;
    std::optional<std::size_t> m_limit;
    std::unordered_map<std::string, int> m_watches;
    // A folder reached by two paths (a link) has one descriptor.
    std::unordered_map<int, std::vector<std::string>> m_paths;
};

} // namespace au::lv2
