/*
 * Exercises component lookup, asynchronous instantiation and editor requests, partly against the
 * process-wide manager with its built-in effects and partly against managers built inside a test.
 * A lookup takes a ComponentDescription in which zero fields are wildcards; an instantiation takes
 * the same description and delivers a unit or an error to a callback on another thread. Tests that
 * instantiate go through a promise and a five-second wait, so a lost answer fails instead of
 * hanging. Registrations are held in local variables, because releasing one takes its components
 * out of the manager again.
 */
#include "platform/au/BuiltInEffects.h"
#include "platform/au/ComponentManager.h"
#include "support/au/ControlledComponent.h"

#include <future>
#include <gtest/gtest.h>
#include <thread>

namespace au::test {
namespace {

using namespace std::chrono_literals;

// What the completion callback received, carried over so that the checks run on the test's own
// thread. The tests expect a unit or an error, not both.
struct Answer {
    std::shared_ptr<AudioUnit> unit;
    std::optional<Error> error;
    // Recorded inside the callback, since after the wait there is no other way to tell where the
    // answer ran.
    std::thread::id thread;
};

// Instantiates and waits (boundedly) for the one answer.
std::optional<Answer> instantiateAndWait(const ComponentDescription& description,
    InstantiationOptions options = kInstantiationNoOptions,
    const ComponentManager& manager = ComponentManager::shared())
{
    // Shared with the callback, which may still run after a timeout has ended this function; a
    // promise on the stack would be gone by then. A second answer through it would make set_value
    // throw, so this helper relies on a single one.
    auto promise = std::make_shared<std::promise<Answer>>();
    auto future = promise->get_future();
    AudioUnit::instantiate(manager, description, options,
        [promise](std::shared_ptr<AudioUnit> unit, std::optional<Error> error) {
            promise->set_value({ std::move(unit), std::move(error), std::this_thread::get_id() });
        });
    // An empty result means that no answer came in time, which callers must tell apart from an
    // answer that carries an error.
    if (future.wait_for(5s) != std::future_status::ready)
        return std::nullopt;
    return future.get();
}

TEST(AuComponentDescription, ZeroFieldsMatchAnyAndFlagsCompareUnderTheMask)
{
    // The one candidate for all the rows: its three codes are set, and of the flags just the
    // version 3 bit.
    const ComponentDescription v3 { kTypeEffect, fourCharCode("abcd"), fourCharCode("wxyz"),
        kComponentFlagIsV3, 0 };
    struct Case {
        ComponentDescription query;
        bool matches;
    };
    // The rows follow (candidate flags & mask) == (query flags & mask). With mask 0 the row naming
    // the exact codes matches although its flags differ from the candidate's. With the version 3
    // bit in the mask, flags of 0 demand that the bit is clear, so the candidate fails; a mask of
    // 1 looks at a bit that is clear on both sides, so it passes. The "wxyZ" row shows that codes
    // are case-sensitive.
    const Case cases[] = {
        { {}, true },
        { { kTypeEffect, 0, 0, 0, 0 }, true },
        { { kTypeMusicEffect, 0, 0, 0, 0 }, false },
        { { kTypeEffect, fourCharCode("abcd"), fourCharCode("wxyz"), 0, 0 }, true },
        { { 0, 0, fourCharCode("wxyZ"), 0, 0 }, false },
        { { 0, 0, 0, kComponentFlagIsV3, kComponentFlagIsV3 }, true },
        { { 0, 0, 0, 0, kComponentFlagIsV3 }, false },
        { { 0, 0, 0, 0, 1 }, true },
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(matches(cases[i].query, v3), cases[i].matches) << "case " << i;
}

TEST(AuComponentManager, ListsTheBuiltInEffectsWithTheirMakersTypesAndFlags)
{
    struct Expected {
        const char* name;
        const char* maker;
        FourCharCode type;
        bool isV3;
        bool sandboxSafe;
        bool customView;
    };
    // Kept in the order in which the manager lists them, since the loop below compares by
    // position: a built-in effect inserted in the middle shifts all the rows after it.
    const Expected expected[] = {
        { "Trim", "Ossel Audio", kTypeEffect, false, true, false },
        { "Parametric EQ", "Ossel Audio", kTypeEffect, true, true, true },
        { "Brickwall Limiter", "Ossel Audio", kTypeEffect, false, false, true },
        { "Echo Delay", "Pellory Sound", kTypeEffect, false, false, false },
        { "Look-Ahead Compressor", "Pellory Sound", kTypeEffect, true, true, true },
        { "Hall Reverb", "Pellory Sound", kTypeEffect, true, true, false },
        { "Tremolo", "Pellory Sound", kTypeMusicEffect, false, false, true },
    };
    const auto all = ComponentManager::shared().components({});
    // At least, not exactly, because other components may follow the built-in ones. A shorter list
    // has to stop the test here, as the loop indexes up to the last expected row.
    ASSERT_GE(all.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(all[i].name, expected[i].name);
        EXPECT_EQ(all[i].manufacturerName, expected[i].maker);
        EXPECT_EQ(all[i].description.type, expected[i].type);
        EXPECT_EQ(all[i].isV3(), expected[i].isV3);
        EXPECT_EQ(all[i].isSandboxSafe, expected[i].sandboxSafe);
        EXPECT_EQ(all[i].hasCustomView, expected[i].customView);
        EXPECT_FALSE(all[i].versionString.empty());
    }
    // Tremolo is the one music effect expected, so a second one in the shared manager would break
    // this count.
    EXPECT_EQ(ComponentManager::shared().components({ kTypeMusicEffect, 0, 0, 0, 0 }).size(), 1u);
}

TEST(AuComponentManager, ATestComponentIsInstalledOnlyWhileItsRegistrationLives)
{
    // These codes have to be unused by all other components, or both the count of one and the
    // empty result after the block would fail.
    const ComponentDescription description { kTypeEffect, fourCharCode("tst1"), fourCharCode("Test"), 0, 0 };
    {
        // Joins the shared manager on construction and leaves it on destruction, so the inner
        // block sets the lifetime under test.
        olbrix::test::ControlledComponent component(description, "Probe");
        const auto found = ComponentManager::shared().components(description);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].name, "Probe");
        // A new registration goes to the end, which leaves the built-in effects at the front,
        // where the listing test looks for them.
        EXPECT_EQ(ComponentManager::shared().components({}).back().name, "Probe");
    }
    EXPECT_TRUE(ComponentManager::shared().components(description).empty());
}

TEST(AuInstantiation, ABuiltInArrivesOnAHostThreadAndOnlyAVersion3UnitLoadsOutOfProcess)
{
    struct Case {
        FourCharCode subtype;
        FourCharCode manufacturer;
        InstantiationOptions options;
        bool outOfProcess;
    };
    // Loading out of process is a request, not a demand. The compressor is a version 3 component
    // and follows it; Trim is not, and still arrives without an error, but inside the process. The
    // rows without the option show that being version 3 does not by itself move a unit out.
    const Case cases[] = {
        { kSubtypeCompressor, kManufacturerPellory, kInstantiationLoadOutOfProcess, true },
        { kSubtypeCompressor, kManufacturerPellory, kInstantiationNoOptions, false },
        { kSubtypeTrim, kManufacturerOssel, kInstantiationLoadOutOfProcess, false },
        { kSubtypeTrim, kManufacturerOssel, kInstantiationNoOptions, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fourCharCodeText(c.subtype));
        const ComponentDescription description { kTypeEffect, c.subtype, c.manufacturer, 0, 0 };
        const auto answer = instantiateAndWait(description, c.options);
        ASSERT_TRUE(answer);
        ASSERT_TRUE(answer->unit);
        EXPECT_FALSE(answer->error);
        // An answer queued to the calling thread could not arrive while that thread is blocked in
        // the wait, so callers must be ready to receive it on another one.
        EXPECT_NE(answer->thread, std::this_thread::get_id());
        EXPECT_EQ(answer->unit->componentDescription().subtype, c.subtype);
        EXPECT_EQ(answer->unit->isLoadedOutOfProcess(), c.outOfProcess);
    }
}

TEST(AuInstantiation, ADescriptionNothingMatchesAnswersWithAnError)
{
    // The failed lookup travels through the callback like other answers, instead of being thrown
    // at the caller.
    const auto answer = instantiateAndWait({ kTypeEffect, fourCharCode("none"), fourCharCode("Nobo"), 0, 0 });
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->unit);
    ASSERT_TRUE(answer->error);
    EXPECT_EQ(answer->error->code(), kErrorComponentNotFound);
}

TEST(AuInstantiation, AFailingPlugInAnswersWithItsReason)
{
    const ComponentDescription description { kTypeEffect, fourCharCode("fail"), fourCharCode("Test"), 0, 0 };
    olbrix::test::ControlledComponent component(description, "Broken");
    // Set before instantiating, so that the answer can carry this reason.
    component.failWith("the licence has expired");
    const auto answer = instantiateAndWait(description);
    ASSERT_TRUE(answer && answer->error);
    EXPECT_FALSE(answer->unit);
    EXPECT_EQ(answer->error->description(), "the licence has expired");
}

TEST(AuInstantiation, APlugInThatAnswersTwiceIsHeardOnce)
{
    // A manager of its own keeps this component out of the shared list, which the editor test
    // walks from end to end, instantiating what it finds.
    ComponentManager manager;
    const ComponentDescription description { kTypeEffect, fourCharCode("twic"), fourCharCode("Test"), 0, 0 };
    manager.add(olbrix::test::ControlledComponent::makeComponent(
        description, "Twice", "Test", [description](AudioUnit::Completion completion) {
            completion(nullptr, Error(kErrorInstanceRefused, "first"));
            completion(nullptr, Error(kErrorInstanceRefused, "second"));
        }));
    // Counts all calls, while the promise takes the first alone.
    std::atomic<int> calls { 0 };
    std::promise<std::string> first;
    AudioUnit::instantiate(manager, description, kInstantiationNoOptions,
        [&](std::shared_ptr<AudioUnit>, std::optional<Error> error) {
            // A second set_value would throw inside the callback, so later calls are only counted.
            // A missing error turns into an empty string, which fails the comparison with "first"
            // without reading an empty optional.
            if (calls++ == 0)
                first.set_value(error ? error->description() : "");
        });
    auto future = first.get_future();
    ASSERT_EQ(future.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(future.get(), "first");
    // A second answer would run on the same host queue right behind the first.
    const auto later = instantiateAndWait({ kTypeEffect, kSubtypeTrim, 0, 0, 0 });
    ASSERT_TRUE(later);
    EXPECT_EQ(calls.load(), 1);
}

TEST(AuEditor, AUnitWithItsOwnEditorDescribesItAndOthersAnswerNone)
{
    // Walks whatever the shared manager holds, so a component registered there must instantiate
    // and keep hasCustomView in step with what its unit answers.
    for (const auto& component : ComponentManager::shared().components({})) {
        SCOPED_TRACE(component.name);
        const auto answer = instantiateAndWait(component.description);
        ASSERT_TRUE(answer && answer->unit);
        std::promise<std::shared_ptr<const ViewFactory>> promise;
        answer->unit->requestViewController(
            [&promise](std::shared_ptr<const ViewFactory> view) { promise.set_value(std::move(view)); });
        auto future = promise.get_future();
        ASSERT_EQ(future.wait_for(5s), std::future_status::ready);
        const auto view = future.get();
        // The listing's flag is held against the unit's real answer, where null stands for no
        // editor.
        EXPECT_EQ(view != nullptr, component.hasCustomView);
        if (!view)
            continue;
        EXPECT_GT(view->preferredWidth(), 0);
        EXPECT_GT(view->preferredHeight(), 0);
        // Without this an editor with no controls would pass, since the loop below would have
        // nothing to check.
        ASSERT_FALSE(view->controls().empty());
        // A control must name a parameter that its own unit has, and end within the preferred
        // size: one at x 300 with a width of 120 needs a preferred width of at least 420.
        for (const auto& control : view->controls()) {
            EXPECT_NE(answer->unit->parameterTree().parameter(control.parameter), nullptr) << control.caption;
            EXPECT_LE(control.x + control.width, view->preferredWidth()) << control.caption;
            EXPECT_LE(control.y + control.height, view->preferredHeight()) << control.caption;
        }
    }
}

// At quit every source is told to stop; a source added after (a world opened later) is not.
TEST(AuComponentManager, StoppingScansTellsEverySourceThere)
{
    ComponentManager manager;
    // Declared before the registration and so destroyed after it, because the source's callbacks
    // hold references to both counters.
    std::atomic<int> scans = 0;
    std::atomic<int> stops = 0;
    // The first callback lists the components and the second is told when to stop; the other tests
    // leave the second out.
    auto registration = manager.addSource(
        [&] {
            ++scans;
            return std::vector<Component> { Component {
                { kTypeEffect, fourCharCode("one_"), fourCharCode("Srce"), 0, 0 }, "One", "Source", "1.0",
                false, false, {} } };
        },
        [&] { ++stops; });
    EXPECT_EQ(manager.components({}).size(), 1U);
    manager.stopScans();
    EXPECT_EQ(stops.load(), 1);
    std::atomic<int> laterStops = 0;
    auto later = manager.addSource([] { return std::vector<Component>(); }, [&] { ++laterStops; });
    // The rescan calls the stopped source again and takes the count from 1 to 2, so stopping does
    // not unregister it. The later source stays at 0 because an earlier stop is not passed on to
    // sources added afterwards.
    manager.rescan();
    EXPECT_EQ(scans.load(), 2) << "a stopped source answers for itself";
    EXPECT_EQ(laterStops.load(), 0);
}

TEST(AuComponentManager, ASourceIsReadAtTheFirstLookupAndReplacedAtEachRescan)
{
    auto named = [](FourCharCode subtype, const char* name) {
        return Component { { kTypeEffect, subtype, fourCharCode("Srce"), 0, 0 }, name, "Source", "1.0", false,
            false, {} };
    };
    ComponentManager manager;
    manager.add(named(fourCharCode("fixd"), "Fixed"));
    std::atomic<int> scans = 0;
    std::vector<Component> installed { named(fourCharCode("one_"), "One"),
        named(fourCharCode("two_"), "Two") };
    std::mutex mutex;
    // Copies the list under the lock, so a scan on another thread cannot read it while the test
    // replaces it.
    auto registration = manager.addSource([&] {
        ++scans;
        std::lock_guard lock(mutex);
        return installed;
    });
    // Registering alone reads nothing; the first lookup pays for the scan.
    EXPECT_EQ(scans.load(), 0);

    auto names = [&manager] {
        std::vector<std::string> listed;
        for (const auto& component : manager.components({}))
            listed.push_back(component.name);
        return listed;
    };
    // Components added directly come first, then the source's in the order it returned them.
    EXPECT_EQ(names(), (std::vector<std::string> { "Fixed", "One", "Two" }));
    // Answered from the list read just before, so the scan count stays at 1.
    EXPECT_TRUE(manager.firstComponent({ 0, fourCharCode("two_"), 0, 0, 0 }));
    EXPECT_EQ(scans.load(), 1);

    {
        // The lock ends with this block: held across the rescan, it would block the source, which
        // takes the same mutex.
        std::lock_guard lock(mutex);
        installed = { named(fourCharCode("thre"), "Three") };
    }
    EXPECT_EQ(names(), (std::vector<std::string> { "Fixed", "One", "Two" })); // until a rescan
    manager.rescan();
    EXPECT_EQ(scans.load(), 2);
    EXPECT_EQ(names(), (std::vector<std::string> { "Fixed", "Three" }));
    EXPECT_FALSE(manager.firstComponent({ 0, fourCharCode("two_"), 0, 0, 0 }));

    // Removed with its components; a rescan asks it no more.
    registration = {};
    // The source's components go at once, without waiting for a rescan; "Fixed" stays because it
    // was added directly.
    EXPECT_EQ(names(), (std::vector<std::string> { "Fixed" }));
    manager.rescan();
    EXPECT_EQ(scans.load(), 2);
}

// A source's components follow every other: a lookup another component answers reads no source
// (loading a built-in effect never waits for the installed plug-ins), one it does not reads them.
TEST(AuComponentManager, ALookupAnotherComponentAnswersReadsNoSource)
{
    const auto named = [](FourCharCode subtype, const char* name) {
        return Component { { kTypeEffect, subtype, fourCharCode("Srce"), 0, 0 }, name, "Source", "1.0", false,
            false, {} };
    };
    ComponentManager manager;
    manager.add(named(fourCharCode("fixd"), "Fixed"));
    std::atomic<int> scans = 0;
    auto registration = manager.addSource([&] {
        ++scans;
        // "Shadow" has the same type, subtype and maker codes as "Fixed", so the order of the
        // lookup alone decides between them.
        return std::vector<Component> { named(fourCharCode("fixd"), "Shadow"),
            named(fourCharCode("inst"), "Installed") };
    });
    // Added after the source: still before its components.
    const auto late = manager.addScoped(named(fourCharCode("late"), "Late"));

    // The expected scans are a running total, so the rows depend on their order. "inst" is the
    // first subtype that no added component has, which raises the total to 1; "none" is found
    // nowhere but is answered from that same scan.
    const struct {
        FourCharCode subtype;
        const char* found;
        int scansAfter;
    } cases[] = {
        { fourCharCode("fixd"), "Fixed", 0 }, { fourCharCode("late"), "Late", 0 },
        { 0, "Fixed", 0 }, // any subtype: the first installed
        { fourCharCode("inst"), "Installed", 1 }, { fourCharCode("none"), nullptr, 1 },
        { fourCharCode("fixd"), "Fixed", 1 }, // the source's own "fixd" never shadows the added one
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.found ? c.found : "nothing");
        const auto found = manager.firstComponent({ kTypeEffect, c.subtype, 0, 0, 0 });
        if (c.found) {
            ASSERT_TRUE(found);
            EXPECT_EQ(found->name, c.found);
        } else {
            EXPECT_FALSE(found);
        }
        EXPECT_EQ(scans.load(), c.scansAfter);
    }
}

} // namespace
} // namespace au::test
