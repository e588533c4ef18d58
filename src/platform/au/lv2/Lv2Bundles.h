#pragma once

#include "platform/au/lv2/Lv2BundleWatch.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace au::lv2 {

// The folders LV2 bundles are read from, in order: `path` (colon-separated) when given, else
// LV2_PATH, else the user's ~/.lv2 and the system's folders, as lilv reads them. A leading "~" is
// the home folder. Any thread.
std::vector<std::string> searchFolders(const std::optional<std::string>& path);
std::string joinedPath(const std::vector<std::string>& folders);

// One bundle as it is on disk now: its folder and a stamp that changes when a file is added to it
// or removed or renamed in it, or one of its Turtle files is written (the folder's and each Turtle
// file's inode, size and modification time).
struct BundleOnDisk {
    std::string folder;
    std::uint64_t stamp = 0;
};

// Finds the bundles (folders holding a manifest.ttl) in a list of folders, and remembers each
// bundle's listing: while a bundle's folder is as it was, only its Turtle files' attributes are
// looked at again, never its listing. It watches the folders and the bundles in them
// (BundleWatch), so that when nothing changed it knows so without looking at any bundle; a
// folder or bundle it cannot watch, and a bundle whose Turtle files are links (their targets
// change unseen), is looked at each time instead. Reads no file. One thread at a time.
class BundleFinder {
public:
    // `watchLimit`: at most this many folders are watched (none: as many as the system allows).
    explicit BundleFinder(std::optional<std::size_t> watchLimit = std::nullopt);

    // Folder by folder, each folder's bundles by name; nothing when it is sure that the bundles
    // are as the last find found them (the first find always answers).
    std::optional<std::vector<BundleOnDisk>> find(const std::vector<std::string>& folders);

private:
    struct Listing {
        std::uint64_t folderStamp = 0;
        bool isBundle = false;
        // A Turtle file is a link: a change to it shows in no watched folder.
        bool linked = false;
        std::vector<std::string> turtle;
    };
    // A folder in one of the folders searched: a bundle, or a folder that may become one.
    struct Entry {
        std::string name;
        Listing listing;
        std::uint64_t stamp = 0;
    };
    struct Folder {
        std::string path;
        bool walked = false;
        // Its device and inode when last walked; none while it is missing.
        std::optional<std::pair<std::uint64_t, std::uint64_t>> identity;
        std::vector<Entry> entries;
    };

    static Listing list(const std::string& path, std::uint64_t folderStamp);
    static std::vector<std::string> subfolders(const std::string& path);
    static std::optional<std::pair<std::uint64_t, std::uint64_t>> identityOf(const std::string& path);
    void follow(const std::vector<std::string>& folders, bool& changed);
    bool walk(Folder& folder, const BundleWatch::Changes& changes);
    std::optional<Entry> look(const std::string& path, std::string name, const Entry* known);
    bool watched(const Folder& folder, const Entry& entry) const;
    void forget(const Folder& folder);

    BundleWatch m_watch;
    std::vector<Folder> m_folders;
};

} // namespace au::lv2
