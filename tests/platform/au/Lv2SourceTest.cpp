/*
 * Checks how installed LV2 plug-ins are listed, given codes, loaded and refused. The Lv2Source
 * tests look at scans of the system's bundles, while the BrokenBundles tests point a source of
 * their own at a temporary folder in which one plug-in has lost its binary, one has a binary that
 * cannot be opened and one is whole. A scan yields components, findLv2 picks one by its URI, and
 * makeLv2 turns it into a unit or gives back an error. The base set-up has to run first, since the
 * derived one copies the bundles it looks for.
 */
#include "AuSignals.h"
#include "platform/oslog/LogCapture.h"
#include "support/Lv2Plugins.h"

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>

namespace au::test {
namespace {

using namespace olbrix::test;

namespace fs = std::filesystem;

const fs::path kSystemBundles = "/usr/lib/lv2";

oslog::Logger lv2Logger()
{
    return oslog::Logger("org.olbrix.olbrix", "lv2");
}

class Lv2Source : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::exists(kSystemBundles / "amp-swh.lv2") || !fs::exists(kSystemBundles / "fil4.lv2"))
            GTEST_SKIP() << "swh-lv2 and x42-plugins are not installed (scripts/setup.sh installs them)";
    }
};

TEST_F(Lv2Source, ListsTheInstalledSwhAndX42EffectsWithTheirMakers)
{
    const auto& components = installedLv2();
    struct Expected {
        const char* uri;
        const char* name;
        const char* maker;
    };
    const Expected expected[] = {
        { kSwhAmp, "Simple amplifier", "Steve Harris" },
        { kSwhDelay, "Simple delay line, noninterpolating", "Steve Harris" },
        { kX42EqStereo, "x42-eq - Parametric Equalizer Stereo", "Robin Gareus" },
        { kX42LimiterStereo, "x42-dpl - Digital Peak Limiter Stereo", "Robin Gareus" },
    };
    for (const auto& e : expected) {
        const auto found = findLv2(components, e.uri);
        ASSERT_TRUE(found) << e.uri;
        EXPECT_EQ(found->name, e.name);
        EXPECT_EQ(found->manufacturerName, e.maker);
        EXPECT_EQ(found->description.type, kTypeEffect);
        EXPECT_FALSE(found->isSandboxSafe); // runs inside OLBRIX
        EXPECT_FALSE(found->hasCustomView);
        EXPECT_FALSE(found->isV3());
    }
    // The loop above has already asserted that this URI is found, so the result can be used here
    // without another check.
    EXPECT_FALSE(findLv2(components, kX42EqStereo)->versionString.empty());

    // No two plug-ins share codes, and generators and analysers are left out.
    std::set<std::pair<FourCharCode, FourCharCode>> codes;
    // The set's insert reports false in second when the pair is already there, so a clash is
    // pinned on the later of the two plug-ins by name.
    for (const auto& component : components)
        EXPECT_TRUE(
            codes.insert({ component.description.subtype, component.description.manufacturer }).second)
            << component.name;
    EXPECT_FALSE(findLv2(components, "http://plugin.org.uk/swh-plugins/sinCos"));
}

TEST_F(Lv2Source, CodesAreTheSameOnAFreshScan)
{
    const auto again = lv2::Source({ std::nullopt, lv2Logger() }).scan();
    // Fatal on purpose: the loop below uses one index for both lists, and a shorter installed list
    // would be read past its end. Comparing by index also means that the order of the list must
    // repeat, not just its content.
    ASSERT_EQ(again.size(), installedLv2().size());
    for (std::size_t i = 0; i < again.size(); ++i) {
        EXPECT_EQ(again[i].description, installedLv2()[i].description);
        EXPECT_EQ(again[i].name, installedLv2()[i].name);
    }
}

// A private plug-in folder with copies of system bundles, some broken on purpose.
class BrokenBundles : public Lv2Source {
protected:
    void SetUp() override
    {
        Lv2Source::SetUp();
        // GTEST_SKIP leaves only the base SetUp, so control comes back here even when the bundles
        // are absent. Without this return fs::copy would throw on the missing source folders.
        if (IsSkipped())
            return;
        ASSERT_TRUE(m_folder.isValid());
        m_path = m_folder.path().toStdString();
        copy("amp-swh.lv2");
        // Only the binary goes. The rest of the bundle stays, so the scan can still name the
        // plug-in in its message.
        fs::remove(fs::path(m_path) / "amp-swh.lv2" / "plugin-linux.so");
        copy("delay-swh.lv2");
        copy("decimator-swh.lv2");
        // A binary that is there but is no library.
        std::ofstream(fs::path(m_path) / "decimator-swh.lv2" / "plugin-linux.so", std::ios::trunc)
            << "not a library";
    }

    void copy(const char* bundle)
    {
        fs::copy(kSystemBundles / bundle, fs::path(m_path) / bundle, fs::copy_options::recursive);
    }

    // Each test gets a new folder, removed with everything in it when the fixture is destroyed, so
    // damage done by one test does not reach another.
    QTemporaryDir m_folder;
    std::string m_path;
};

TEST_F(BrokenBundles, APluginWithoutItsBinaryIsLeftOutOnceWithItsReasonAndTheOthersStillLoad)
{
    // The capture has to exist before the scan, because the message expected below is logged while
    // scanning.
    oslog::LogCapture log("lv2");
    lv2::Source source({ m_path, lv2Logger() });
    const auto components = source.scan();
    EXPECT_FALSE(findLv2(components, kSwhAmp));
    ASSERT_TRUE(findLv2(components, kSwhDelay));
    const std::string missing = "left out Simple amplifier <" + std::string(kSwhAmp) + ">: its binary "
        + m_path + "/amp-swh.lv2/plugin-linux.so is missing";
    EXPECT_EQ(log.messages(), std::vector<std::string> { missing });

    // Rescanned: the same list, nothing logged again.
    EXPECT_EQ(source.scan().size(), components.size());
    EXPECT_EQ(log.messages().size(), 1U);

    // The whole plug-in must not only be listed next to the broken one but also render: 1024
    // frames in blocks of 512, so two blocks.
    auto delay = makeLv2(*findLv2(components, kSwhDelay));
    ASSERT_NE(delay, nullptr);
    delay->setRenderFormat(48000, 2);
    delay->allocateRenderResources();
    auto signal = Signal::sine(2, 1024, 440, 0.25, 48000);
    EXPECT_TRUE(processInBlocks(*delay, signal, 512));
}

TEST_F(BrokenBundles, APluginThatDoesNotStartIsRefusedWithTheReason)
{
    // The scan lists this plug-in although its binary is useless, since the file is present; the
    // fault only shows when makeLv2 tries to open it.
    const auto components = lv2::Source({ m_path, lv2Logger() }).scan();
    const auto decimator = findLv2(components, "http://plugin.org.uk/swh-plugins/decimator");
    ASSERT_TRUE(decimator);
    std::optional<Error> error;
    EXPECT_EQ(makeLv2(*decimator, &error), nullptr);
    ASSERT_TRUE(error);
    // The tail is the dynamic loader's own wording. It says "file too short" because the 13 bytes
    // written by SetUp are fewer than a library's header needs.
    EXPECT_EQ(error->description(),
        "its binary could not be opened (" + m_path + "/decimator-swh.lv2/plugin-linux.so: file too short)");
}

// A binary that did not open is not tried again in the run: the next scan lists its plug-in as
// unavailable with the reason, and a load answers with it at once, even once the file is mended.
TEST_F(BrokenBundles, APluginWhoseBinaryDidNotOpenIsUnavailableForTheRestOfTheRun)
{
    const std::string uri = "http://plugin.org.uk/swh-plugins/decimator";
    lv2::Source source({ m_path, lv2Logger() });
    const auto before = findLv2(source.scan(), uri);
    ASSERT_TRUE(before);
    EXPECT_FALSE(before->unavailableReason) << "not known before its first load";
    std::optional<Error> first;
    ASSERT_EQ(makeLv2(*before, &first), nullptr);
    ASSERT_TRUE(first);

    const auto after = findLv2(source.scan(), uri);
    ASSERT_TRUE(after);
    // An empty optional never equals a string, so this also proves that a reason was given.
    EXPECT_EQ(after->unavailableReason, first->description());
    EXPECT_TRUE(findLv2(source.scan(), kSwhDelay)->unavailableReason == std::nullopt) << "the others load";

    // The good binary goes back so that the refusals below can only come from the remembered
    // failure. The broken file still exists, and without overwrite_existing the copy would throw.
    fs::copy(kSystemBundles / "decimator-swh.lv2" / "plugin-linux.so",
        fs::path(m_path) / "decimator-swh.lv2" / "plugin-linux.so", fs::copy_options::overwrite_existing);
    // The first component was listed before the failure and carries no reason, the second carries
    // one. Both must be refused alike, so the answer cannot hang on what the component itself
    // says.
    for (const auto& component : { *before, *after }) {
        std::optional<Error> again;
        EXPECT_EQ(makeLv2(component, &again), nullptr);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->description(), first->description());
        EXPECT_EQ(again->code(), kErrorInstanceRefused);
    }
}

} // namespace
} // namespace au::test
