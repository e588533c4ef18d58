#include "support/main/TestFolders.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace olbrix::test {

namespace {
std::string g_root;

void removeRoot()
{
    std::error_code ec;
    if (!g_root.empty())
        std::filesystem::remove_all(g_root, ec);
}
} // namespace

void isolateUserFolders()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "olbrix-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        std::abort();
    g_root = pattern;
    const auto sub = [](const char* name) {
        auto path = std::filesystem::path(g_root) / name;
        std::filesystem::create_directories(path);
        return path.string();
    };
    setenv("HOME", g_root.c_str(), 1);
    setenv("XDG_CONFIG_HOME", sub(".config").c_str(), 1);
    setenv("XDG_DATA_HOME", sub(".local/share").c_str(), 1);
    setenv("XDG_CACHE_HOME", sub(".cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", sub("runtime").c_str(), 1);
    std::filesystem::permissions(
        std::filesystem::path(g_root) / "runtime", std::filesystem::perms::owner_all);
    std::atexit(removeRoot);
}

} // namespace olbrix::test
