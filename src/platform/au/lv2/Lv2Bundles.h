#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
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
// looked at again, never its listing. Reads no file. One thread at a time.
class BundleFinder {
public:
    // Folder by folder, each folder's bundles by name.
    std::vector<BundleOnDisk> find(const std::vector<std::string>& folders);

private:
    struct Listing {
        std::uint64_t folderStamp = 0;
        bool isBundle = false;
        std::vector<std::string> turtle;
    };

    static Listing list(int parent, const char* name, std::uint64_t folderStamp);

    std::unordered_map<std::string, Listing> m_listings;
};

} // namespace au::lv2
