#include "platform/au/lv2/Lv2Source.h"
#include "platform/oslog/LogCapture.h"
#include "support/Lv2Plugins.h"
#include "support/Lv2Population.h"

#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace au::test {
namespace {

using namespace olbrix::test;

namespace fs = std::filesystem;

constexpr int kPopulation = 2000;

const fs::path kTestBundle = fs::path(OLBRIX_TEST_LV2_PATH) / "olbrix-test.lv2";
const fs::path kSharedBinary = kTestBundle / "olbrix_test_lv2.so";

const Component* named(const std::vector<Component>& components, const std::string& uri)
{
    const auto found = std::find_if(
        components.begin(), components.end(), [&uri](const Component& c) { return c.formatID == uri; });
    return found == components.end() ? nullptr : &*found;
}

// A user's folder of 2,000 plug-ins, all read once for the whole suite; each test works on a
// copy of the catalogue's folder of its own, so the first scan of each is the expensive one.
class Lv2Catalog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_path = m_folder.path().toStdString();
        writePopulation(m_path, kPopulation, kSharedBinary);
    }

    lv2::Source::Options options() const { return { m_path, oslog::Logger("org.olbrix.olbrix", "lv2") }; }

    // Writes the data file anew and marks it written a second later than it was, as an editor's
    // save a second later does.
    void rewrite(int index, const std::string& name)
    {
        const auto file = populationBundle(m_path, index) / "plugin.ttl";
        const auto before = fs::last_write_time(file);
        writePopulationData(m_path, index, name);
        fs::last_write_time(file, before + std::chrono::seconds(1));
    }

    QTemporaryDir m_folder;
    std::string m_path;
};

TEST_F(Lv2Catalog, ListsEveryPluginOfTheFolderAndFollowsBundlesAddedRemovedAndChanged)
{
    lv2::Source catalog(options());
    const auto first = catalog.scan();
    ASSERT_EQ(first.size(), std::size_t(kPopulation));
    const Component* some = named(first, populationURI(1234));
    ASSERT_NE(some, nullptr);
    EXPECT_EQ(some->name, "Population 1234");
    EXPECT_EQ(some->manufacturerName, "Population Audio");
    EXPECT_EQ(some->versionString, "1.34");

    writePopulationBundle(m_path, kPopulation, kSharedBinary);
    fs::remove_all(populationBundle(m_path, 7));
    rewrite(42, "Renamed Forty-Two");
    const auto after = catalog.scan();
    EXPECT_EQ(after.size(), std::size_t(kPopulation));
    EXPECT_NE(named(after, populationURI(kPopulation)), nullptr) << "a new bundle appears";
    EXPECT_EQ(named(after, populationURI(7)), nullptr) << "a removed bundle disappears";
    ASSERT_NE(named(after, populationURI(42)), nullptr);
    EXPECT_EQ(named(after, populationURI(42))->name, "Renamed Forty-Two") << "a changed bundle is read again";
}

// The catalogue answers from what it read: a bundle whose files are as they were (same names,
// inodes, sizes and times) is not read again, even when a byte changed behind its back.
TEST_F(Lv2Catalog, ABundleWhoseFilesAreAsTheyWereIsNotReadAgain)
{
    lv2::Source catalog(options());
    ASSERT_NE(named(catalog.scan(), populationURI(5)), nullptr);
    const auto file = populationBundle(m_path, 5) / "plugin.ttl";
    const auto written = fs::last_write_time(file);
    writePopulationData(m_path, 5, "Population X"); // as long as its name was
    fs::last_write_time(file, written);
    const auto again = catalog.scan();
    ASSERT_NE(named(again, populationURI(5)), nullptr);
    EXPECT_EQ(named(again, populationURI(5))->name, "Population 5");
}

TEST_F(Lv2Catalog, BrokenTurtleIsRefusedOnceWithItsRealReason)
{
    oslog::LogCapture log("lv2");
    lv2::Source catalog(options());
    ASSERT_EQ(catalog.scan().size(), std::size_t(kPopulation));
    ASSERT_TRUE(log.messages().empty());

    // Ports cut off halfway, as a failed write leaves them; and a manifest that is no Turtle.
    const auto data = populationBundle(m_path, 3) / "plugin.ttl";
    const auto size = fs::file_size(data);
    fs::resize_file(data, size - 40);
    std::ofstream(populationBundle(m_path, 9) / "manifest.ttl", std::ios::app) << "<urn:x> lv2:binary";
    for (int scan = 0; scan < 3; ++scan) {
        const auto listed = catalog.scan();
        EXPECT_EQ(listed.size(), std::size_t(kPopulation - 2));
        EXPECT_EQ(named(listed, populationURI(3)), nullptr);
        EXPECT_EQ(named(listed, populationURI(9)), nullptr);
    }
    const auto messages = log.messages();
    ASSERT_EQ(messages.size(), 2U) << "once each, however often it is scanned";
    const std::string broken
        = "left out <" + populationURI(3) + ">: its file " + data.string() + " is not valid Turtle (line ";
    const std::string bundle = "left out the bundle " + populationBundle(m_path, 9).string() + ": its file "
        + (populationBundle(m_path, 9) / "manifest.ttl").string() + " is not valid Turtle (line ";
    EXPECT_TRUE(std::any_of(
        messages.begin(), messages.end(), [&](const std::string& m) { return m.rfind(broken, 0) == 0; }))
        << messages[0] << "\n"
        << messages[1];
    EXPECT_TRUE(std::any_of(
        messages.begin(), messages.end(), [&](const std::string& m) { return m.rfind(bundle, 0) == 0; }))
        << messages[0] << "\n"
        << messages[1];
    for (const auto& message : messages)
        EXPECT_EQ(message.find("audio input"), std::string::npos) << message;

    writePopulationData(m_path, 3, "Population 3 Mended");
    fs::last_write_time(data, fs::last_write_time(data) + std::chrono::seconds(2));
    const auto mended = catalog.scan();
    ASSERT_NE(named(mended, populationURI(3)), nullptr);
    EXPECT_EQ(named(mended, populationURI(3))->name, "Population 3 Mended");
}

// Units are made from what is installed at the time: a plug-in whose bundle went since the list
// was made is refused with why, and one installed since is made.
TEST_F(Lv2Catalog, APluginIsMadeFromWhatIsInstalledWhenItLoads)
{
    fs::copy(kTestBundle, fs::path(m_path) / "olbrix-test.lv2", fs::copy_options::recursive);
    lv2::Source catalog(options());
    const auto listed = catalog.scan();
    const Component* worker = named(listed, "urn:olbrix:test:worker-gain");
    ASSERT_NE(worker, nullptr);
    EXPECT_NE(makeLv2(*worker), nullptr);

    fs::remove_all(fs::path(m_path) / "olbrix-test.lv2");
    EXPECT_EQ(named(catalog.scan(), "urn:olbrix:test:worker-gain"), nullptr);
    std::optional<Error> error;
    EXPECT_EQ(makeLv2(*worker, &error), nullptr);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->description(), "it is no longer installed");

    fs::copy(kTestBundle, fs::path(m_path) / "olbrix-test.lv2", fs::copy_options::recursive);
    const auto back = catalog.scan();
    ASSERT_NE(named(back, "urn:olbrix:test:worker-gain"), nullptr);
    EXPECT_NE(makeLv2(*named(back, "urn:olbrix:test:worker-gain")), nullptr);
}

// lilv closes a plug-in's library with its last instance; loading it again each time a plug-in
// was added kept about 12 kB of heap a time. Once used, the library stays for the run.
TEST_F(Lv2Catalog, APluginsLibraryStaysLoadedAfterItsLastUnitGoes)
{
    const fs::path bundle = fs::path(m_path) / "olbrix-test.lv2";
    fs::copy(kTestBundle, bundle, fs::copy_options::recursive);
    const std::string library = (bundle / "olbrix_test_lv2.so").string();
    ASSERT_EQ(dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr) << "this copy was never loaded";
    lv2::Source catalog(options());
    const auto listed = catalog.scan();
    const Component* worker = named(listed, "urn:olbrix:test:worker-gain");
    ASSERT_NE(worker, nullptr);
    ASSERT_NE(makeLv2(*worker), nullptr);
    void* held = dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(held, nullptr);
    if (held)
        dlclose(held);
}

// What the user does to the plug-in folders while OLBRIX runs, and what the next scan must list.
struct FolderChange {
    const char* what;
    std::function<void(const fs::path& folder, const fs::path& later)> make;
    std::function<void(const std::vector<Component>&)> check;
};

// Outside every folder searched: a change to it shows in no watched folder.
fs::path linkTarget(const fs::path& later)
{
    return later.string() + "-data.ttl";
}

std::vector<FolderChange> folderChanges()
{
    const auto renamed = [](const fs::path& folder, int index, const std::string& name) {
        const auto file = populationBundle(folder, index) / "plugin.ttl";
        const auto before = fs::last_write_time(file);
        writePopulationData(folder, index, name);
        fs::last_write_time(file, before + std::chrono::seconds(1));
    };
    const auto nameOf = [](const std::vector<Component>& listed, int index) {
        const Component* found = named(listed, populationURI(index));
        return found ? found->name : std::string("(not listed)");
    };
    return {
        { "a bundle installed",
            [](const fs::path& folder, const fs::path&) {
                writePopulationBundle(folder, kPopulation, kSharedBinary);
            },
            [](const std::vector<Component>& listed) {
                EXPECT_NE(named(listed, populationURI(kPopulation)), nullptr);
            } },
        { "a bundle removed",
            [](const fs::path& folder, const fs::path&) { fs::remove_all(populationBundle(folder, 7)); },
            [](const std::vector<Component>& listed) {
                EXPECT_EQ(named(listed, populationURI(7)), nullptr);
            } },
        { "a Turtle file written",
            [renamed](const fs::path& folder, const fs::path&) { renamed(folder, 42, "Forty-Two"); },
            [nameOf](const std::vector<Component>& listed) { EXPECT_EQ(nameOf(listed, 42), "Forty-Two"); } },
        { "a bundle put in place by a rename",
            [](const fs::path& folder, const fs::path&) {
                const fs::path staged = folder / ".staged";
                writePopulationBundle(staged, 43, kSharedBinary);
                writePopulationData(staged, 43, "Forty-Three Anew");
                fs::remove_all(populationBundle(folder, 43));
                fs::rename(populationBundle(staged, 43), populationBundle(folder, 43));
                fs::remove_all(staged);
            },
            [nameOf](const std::vector<Component>& listed) {
                EXPECT_EQ(nameOf(listed, 43), "Forty-Three Anew");
            } },
        { "a Turtle file made a link to a file elsewhere",
            [](const fs::path& folder, const fs::path& later) {
                const fs::path target = linkTarget(later);
                const fs::path data = populationBundle(folder, 44) / "plugin.ttl";
                writePopulationData(folder, 44, "Forty-Four Linked");
                fs::rename(data, target);
                fs::create_symlink(target, data);
            },
            [nameOf](const std::vector<Component>& listed) {
                EXPECT_EQ(nameOf(listed, 44), "Forty-Four Linked");
            } },
        { "the file it links to written",
            [](const fs::path& folder, const fs::path& later) {
                const fs::path target = linkTarget(later);
                const auto before = fs::last_write_time(target);
                const auto size = fs::file_size(target);
                writePopulationData(folder, 44, "Forty-Four Again");
                fs::resize_file(target, size);
                fs::last_write_time(target, before + std::chrono::seconds(1));
            },
            [nameOf](const std::vector<Component>& listed) {
                EXPECT_EQ(nameOf(listed, 44), "Forty-Four Again");
            } },
        { "a folder on the path made after the first scan",
            [](const fs::path&, const fs::path& later) {
                writePopulationBundle(later, kPopulation + 1, kSharedBinary);
            },
            [](const std::vector<Component>& listed) {
                EXPECT_NE(named(listed, populationURI(kPopulation + 1)), nullptr);
            } },
        { "that folder moved away and another put in its place",
            [](const fs::path&, const fs::path& later) {
                fs::rename(later, later.string() + "-old");
                writePopulationBundle(later, kPopulation + 2, kSharedBinary);
            },
            [](const std::vector<Component>& listed) {
                EXPECT_EQ(named(listed, populationURI(kPopulation + 1)), nullptr);
                EXPECT_NE(named(listed, populationURI(kPopulation + 2)), nullptr);
            } },
    };
}

// The catalogue watches the folders so that a scan with nothing changed looks at no bundle; what
// it cannot watch (the user's watch limit reached, or no watch at all) it looks at on each scan.
// Either way every change a user makes while it runs is listed by the next scan, and a scan with
// nothing changed answers with the very list it gave before.
class Lv2CatalogWatch : public Lv2Catalog,
                        public ::testing::WithParamInterface<std::optional<std::size_t>> { };

TEST_P(Lv2CatalogWatch, EveryChangeMadeWhileItRunsIsListedAtTheNextScan)
{
    const fs::path later = fs::path(m_path).parent_path() / (fs::path(m_path).filename().string() + "-later");
    const auto removeLater = [&later] {
        fs::remove_all(later);
        fs::remove_all(later.string() + "-old");
        fs::remove(linkTarget(later));
    };
    removeLater();
    lv2::Source catalog(
        { m_path + ":" + later.string(), oslog::Logger("org.olbrix.olbrix", "lv2"), GetParam() });
    const auto first = catalog.listing();
    ASSERT_EQ(first->size(), std::size_t(kPopulation));
    EXPECT_EQ(catalog.listing(), first) << "nothing changed";
    for (const auto& change : folderChanges()) {
        SCOPED_TRACE(change.what);
        const auto before = catalog.listing();
        change.make(m_path, later);
        const auto after = catalog.listing();
        change.check(*after);
        EXPECT_EQ(catalog.listing(), after) << "nothing changed since";
    }
    removeLater();
}

INSTANTIATE_TEST_SUITE_P(Watches, Lv2CatalogWatch,
    ::testing::Values(std::nullopt, std::optional<std::size_t>(0), std::optional<std::size_t>(40)),
    [](const auto& info) {
        return info.param ? "AtMost" + std::to_string(*info.param) + "Watches"
                          : std::string("AsManyAsTheSystemAllows");
    });

TEST_F(Lv2Catalog, AStoppedCatalogueAnswersWithWhatItKnewAndReadsNothingMore)
{
    lv2::Source catalog(options());
    ASSERT_EQ(catalog.scan().size(), std::size_t(kPopulation));
    catalog.stop();
    writePopulationBundle(m_path, kPopulation, kSharedBinary);
    const auto stopped = catalog.scan();
    EXPECT_EQ(stopped.size(), std::size_t(kPopulation));
    EXPECT_EQ(named(stopped, populationURI(kPopulation)), nullptr);

    lv2::Source never(options());
    never.stop();
    EXPECT_TRUE(never.scan().empty());
}

} // namespace
} // namespace au::test
