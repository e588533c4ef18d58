/*
 * Redirects HOME, the XDG variables and QSettings into a temporary tree: one root for the run,
 * then a numbered subfolder while a test runs, then the root again. Both stages go through
 * pointUserFoldersAt and share g_root, so isolateUserFolders must run before the first test
 * starts.
 */
#include "support/main/TestFolders.h"

#include <QSettings>
#include <QString>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace olbrix::test {

namespace {
std::filesystem::path g_root;

void removeRoot()
{
    // The error_code overload keeps a failed removal from throwing during exit.
    std::error_code ec;
    if (!g_root.empty())
        std::filesystem::remove_all(g_root, ec);
}

// Creates missing parents too and accepts a folder that already exists, so each variable names a
// real directory.
std::string made(const std::filesystem::path& path)
{
    std::filesystem::create_directories(path);
    return path.string();
}

// QStandardPaths and QDir read the variables afresh at each call; QSettings keeps the folder it
// found first, so it is told.
void pointUserFoldersAt(const std::filesystem::path& home)
{
    setenv("HOME", made(home).c_str(), 1);
    const std::string config = made(home / ".config");
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("XDG_DATA_HOME", made(home / ".local/share").c_str(), 1);
    setenv("XDG_CACHE_HOME", made(home / ".cache").c_str(), 1);
    for (const auto format : { QSettings::NativeFormat, QSettings::IniFormat })
        QSettings::setPath(format, QSettings::UserScope, QString::fromStdString(config));
}

class FoldersPerTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        // Counting up before use names the folders test-1, test-2 and so on, so a repeated test
        // gets a new one.
        m_home = g_root / ("test-" + std::to_string(++m_started));
        pointUserFoldersAt(m_home);
    }

    // The test's objects are gone by now; what runs between tests has the run's folders.
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        // Pointed back before the removal, so the variables never name a deleted folder.
        pointUserFoldersAt(g_root);
        std::error_code ec;
        std::filesystem::remove_all(m_home, ec);
    }

    std::filesystem::path m_home;
    unsigned long m_started = 0;
};
} // namespace

void isolateUserFolders()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "olbrix-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so afterwards pattern holds the real path.
    if (!mkdtemp(pattern.data()))
        std::abort();
    g_root = pattern;
    pointUserFoldersAt(g_root);
    setenv("XDG_RUNTIME_DIR", made(g_root / "runtime").c_str(), 1);
    std::filesystem::permissions(g_root / "runtime", std::filesystem::perms::owner_all);
    std::atexit(removeRoot);
}

std::filesystem::path runFolder()
{
    return g_root;
}

void giveEachTestItsOwnFolders()
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new FoldersPerTest);
}

} // namespace olbrix::test
