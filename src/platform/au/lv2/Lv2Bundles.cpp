/*
 * Turns a search path into a list of folders and finds the bundles in them, doing as little disk
 * work as the watches allow. Each find first collects the watch's changes, then takes over the
 * folder list, then walks a folder again or only looks at those of its entries that may have
 * changed. Changes are recognised by comparing stamps, which are hashes of file attributes. The
 * remembered entries stay sorted by name, which the merge in `walk` relies on.
 */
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

// Only "~" alone or "~/..." is expanded; "~name" is returned as it is.
std::string expandHome(const std::string& folder)
{
    if (folder.empty() || folder[0] != '~' || (folder.size() > 1 && folder[1] != '/'))
        return folder;
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + folder.substr(1);
}

// Takes the lowest byte first by shifting, so the result does not depend on the machine's byte
// order.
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
    // O_DIRECTORY makes the open fail for anything but a folder.
    const int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return { nullptr, closedir };
    DIR* directory = fdopendir(fd);
    // On success the DIR owns the descriptor and closedir closes it; only after a failure must it
    // be closed here.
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
    // The length must exceed 4, so a file named just ".ttl" does not count.
    return name.size() > 4 && name.substr(name.size() - 4) == ".ttl";
}

// A file that cannot be looked at counts as changed until it can.
std::uint64_t fileStamp(int folder, const std::string& path, const std::string& name)
{
    struct stat info { };
    // Without AT_SYMLINK_NOFOLLOW a link is followed, so the stamp is that of its target.
    if (fstatat(folder, path.c_str(), &info, 0) != 0)
        return mix(0xcbf29ce484222325ULL, name.c_str());
    return entryStamp(name.c_str(), info);
}

} // namespace

std::vector<std::string> searchFolders(const std::optional<std::string>& path)
{
    const char* variable = std::getenv("LV2_PATH");
    // A given `path` wins even when it is empty, while an empty LV2_PATH counts as not set.
    const std::string text = path ? *path : (variable && *variable ? variable : kStandardPath);
    std::vector<std::string> folders;
    std::size_t start = 0;
    // Runs once more when `start` equals the size, for the piece after a last colon. Empty pieces
    // and repeats are dropped: "/a/:/b::/a" gives "/a" and "/b".
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(':', start), text.size());
        std::string folder = expandHome(text.substr(start, end - start));
        // Trailing slashes go so that "/a/" and "/a" compare equal and joined paths get a single
        // slash; "/" itself stays.
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        if (!folder.empty() && std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(std::move(folder));
        start = end + 1;
    }
    return folders;
}

// The reverse of the splitting in `searchFolders`: "/a" and "/b" become "/a:/b".
std::string joinedPath(const std::vector<std::string>& folders)
{
    std::string joined;
    for (const auto& folder : folders)
        joined += (joined.empty() ? "" : ":") + folder;
    return joined;
}

BundleFinder::BundleFinder(std::optional<std::size_t> watchLimit)
    : m_watch(watchLimit)
{
}

std::optional<std::vector<BundleOnDisk>> BundleFinder::find(const std::vector<std::string>& folders)
{
    // Collected before anything is looked at: watches that ended are dropped first, so `watching`
    // answers for the present, and a change made during this find is left for the next one.
    const BundleWatch::Changes changes = m_watch.collect();
    bool changed = false;
    follow(folders, changed);
    for (Folder& folder : m_folders) {
        // A folder is walked again when its watch saw a change or cannot be trusted: its path may
        // lead elsewhere now (a folder above it renamed), or it was never watched.
        auto identity = identityOf(folder.path);
        if (!folder.walked || changes.overflowed || identity != folder.identity
            || !m_watch.watching(folder.path) || changes.folders.contains(folder.path)) {
            folder.identity = std::move(identity);
            changed = walk(folder, changes) || changed;
            continue;
        }
        // The folder's own watch saw nothing, so its set of names still holds. Only entries that
        // are unwatched, hold linked Turtle files or saw a change themselves are looked at again.
        std::erase_if(folder.entries, [&](Entry& entry) {
            const std::string path = folder.path + "/" + entry.name;
            if (watched(folder, entry) && !changes.folders.contains(path))
                return false;
            auto now = look(path, entry.name, &entry);
            if (!now) {
                m_watch.unwatch(path);
                // The loss of a folder that was no bundle does not alter the result.
                changed = changed || entry.listing.isBundle;
                return true;
            }
            changed = changed || now->stamp != entry.stamp || now->listing.isBundle != entry.listing.isBundle;
            entry = std::move(*now);
            return false;
        });
    }
    if (!changed)
        return std::nullopt;
    std::vector<BundleOnDisk> found;
    for (const Folder& folder : m_folders) {
        for (const Entry& entry : folder.entries) {
            if (entry.listing.isBundle)
                found.push_back({ folder.path + "/" + entry.name, entry.stamp });
        }
    }
    return found;
}

// Takes the folders to search, keeping what is known of those searched before.
void BundleFinder::follow(const std::vector<std::string>& folders, bool& changed)
{
    // Order counts too, because the result lists the bundles in the order of the folders.
    const bool same = folders.size() == m_folders.size()
        && std::equal(folders.begin(), folders.end(), m_folders.begin(),
            [](const std::string& path, const Folder& folder) { return path == folder.path; });
    if (same)
        return;
    changed = true;
    // Done before the entries are moved below, while the old paths are still readable; it also
    // frees watches for new folders under the limit.
    for (const Folder& folder : m_folders) {
        if (std::find(folders.begin(), folders.end(), folder.path) == folders.end())
            forget(folder);
    }
    std::vector<Folder> now;
    for (const auto& path : folders) {
        const auto known = std::find_if(m_folders.begin(), m_folders.end(),
            [&path](const Folder& folder) { return folder.path == path; });
        if (known != m_folders.end())
            now.push_back(std::move(*known));
        else
            now.push_back({ path, false, std::nullopt, {} });
    }
    m_folders = std::move(now);
}

void BundleFinder::forget(const Folder& folder)
{
    for (const Entry& entry : folder.entries)
        m_watch.unwatch(folder.path + "/" + entry.name);
    m_watch.unwatch(folder.path);
}

// Says whether a silent watch proves the entry unchanged. With a linked Turtle file it does not,
// since the target can be written without an event in the bundle.
bool BundleFinder::watched(const Folder& folder, const Entry& entry) const
{
    return !entry.listing.linked && m_watch.watching(folder.path + "/" + entry.name);
}

// Reads the folder's listing again; an entry its watch saw no change in is kept as it was.
// Whether its bundles changed.
bool BundleFinder::walk(Folder& folder, const BundleWatch::Changes& changes)
{
    folder.walked = true;
    // Watched before it is read: a change made meanwhile is seen at the next find.
    m_watch.watch(folder.path);
    std::vector<Entry> entries;
    auto known = folder.entries.begin();
    bool changed = false;
    // For an entry whose name is no longer listed: its watch is given up, and it counts as a
    // change only if it was a bundle.
    const auto drop = [&](const Entry& gone) {
        changed = changed || gone.listing.isBundle;
        m_watch.unwatch(folder.path + "/" + gone.name);
    };
    for (auto& name : subfolders(folder.path)) {
        for (; known != folder.entries.end() && known->name < name; ++known)
            drop(*known);
        const bool isKnown = known != folder.entries.end() && known->name == name;
        const std::string path = folder.path + "/" + name;
        // An event in the parent that names the entry also rules out keeping it, as another folder
        // may now stand under the same name.
        if (isKnown && !changes.overflowed && watched(folder, *known) && !changes.folders.contains(path)
            && !changes.entries.contains(path)) {
            entries.push_back(std::move(*known++));
            continue;
        }
        // `look` reads the known entry through the pointer, so that entry may be moved from only
        // afterwards.
        auto now = look(path, std::move(name), isKnown ? &*known : nullptr);
        const Entry before = isKnown ? std::move(*known++) : Entry {};
        if (!now) {
            m_watch.unwatch(path);
            changed = changed || before.listing.isBundle;
            continue;
        }
        // A new folder is compared with an empty entry. If it is no bundle, both stamps are 0 and
        // nothing counts as changed.
        changed = changed || now->listing.isBundle != before.listing.isBundle || now->stamp != before.stamp;
        entries.push_back(std::move(*now));
    }
    for (; known != folder.entries.end(); ++known)
        drop(*known);
    folder.entries = std::move(entries);
    return changed;
}

// The names of what may be a folder in `path` (a folder, a link, or unknown), by name.
std::vector<std::string> BundleFinder::subfolders(const std::string& path)
{
    std::vector<std::string> names;
    if (const Directory listing = openDirectory(AT_FDCWD, path.c_str())) {
        while (const dirent* entry = readdir(listing.get())) {
            // Names starting with a dot are skipped, "." and ".." among them. Links and entries of
            // unknown type stay in, and `look` settles with stat whether they lead to a folder.
            if (!isHidden(entry->d_name) && entry->d_type != DT_REG)
                names.emplace_back(entry->d_name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The folder at `path` as it is now, its listing taken from `known` while its folder is as it
// was; nothing when it is no folder.
std::optional<BundleFinder::Entry> BundleFinder::look(
    const std::string& path, std::string name, const Entry* known)
{
    // Watched before it is read, so a change made during the reading raises an event for the next
    // find. If no watch can be had, the entry is simply looked at each time.
    m_watch.watch(path);
    struct stat info { };
    if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return std::nullopt;
    Entry entry;
    entry.name = std::move(name);
    // The fixed name "." keeps the folder's own name out of the stamp; renames are noticed by
    // `walk`, which compares names.
    const std::uint64_t folderStamp = entryStamp(".", info);
    entry.listing
        = known && known->listing.folderStamp == folderStamp ? known->listing : list(path, folderStamp);
    // The stamp of a folder that is no bundle stays 0, so changes inside it are not reported until
    // a manifest.ttl appears.
    if (entry.listing.isBundle) {
        entry.stamp = folderStamp;
        for (const auto& file : entry.listing.turtle) {
            std::string filePath = path;
            filePath += '/';
            filePath += file;
            // Added rather than chained, so the order in which readdir gave the files does not
            // matter.
            entry.stamp += fileStamp(AT_FDCWD, filePath, file);
        }
    }
    return entry;
}

// Inode numbers are unique only within a device, so both are needed to tell whether the path still
// leads to the same folder.
std::optional<std::pair<std::uint64_t, std::uint64_t>> BundleFinder::identityOf(const std::string& path)
{
    struct stat info { };
    if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return std::nullopt;
    return std::pair { std::uint64_t(info.st_dev), std::uint64_t(info.st_ino) };
}

BundleFinder::Listing BundleFinder::list(const std::string& path, std::uint64_t folderStamp)
{
    Listing listing;
    // The stamp was taken before the folder is read, so a change made while reading gives a
    // different stamp at the next look and the listing is made again.
    listing.folderStamp = folderStamp;
    const Directory bundle = openDirectory(AT_FDCWD, path.c_str());
    if (!bundle)
        return listing;
    // This descriptor still belongs to `bundle` and must not be closed here.
    const int fd = dirfd(bundle.get());
    while (const dirent* entry = readdir(bundle.get())) {
        const std::string_view file = entry->d_name;
        listing.isBundle = listing.isBundle || file == "manifest.ttl";
        if (isHidden(entry->d_name) || !isTurtle(file))
            continue;
        listing.turtle.emplace_back(file);
        struct stat info { };
        // Some file systems do not report the type, and then the file itself is asked. If that
        // fails it is taken for a link, which only means that the bundle is looked at every time.
        const bool link = entry->d_type == DT_LNK
            || (entry->d_type == DT_UNKNOWN
                && (fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || S_ISLNK(info.st_mode)));
        listing.linked = listing.linked || link;
    }
    return listing;
}

} // namespace au::lv2
