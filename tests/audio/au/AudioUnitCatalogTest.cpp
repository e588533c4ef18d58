/*
 * Checks how installed components become the list of effects a user can pick from. Most tests fill
 * a local component manager, directly or through a source that it asks for components, and compare
 * the descriptors the catalogue returns: their order, their identity by format and id, and their
 * labels and flags. Others follow the shared catalogue object, which must stay the same until
 * something installed changes. The last two list the built-in effects and the LV2 plug-ins present
 * on the machine, and the LV2 one is skipped where there are none.
 */
#include "audio/AudioUnitCatalog.h"

#include "platform/au/BuiltInEffects.h"
#include "platform/au/ComponentManager.h"
#include "support/Lv2Plugins.h"
#include "support/Lv2Population.h"
#include "support/au/ControlledComponent.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

namespace olbrix {
namespace {

using au::fourCharCode;

// Makes a component that is only ever listed, so its instantiator never answers. The flags also
// decide two other fields: with 0 the component is sandbox safe and has no custom view, with any
// other value it is the reverse. The manufacturer code is the same for all, so two components with
// equal type and subtype get the same id whatever their maker's name.
au::Component component(
    au::FourCharCode type, const char (&subtype)[5], const char* maker, std::uint32_t flags, const char* name)
{
    auto made = test::ControlledComponent::makeComponent(
        { type, fourCharCode(subtype), fourCharCode("Mkr1"), flags, 0 }, name, maker,
        [](au::AudioUnit::Completion) {});
    made.versionString = "4.5.6";
    made.isSandboxSafe = flags == 0;
    made.hasCustomView = flags != 0;
    return made;
}

// Keeps the list's order, so a comparison checks the sorting as well as the contents.
QStringList names(const std::vector<AudioUnitDescriptor>& list)
{
    QStringList out;
    for (const auto& d : list)
        out << d.name;
    return out;
}

TEST(AudioUnitCatalog, NothingInstalledListsNothingAndOnlyEffectsListOnlyEffectRows)
{
    au::ComponentManager manager;
    EXPECT_TRUE(AudioUnitCatalog::installedEffects(manager).empty());
    manager.add(component(au::kTypeEffect, "aaaa", "Maker", 0, "One"));
    manager.add(component(au::kTypeEffect, "bbbb", "Maker", 0, "Two"));
    const auto list = AudioUnitCatalog::installedEffects(manager);
    ASSERT_EQ(list.size(), 2u);
    for (const auto& d : list)
        EXPECT_EQ(d.typeLabel, "Effect");
}

// The music effects are added first and last, so the expected order can only come from grouping by
// type, not from the order of adding alone.
TEST(AudioUnitCatalog, ListsEffectsThenMusicEffectsInInstalledOrderAndKeepsTheFirstOfAnId)
{
    au::ComponentManager manager;
    manager.add(component(au::kTypeMusicEffect, "mmmm", "Maker", 0, "Music"));
    manager.add(component(au::kTypeEffect, "zzzz", "Maker", 0, "Zed"));
    manager.add(component(au::kTypeEffect, "aaaa", "Maker", au::kComponentFlagIsV3, "Alpha"));
    // Type, subtype and manufacturer code match the earlier "zzzz", so this is the same id despite
    // its other name, maker and flags, and it is dropped.
    manager.add(component(au::kTypeEffect, "zzzz", "Other", au::kComponentFlagIsV3, "Zed again"));
    // The subtype is taken too, but the type is part of the id, so this one stays.
    manager.add(component(au::kTypeMusicEffect, "zzzz", "Maker", 0, "Music zed"));
    const auto list = AudioUnitCatalog::installedEffects(manager);
    EXPECT_EQ(names(list), QStringList({ "Zed", "Alpha", "Music", "Music zed" }));
    EXPECT_EQ(list[0].manufacturer, "Maker");
    EXPECT_EQ(list[2].typeLabel, "Music Effect");
}

TEST(AudioUnitCatalog, FillsEveryFieldFromTheComponent)
{
    au::ComponentManager manager;
    manager.add(component(au::kTypeEffect, "abcd", "Maker Co", au::kComponentFlagIsV3, "Shiny"));
    const auto list = AudioUnitCatalog::installedEffects(manager);
    ASSERT_EQ(list.size(), 1u);
    // The id is the three codes in hexadecimal, joined by colons: "abcd" gives 61626364 and "Mkr1"
    // gives 4d6b7231. The flags follow from the helper: a version 3 component here is not sandbox
    // safe and has a custom view.
    EXPECT_EQ(list[0],
        (AudioUnitDescriptor {
            "61756678:61626364:4d6b7231", "Shiny", "Maker Co", "Effect", true, false, true, "4.5.6" }));
}

// A component of another format is named by its id there; the same id in two formats is two
// effects.
TEST(AudioUnitCatalog, AnotherFormatsComponentIsListedUnderItsOwnIdentity)
{
    au::ComponentManager manager;
    auto amp = component(au::kTypeEffect, "ampl", "Example", 0, "Amp");
    amp.format = "lv2";
    amp.formatID = "urn:example:amp";
    manager.add(amp);
    // The twin differs in its format alone and so counts as a second effect. The third add repeats
    // both format and id and is dropped, which leaves two.
    auto twin = amp;
    twin.format = "other";
    manager.add(twin);
    manager.add(amp);
    const auto list = AudioUnitCatalog::installedEffects(manager);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].componentFormat, "lv2");
    EXPECT_EQ(list[0].id, "urn:example:amp");
    EXPECT_EQ(list[1].componentFormat, "other");
    // The helper sets no format, and such a component is listed as a built-in one.
    manager.add(component(au::kTypeEffect, "abcd", "Maker", 0, "Built"));
    EXPECT_EQ(AudioUnitCatalog::installedEffects(manager).back().componentFormat, EffectFormat::builtin);
}

TEST(AudioUnitCatalog, AComponentKnownNotToLoadIsListedWithWhy)
{
    au::ComponentManager manager;
    auto broken = component(au::kTypeEffect, "mbeq", "Example", 0, "Multiband EQ");
    broken.format = "lv2";
    broken.formatID = "urn:example:mbeq";
    broken.unavailableReason = "its binary could not be opened (undefined symbol: fftwf_execute)";
    // A component with a reason is kept in its place in the list rather than left out, so that the
    // user can be told why it cannot be used.
    manager.add(broken);
    manager.add(component(au::kTypeEffect, "abcd", "Maker", 0, "Fine"));
    const auto list = AudioUnitCatalog::installedEffects(manager);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_FALSE(list[0].isAvailable());
    EXPECT_EQ(list[0].unavailableReason, "its binary could not be opened (undefined symbol: fftwf_execute)");
    EXPECT_TRUE(list[1].isAvailable());
}

// The test bundle's side-chain plug-ins (tests/helpers/lv2bundle) are listed, saying so.
TEST(AudioUnitCatalog, ASideChainPluginIsListedWithItsSideChainSilent)
{
    au::ComponentManager manager;
    auto source = manager.addSource([] {
        return au::lv2::Source(
            { std::string(OLBRIX_TEST_LV2_PATH), oslog::Logger("org.olbrix.olbrix", "lv2") })
            .scan();
    });
    // Keyed by id, so the order of the scan does not matter, while comparing whole maps also fails
    // on a plug-in too many or too few.
    std::map<QString, bool> silent;
    for (const auto& d : AudioUnitCatalog::installedEffects(manager))
        silent[d.id] = d.hasSilentSideChain;
    const std::map<QString, bool> expected {
        { QStringLiteral("urn:olbrix:test:side-chain"), true },
        { QStringLiteral("urn:olbrix:test:side-chain-group"), true },
        { QStringLiteral("urn:olbrix:test:worker-gain"), false },
    };
    EXPECT_EQ(silent, expected);
}

// While nothing installed changes, every ask answers with the very catalogue it gave (nothing is
// made anew for it); a bundle installed, or an effect added, makes a new one that lists it.
TEST(AudioUnitCatalog, AnUnchangedMachineAnswersWithTheSameCatalogue)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string binary = std::string(OLBRIX_TEST_LV2_PATH) + "/olbrix-test.lv2/olbrix_test_lv2.so";
    test::writePopulation(folder.path().toStdString(), 40, binary);
    au::ComponentManager manager;
    // The source object is shared with the lambda, so each ask goes to the same object, and it can
    // tell whether the folder has changed since the last one.
    auto lv2 = std::make_shared<au::lv2::Source>(
        au::lv2::Source::Options { folder.path().toStdString(), oslog::Logger("org.olbrix.olbrix", "lv2") });
    auto source = manager.addSource(au::ComponentManager::SharedSource([lv2] { return lv2->listing(); }));
    const SharedEffects first = AudioUnitCatalog::installed(manager);
    ASSERT_EQ(first->all().size(), 40u);
    // Nothing changed between the two calls, so the second must give back the first object and not
    // an equal copy.
    EXPECT_EQ(AudioUnitCatalog::installed(manager), first);

    // One more bundle in the watched folder takes the count from 40 to 41. The catalogue in first
    // is not altered; a new one is made.
    test::writePopulationBundle(folder.path().toStdString(), 40, binary);
    const SharedEffects installed = AudioUnitCatalog::installed(manager);
    EXPECT_NE(installed, first);
    EXPECT_EQ(installed->all().size(), 41u);
    EXPECT_EQ(AudioUnitCatalog::installed(manager), installed);

    // This effect comes from the manager itself and not from the source, so both ways of adding
    // must lead to a new catalogue.
    const auto added = manager.addScoped(component(au::kTypeEffect, "aaaa", "Maker", 0, "Added"));
    const SharedEffects withAdded = AudioUnitCatalog::installed(manager);
    EXPECT_EQ(withAdded->all().size(), 42u);
    EXPECT_EQ(withAdded->byName().size(), 42u);
    // The entries of byName are positions in all(), not descriptors. "Added" sorts before the
    // other names, so the first entry must lead to it.
    EXPECT_EQ(withAdded->all()[withAdded->byName()[0]].name, QStringLiteral("Added"));
}

TEST(AudioUnitCatalog, TheMachineListsTheBuiltInEffects)
{
    // Without an argument the catalogue reads the machine's own components, so this table must be
    // changed along with the built-in effects, including their order.
    const auto list = AudioUnitCatalog::installedEffects();
    struct Expected {
        const char* id;
        const char* name;
        const char* maker;
        const char* typeLabel;
        bool isV3;
        bool sandboxSafe;
        bool customView;
    };
    const Expected expected[] = {
        { "61756678:7472696d:4f73736c", "Trim", "Ossel Audio", "Effect", false, true, false },
        { "61756678:70657131:4f73736c", "Parametric EQ", "Ossel Audio", "Effect", true, true, true },
        { "61756678:6c6d7472:4f73736c", "Brickwall Limiter", "Ossel Audio", "Effect", false, false, true },
        { "61756678:64656c79:506c7279", "Echo Delay", "Pellory Sound", "Effect", false, false, false },
        { "61756678:636f6d70:506c7279", "Look-Ahead Compressor", "Pellory Sound", "Effect", true, true,
            true },
        { "61756678:72767262:506c7279", "Hall Reverb", "Pellory Sound", "Effect", true, true, false },
        { "61756d66:7472656d:506c7279", "Tremolo", "Pellory Sound", "Music Effect", false, false, true },
    };
    // The loop runs over the list but also indexes the table, so unequal sizes have to end the
    // test here.
    ASSERT_EQ(list.size(), std::size(expected));
    for (std::size_t i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(list[i].id, expected[i].id);
        EXPECT_EQ(list[i].name, expected[i].name);
        EXPECT_EQ(list[i].manufacturer, expected[i].maker);
        EXPECT_EQ(list[i].typeLabel, expected[i].typeLabel);
        EXPECT_EQ(list[i].isV3, expected[i].isV3);
        EXPECT_EQ(list[i].isSandboxSafe, expected[i].sandboxSafe);
        EXPECT_EQ(list[i].hasCustomView, expected[i].customView);
    }
}

// The installed LV2 plug-ins follow the built-in effects, named by their URI, with their makers and
// the "LV2" badge; every catalogue scan reads them afresh.
TEST(AudioUnitCatalog, InstalledLv2PluginsAreListedByUriWithTheirMakers)
{
    if (test::installedLv2().empty())
        GTEST_SKIP() << "no LV2 plug-ins installed (scripts/setup.sh installs swh-lv2 and x42-plugins)";
    au::ComponentManager manager;
    // The built-in effects go into a local manager, so that the source below is the only other
    // thing listed and its scans can be counted.
    for (auto& builtIn : au::builtInEffects())
        manager.add(std::move(builtIn));
    int scans = 0;
    auto source = manager.addSource([&scans] {
        ++scans;
        return test::installedLv2();
    });
    const auto list = AudioUnitCatalog::installedEffects(manager);
    // The 7 are the built-in effects in the table of the test above; a new built-in effect changes
    // this number too.
    EXPECT_EQ(list.size(), 7 + test::installedLv2().size());
    EXPECT_EQ(list.front().formatBadge(), QStringLiteral("Built-in"));
    const auto amp = std::find_if(list.begin(), list.end(),
        [](const AudioUnitDescriptor& d) { return d.id == QString::fromUtf8(test::kSwhAmp); });
    // Must stop the test when the plug-in is missing, since the lines below dereference the
    // iterator.
    ASSERT_NE(amp, list.end());
    EXPECT_EQ(amp->componentFormat, EffectFormat::lv2);
    EXPECT_EQ(amp->formatBadge(), QStringLiteral("LV2"));
    EXPECT_EQ(amp->name, QStringLiteral("Simple amplifier"));
    EXPECT_EQ(amp->manufacturer, QStringLiteral("Steve Harris"));
    EXPECT_EQ(amp->typeLabel, QStringLiteral("Effect"));
    EXPECT_FALSE(amp->isSandboxSafe);
    EXPECT_FALSE(amp->hasCustomView);

    EXPECT_EQ(AudioUnitCatalog::installedEffects(manager), list);
    // One scan for the first list and one for the comparison above: this kind of source is read
    // again each time, and both readings must agree.
    EXPECT_EQ(scans, 2);
}

} // namespace
} // namespace olbrix
