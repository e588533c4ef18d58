#include "platform/au/lv2/Lv2Bundles.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace au::lv2 {

namespace {

// Debian's lilv reads these when LV2_PATH is not set.
constexpr const char* kStandardPath = "~/.lv2:/usr/lib/x86_64-linux-gnu/lv2:/usr/lib/lv2:/usr/local/lib/lv2";

std::string expandHome(const std::string& folder)
{
    if (folder.empty() || folder[0] != '~' || (folder.size() > 1 && folder[1] != '/'))
        return folder;
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + folder.substr(1);
}

std::uint64_t mix(std::uint64_t hash, std::uint64_t value)
{
    // FNV-1a over the value's bytes.
    for (int i = 0; i < 8; ++i) {
        hash ^= (value >> (8 * i)) & 0xffU;
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

std::uint64_t mix(std::uint64_t hash, const char* text)
{
    for (; *text; ++text) {
        hash ^= static_cast<unsigned char>(*text);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

std::uint64_t entryStamp(const char* name, const struct stat& info)
{
    std::uint64_t hash = mix(0xcbf29ce484222325ULL, name);
    hash = mix(hash, std::uint64_t(info.st_ino));
    hash = mix(hash, std::uint64_t(info.st_size));
    hash = mix(hash, std::uint64_t(info.st_mtim.tv_sec));
    return mix(hash, std::uint64_t(info.st_mtim.tv_nsec));
}

using Directory = std::unique_ptr<DIR, int (*)(DIR*)>;

Directory openDirectory(int parent, const char* name)
{
    const int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return { nullptr, closedir };
    DIR* directory = fdopendir(fd);
    if (!directory)
        close(fd);
    return { directory, closedir };
}

bool isHidden(const char* name)
{
    return name[0] == '.';
}

bool isTurtle(std::string_view name)
{
    return name.size() > 4 && name.substr(name.size() - 4) == ".ttl";
}

// A file that cannot be looked at counts as changed until it can.
std::uint64_t fileStamp(int folder, const std::string& path, const std::string& name)
{
    struct stat info { };
    if (fstatat(folder, path.c_str(), &info, 0) != 0)
        return mix(0xcbf29ce484222325ULL, name.c_str());
    return entryStamp(name.c_str(), info);
}

} // namespace

std::vector<std::string> searchFolders(const std::optional<std::string>& path)
{
    const char* variable = std::getenv("LV2_PATH");
    const std::string text = path ? *path : (variable && *variable ? variable : kStandardPath);
    std::vector<std::string> folders;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(':', start), text.size());
        std::string folder = expandHome(text.substr(start, end - start));
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        if (!folder.empty() && std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(std::move(folder));
        start = end + 1;
    }
    return folders;
}

std::string joinedPath(const std::vector<std::string>& folders)
{
    std::string joined;
    for (const auto& folder : folders)
        joined += (joined.empty() ? "" : ":") + folder;
    return joined;
}

std::vector<BundleOnDisk> BundleFinder::find(const std::vector<std::string>& folders)
{
    std::vector<BundleOnDisk> found;
    std::unordered_map<std::string, Listing> listings;
    for (const auto& folder : folders) {
        const Directory listing = openDirectory(AT_FDCWD, folder.c_str());
        if (!listing)
            continue;
        const int fd = dirfd(listing.get());
        std::vector<BundleOnDisk> here;
        while (const dirent* entry = readdir(listing.get())) {
            struct stat info { };
            if (isHidden(entry->d_name) || fstatat(fd, entry->d_name, &info, 0) != 0
                || !S_ISDIR(info.st_mode))
                continue;
            std::string path = folder + "/" + entry->d_name;
            const std::uint64_t folderStamp = entryStamp(".", info);
            auto known = m_listings.find(path);
            Listing bundle;
            if (known != m_listings.end() && known->second.folderStamp == folderStamp)
                bundle = std::move(known->second);
            else
                bundle = list(fd, entry->d_name, folderStamp);
            if (bundle.isBundle) {
                std::uint64_t stamp = folderStamp;
                for (const auto& name : bundle.turtle)
                    stamp += fileStamp(fd, std::string(entry->d_name) + "/" + name, name);
                here.push_back({ path, stamp });
            }
            listings.emplace(std::move(path), std::move(bundle));
        }
        std::sort(here.begin(), here.end(), [](const auto& a, const auto& b) { return a.folder < b.folder; });
        found.insert(found.end(), here.begin(), here.end());
    }
    m_listings = std::move(listings);
    return found;
}

BundleFinder::Listing BundleFinder::list(int parent, const char* name, std::uint64_t folderStamp)
{
    Listing listing;
    listing.folderStamp = folderStamp;
    const Directory bundle = openDirectory(parent, name);
    if (!bundle)
        return listing;
    while (const dirent* entry = readdir(bundle.get())) {
        const std::string_view file = entry->d_name;
        listing.isBundle = listing.isBundle || file == "manifest.ttl";
        if (!isHidden(entry->d_name) && isTurtle(file))
            listing.turtle.emplace_back(file);
    }
    return listing;
}

} // namespace au::lv2
