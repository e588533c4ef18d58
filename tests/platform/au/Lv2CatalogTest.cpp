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
#include <gtest/gtest.h>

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
