/*
 * Checks how an effect descriptor is turned into a running audio unit, and how a unit's state is
 * saved to text and restored. The loading tests run on virtual time: a test starts a load, waits
 * until the request has reached a controlled component, moves the clock, then pumps the main queue
 * until the one result arrives, which is either a unit or an error. The state tests need no clock;
 * they build compressors directly and compare their state dictionaries before and after. A restore
 * that fails throws and must leave the unit as it was.
 */
#include "audio/AudioUnitHost.h"

#include "platform/au/BuiltInEffects.h"
#include "platform/au/ComponentManager.h"
#include "platform/au/PropertyListSerialization.h"
#include "platform/au/effects/CompressorUnit.h"
#include "platform/au/effects/GainUnit.h"
#include "platform/dispatch/MainPump.h"
#include "platform/dispatch/VirtualTimeline.h"
#include "platform/oslog/LogCapture.h"
#include "support/au/ControlledComponent.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace olbrix {
namespace {

using namespace std::chrono_literals;
using au::fourCharCode;
using HostError = AudioUnitHost::HostError;

// Only the id, the name and the version 3 flag matter to these tests; the other fields are filler.
// The component format is left at its default, and tests for other formats set it afterwards.
AudioUnitDescriptor descriptorFor(const QString& id, const QString& name, bool isV3)
{
    return AudioUnitDescriptor { id, name, "Test Maker", "Effect", isV3, true, false, "1.0" };
}

// Builds the id with the descriptor's own function, so a controlled component and the descriptor
// that asks for it cannot drift apart.
QString idOf(const au::ComponentDescription& d)
{
    return AudioUnitDescriptor::componentID(d.type, d.subtype, d.manufacturer);
}

TEST(AudioUnitHostParse, ReadsThreeHexadecimalCodesInEitherCase)
{
    const au::ComponentDescription expected { au::kTypeEffect, fourCharCode("abcd"), fourCharCode("wxyz"), 0,
        0 };
    const QString id = idOf(expected);
    EXPECT_EQ(id, "61756678:61626364:7778797a");
    EXPECT_EQ(AudioUnitHost::componentDescription(id), expected);
    EXPECT_EQ(AudioUnitHost::componentDescription(id.toUpper()), expected);
    // Empty parts between colons are skipped, so stray colons at either end or doubled in the
    // middle do no harm as long as three codes remain.
    EXPECT_EQ(AudioUnitHost::componentDescription(":61756678::61626364:7778797a:"), expected);
    // The limit is on the value and not on the digits: nine digits are fine here because the
    // leading zeros leave 1.
    EXPECT_EQ(
        AudioUnitHost::componentDescription("000000001:2:3"), (au::ComponentDescription { 1, 2, 3, 0, 0 }));
    // The largest 32-bit value must come through whole, without a sign or overflow problem.
    EXPECT_EQ(AudioUnitHost::componentDescription("ffffffff:0:0")->type, 0xffffffffu);
}

// Gives each loading test its own virtual clock and collects what the host answers. A test that
// loads more than once has to reset m_result before each start, or the wait would end at once on
// the old answer.
class AudioUnitHostTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_timeline = std::make_shared<dispatch::VirtualTimeline>();
        // The timeline is installed for the whole process, so TearDown has to remove it again, or
        // later tests would wait on a clock that nobody moves.
        dispatch::installVirtualTimeline(m_timeline);
    }
    void TearDown() override { dispatch::installVirtualTimeline(nullptr); }

    void start(const AudioUnitDescriptor& descriptor, double timeout = 15)
    {
        // The callback refers to the fixture, so it must not run after the test has ended.
        // Counting the calls shows a second answer, which the stored result alone would hide.
        AudioUnitHost::instantiate(descriptor, timeout, [this](AudioUnitHost::Result result) {
            ++m_calls;
            m_result = std::move(result);
        });
    }
    // Pumps the main queue without moving virtual time, so a result that depends on a delay needs
    // advance() first. Callers assert the returned value before they look at error() or unit().
    bool waitForResult()
    {
        return dispatch::pumpMainUntil([this] { return m_result.has_value(); });
    }
    // Null both when there is no result yet and when the result is a unit, so tests assert it
    // before dereferencing it.
    const HostError* error() const { return m_result ? std::get_if<HostError>(&*m_result) : nullptr; }
    // The counterpart of error(): null while no answer has come and when the answer is an error.
    AudioUnitHost::Unit unit() const
    {
        const auto* unit = m_result ? std::get_if<AudioUnitHost::Unit>(&*m_result) : nullptr;
        return unit ? *unit : nullptr;
    }
    // Moves virtual time on and lets whatever it made due reach the main queue.
    void advance(dispatch::Duration by)
    {
        m_timeline->advanceBy(by);
        dispatch::drainMain();
    }

    std::shared_ptr<dispatch::VirtualTimeline> m_timeline;
    std::optional<AudioUnitHost::Result> m_result;
    // Total of answers since the fixture was made or the test last set it to 0; a load must add
    // exactly one.
    int m_calls = 0;
};

TEST_F(AudioUnitHostTest, AnIdThatDoesNotParseIsRefusedWithoutAskingThePlatform)
{
    // In order: two codes, four codes, a value too large for 32 bits, a letter that is no
    // hexadecimal digit, a 0x prefix, a sign, and nothing at all. The prefix and the sign are
    // listed because common number parsers accept them.
    const QString ids[] = {
        "61756678:61626364",
        "61756678:61626364:7778797a:00000000",
        "61756678:161626364:7778797a",
        "61756678:6162636g:7778797a",
        "0x756678:61626364:7778797a",
        "+1756678:61626364:7778797a",
        "",
    };
    for (const auto& id : ids) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_FALSE(AudioUnitHost::componentDescription(id));
        m_result.reset();
        start(descriptorFor(id, "Broken", false));
        // Even a refusal known at once has to arrive through the queue, so callers can rely on the
        // callback never running before instantiate returns.
        EXPECT_FALSE(m_result) << "answered inside the call";
        ASSERT_TRUE(waitForResult());
        ASSERT_TRUE(error());
        EXPECT_EQ(error()->kind(), HostError::Kind::badComponentID);
        EXPECT_EQ(error()->description(), "unparseable component id " + id);
    }
}

TEST_F(AudioUnitHostTest, ASlowPlugInWithinTheTimeOutYieldsItsUnitAndLogsTheDescriptorsFormat)
{
    for (const bool isV3 : { true, false }) {
        SCOPED_TRACE(isV3);
        const au::ComponentDescription description { au::kTypeEffect, fourCharCode("slow"),
            fourCharCode("Test"), 0, 0 };
        test::ControlledComponent component(description, "Sluggish");
        // The delay is in virtual time: 1900 ms below is still too early, and the further 100 ms
        // completes the two seconds.
        component.answerAfter(2s);
        oslog::LogCapture log("au-host");
        m_result.reset();
        m_calls = 0;
        start(descriptorFor(idOf(description), "Sluggish", isV3));
        // The request has to reach the component before the clock moves, because its two seconds
        // cannot start to count earlier.
        ASSERT_TRUE(dispatch::pumpMainUntil([&] { return component.requestCount() == 1; }));
        advance(1900ms);
        EXPECT_FALSE(m_result);
        advance(100ms);
        ASSERT_TRUE(waitForResult());
        ASSERT_TRUE(unit());
        EXPECT_EQ(unit()->componentDescription(), description);
        // Comparing the whole log also shows that a load writes exactly one line. The format named
        // comes from the descriptor, as the component is the same in both rounds.
        EXPECT_EQ(log.messages(),
            std::vector<std::string>(
                { isV3 ? "instantiated Sluggish (AUv3)" : "instantiated Sluggish (AUv2)" }));
        // The time-out passing later changes nothing.
        advance(20s);
        EXPECT_EQ(m_calls, 1);
    }
}

TEST_F(AudioUnitHostTest, AVersion3DescriptorAsksForTheUnitOutOfProcess)
{
    const auto list = std::vector<std::pair<au::FourCharCode, bool>> { { au::kSubtypeCompressor, true },
        { au::kSubtypeDelay, false } };
    for (const auto& [subtype, v3] : list) {
        const au::ComponentDescription description { au::kTypeEffect, subtype, au::kManufacturerPellory, 0,
            0 };
        m_result.reset();
        start(descriptorFor(idOf(description), "Built in", v3));
        ASSERT_TRUE(waitForResult());
        ASSERT_TRUE(unit());
        // The two effects differ in their descriptor's flag, and the unit must report the matching
        // way of loading: out of process for version 3, in process otherwise.
        EXPECT_EQ(unit()->isLoadedOutOfProcess(), v3);
    }
}

TEST_F(AudioUnitHostTest, AFailingPlugInGivesItsReasonOrUnknown)
{
    const au::ComponentDescription description { au::kTypeEffect, fourCharCode("fail"), fourCharCode("Test"),
        0, 0 };
    test::ControlledComponent component(description, "Broken");
    component.failWith("no licence for this machine");
    start(descriptorFor(idOf(description), "Broken", false));
    ASSERT_TRUE(waitForResult());
    ASSERT_TRUE(error());
    EXPECT_EQ(error()->kind(), HostError::Kind::instantiationFailed);
    EXPECT_EQ(error()->description(), "instantiation failed: no licence for this machine");

    // The same component now fails without giving a reason, and the message has to fall back to
    // "unknown" instead of ending in nothing.
    component.failWithoutReason();
    m_result.reset();
    start(descriptorFor(idOf(description), "Broken", false));
    ASSERT_TRUE(waitForResult());
    ASSERT_TRUE(error());
    EXPECT_EQ(error()->description(), "instantiation failed: unknown");
}

TEST_F(AudioUnitHostTest, AnUninstalledEffectFailsWithThePlatformsReason)
{
    // This id is well formed, so it passes the parsing and fails only when the component is looked
    // up. Only the start of the message is compared, since the rest is the platform's wording.
    start(descriptorFor("61756678:6e6f6e65:4e6f626f", "Gone", false));
    ASSERT_TRUE(waitForResult());
    ASSERT_TRUE(error());
    EXPECT_EQ(error()->kind(), HostError::Kind::instantiationFailed);
    EXPECT_TRUE(error()->description().startsWith("instantiation failed: "));
}

// An effect is named by its format and its id there: a format or an effect that is not installed
// fails as an uninstalled built-in effect does; an installed one of another format loads.
TEST_F(AudioUnitHostTest, AnEffectIsFoundByItsFormatAndItsIdThere)
{
    const au::ComponentDescription description { au::kTypeEffect, fourCharCode("fmt2"), fourCharCode("Test"),
        0, 0 };
    // Has the same codes as the component below but belongs to the built-in format. Its request
    // count shows whether the host confused the two.
    test::ControlledComponent plain(description, "Plain");
    auto other = test::ControlledComponent::makeComponent(description, "Elsewhere", "Test Maker",
        au::Component::immediate([description] { return std::make_shared<au::GainUnit>(description, 1); }));
    other.format = "lv2";
    other.formatID = "urn:example:elsewhere";
    // The host takes no manager as an argument, so the component is registered with the shared
    // one.
    const auto registration = au::ComponentManager::shared().addScoped(other);

    const auto descriptorIn = [&](const QString& format, const QString& id) {
        auto descriptor = descriptorFor(id, "Effect", false);
        descriptor.componentFormat = format;
        return descriptor;
    };
    const QString missing
        = QStringLiteral("instantiation failed: No installed component matches the description.");
    // An empty text in the second place means that the load must succeed; otherwise it is the full
    // error message.
    const std::pair<AudioUnitDescriptor, QString> cases[] = {
        { descriptorIn("lv2", "urn:example:elsewhere"), {} },
        { descriptorIn("lv2", "urn:example:nowhere"), missing },
        { descriptorIn("no-such-format", "urn:example:elsewhere"), missing },
        // The other format's id read as a built-in one names nothing the built-ins hold.
        { descriptorIn("builtin", "urn:example:elsewhere"),
            "unparseable component id urn:example:elsewhere" },
        { descriptorIn("builtin", "61756678:6e6f6e65:4e6f626f"), missing },
        // A built-in description with a format of its own is not found by its id elsewhere.
        { descriptorIn("lv2", idOf(description)), missing },
    };
    for (const auto& [descriptor, failure] : cases) {
        SCOPED_TRACE((descriptor.componentFormat + " " + descriptor.id).toStdString());
        m_result.reset();
        start(descriptor);
        ASSERT_TRUE(waitForResult());
        if (failure.isEmpty()) {
            ASSERT_TRUE(unit());
            // Counts over all rows so far, so no earlier failing row may have reached the built-in
            // component either.
            EXPECT_EQ(plain.requestCount(), 0u) << "the built-in one with the same codes was not asked";
        } else {
            ASSERT_TRUE(error());
            EXPECT_EQ(error()->description(), failure);
        }
    }
}

// An effect of another format is found among the installed plug-ins, which may not have been read
// yet: reading them, which can take long, never holds up the main thread.
TEST_F(AudioUnitHostTest, TheInstalledPlugInsAreReadOffTheMainThreadForALoad)
{
    const au::ComponentDescription description { au::kTypeEffect, fourCharCode("look"), fourCharCode("Test"),
        0, 0 };
    auto installed = test::ControlledComponent::makeComponent(description, "Installed", "Test Maker",
        au::Component::immediate([description] { return std::make_shared<au::GainUnit>(description, 1); }));
    installed.format = "lv2";
    installed.formatID = "urn:example:installed";
    // Atomic because the source writes it on whichever thread does the reading while the test
    // reads it on the main one.
    std::atomic<std::thread::id> readOn;
    const auto registration = au::ComponentManager::shared().addSource([&] {
        readOn = std::this_thread::get_id();
        return std::vector<au::Component> { installed };
    });

    auto descriptor = descriptorFor("urn:example:installed", "Installed", false);
    descriptor.componentFormat = "lv2";
    start(descriptor);
    ASSERT_TRUE(waitForResult());
    ASSERT_TRUE(unit());
    // A default thread id stands for no thread, so it still being there means the source was never
    // asked. Without this check the next one would pass for the wrong reason.
    EXPECT_NE(readOn.load(), std::thread::id()) << "never read";
    EXPECT_NE(readOn.load(), std::this_thread::get_id()) << "read on the main thread";
}

TEST_F(AudioUnitHostTest, APlugInThatNeverAnswersReleasesTheCallerAtTheTimeOutAndItsLateUnitIsDropped)
{
    const au::ComponentDescription description { au::kTypeEffect, fourCharCode("hang"), fourCharCode("Test"),
        0, 0 };
    test::ControlledComponent component(description, "Frozen");
    component.hold();
    start(descriptorFor(idOf(description), "Frozen", true));
    // The request must be held before time moves, so that what ends the load is the plug-in's
    // silence and not a request still on its way.
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return component.heldCount() == 1; }));
    // One millisecond short of the default 15 seconds nothing may have arrived; the next
    // millisecond brings the time-out.
    advance(14999ms);
    EXPECT_FALSE(m_result);
    advance(1ms);
    ASSERT_TRUE(waitForResult());
    ASSERT_TRUE(error());
    EXPECT_EQ(error()->kind(), HostError::Kind::timeout);
    EXPECT_EQ(error()->description(), "Frozen timed out instantiating");

    // The plug-in finally answers: its unit is released unused, and the caller hears nothing more.
    ASSERT_TRUE(component.answerHeld());
    const auto made = component.unitsMade();
    ASSERT_EQ(made.size(), 1u);
    // The entries of unitsMade do not keep their units alive, so one expires once the host lets
    // go. The queue is pumped because the late answer may still be travelling through it.
    EXPECT_TRUE(dispatch::pumpMainUntil([&] { return made[0].expired(); }));
    EXPECT_EQ(m_calls, 1);
}

TEST_F(AudioUnitHostTest, AUnitArrivingAfterTheTimeOutIsReleasedUnused)
{
    const au::ComponentDescription description { au::kTypeEffect, fourCharCode("late"), fourCharCode("Test"),
        0, 0 };
    test::ControlledComponent component(description, "Tardy");
    component.answerAfter(20s);
    start(descriptorFor(idOf(description), "Tardy", false), 15);
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return component.requestCount() == 1; }));
    // The time-out comes at 15 s and the unit at 20 s, so the 5 s further down make the late
    // answer due. Unlike the test before, the component answers by itself here.
    advance(15s);
    ASSERT_TRUE(waitForResult());
    ASSERT_TRUE(error());
    EXPECT_EQ(error()->description(), "Tardy timed out instantiating");
    advance(5s);
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return component.unitsMade().size() == 1; }));
    const auto made = component.unitsMade();
    EXPECT_TRUE(dispatch::pumpMainUntil([&] { return made[0].expired(); }));
    EXPECT_EQ(m_calls, 1);
}

TEST_F(AudioUnitHostTest, ATimeOutOfZeroNegativeOrNotANumberEndsTheLoadAtOnce)
{
    const au::ComponentDescription description { au::kTypeEffect, fourCharCode("zero"), fourCharCode("Test"),
        0, 0 };
    test::ControlledComponent component(description, "Held");
    component.hold();
    // Not a number is listed apart because it compares false with everything, so a plain test for
    // zero or less would let it through.
    for (const double timeout : { 0.0, -3.0, std::nan("") }) {
        m_result.reset();
        start(descriptorFor(idOf(description), "Held", false), timeout);
        // Moves the clock by nothing and only delivers what is already due, so a time-out even
        // slightly in the future would not pass.
        advance(0ms);
        ASSERT_TRUE(waitForResult());
        ASSERT_TRUE(error());
        EXPECT_EQ(error()->kind(), HostError::Kind::timeout);
    }
}

// Needs no virtual clock, because saving and restoring are plain calls that return or throw at
// once.
class AudioUnitHostStateTest : public testing::Test {
protected:
    // Makes a new unit at each call, so a test can compare a changed one with an untouched one.
    // Gives null if the built-in effects hold no compressor.
    static std::shared_ptr<au::AudioUnit> compressor()
    {
        for (auto& component : au::builtInEffects()) {
            if (component.description.subtype != au::kSubtypeCompressor)
                continue;
            std::shared_ptr<au::AudioUnit> made;
            // The result is returned straight after the call, so this relies on the built-in
            // instantiator answering before it returns. The lambda writes to a local variable and
            // must not run later.
            component.instantiator(
                [&made](std::shared_ptr<au::AudioUnit> unit, std::optional<au::Error>) { made = unit; });
            return made;
        }
        return nullptr;
    }
};

TEST_F(AudioUnitHostStateTest, AFullStateRestoresTheSameDictionaryInAFreshUnit)
{
    auto source = compressor();
    source->parameterTree().parameter(au::CompressorUnit::kThreshold)->setValue(-33.5f);
    source->parameterTree().parameter(au::CompressorUnit::kLookAhead)->setValue(12);
    const auto text = AudioUnitHost::fullStateBase64(*source);
    ASSERT_TRUE(text);
    // The marker at the start is that of a binary property list, and the text has to be one
    // unbroken line, since a restore refuses Base64 with a line break in it.
    EXPECT_TRUE(QByteArray::fromBase64(text->toLatin1()).startsWith("bplist00"));
    EXPECT_FALSE(text->contains('\n'));

    auto fresh = compressor();
    // Shows that the two values set above really changed the state; without it the final
    // comparison could pass with nothing restored.
    ASSERT_NE(fresh->fullState(), source->fullState());
    AudioUnitHost::applyFullState(text, *fresh, "Look-Ahead Compressor");
    EXPECT_EQ(fresh->fullState(), source->fullState());
    // The look-ahead of 12 is in milliseconds, so the restored unit must report a latency of 0.012
    // seconds.
    EXPECT_DOUBLE_EQ(AudioUnitHost::latencySeconds(*fresh), 0.012);
}

TEST_F(AudioUnitHostStateTest, AStateThatCannotBeRestoredSaysWhyNamingTheEffectAndLeavesTheUnitUntouched)
{
    auto source = compressor();
    source->parameterTree().parameter(au::CompressorUnit::kRatio)->setValue(9);
    const QString good = *AudioUnitHost::fullStateBase64(*source);
    const auto base64 = [](const std::vector<std::uint8_t>& bytes) {
        return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes.data()), bytes.size()).toBase64());
    };
    const QString array = base64(*au::PropertyListSerialization::binaryData(au::PropertyArray { au::PropertyValue(1) }));
    // Starts from a valid compressor state and changes only the subtype, so nothing but the check
    // of whose state it is can refuse it.
    auto foreign = *source->fullState();
    foreign.insert_or_assign("subtype", au::PropertyValue(std::int64_t(au::kSubtypeTrim)));
    // A shared preset's state that once aborted the application: a key holding U+0000.
    const QString nulKey = QStringLiteral("YnBsaXN0MDDRAQJiAOkAABABCAsQAAAAAAAAAQEAAAAAAAAAAwAAAAAAAAAAAAAAAAAAABI=");
    const QString prefix = QStringLiteral("Look-Ahead Compressor could not restore its saved state: ");
    // The rows fail at different stages: the Base64 text, the property list inside it, its
    // outermost type, and the effect it names. For instance, the row without padding has 11
    // characters where Base64 needs a multiple of four, and the underscore in "A_==" belongs only
    // to the URL variant of the alphabet.
    const struct {
        const char* what;
        QString text;
        QString reason;
    } cases[] = {
        { "empty", QString(), "the data is not a property list" },
        { "line break", good.left(8) + "\n" + good.mid(8), "the saved state is not valid Base64" },
        { "missing padding", QStringLiteral("YnBsaXN0MDA"), "the saved state is not valid Base64" },
        { "outside the alphabet", good.left(good.size() - 4) + "A_==", "the saved state is not valid Base64" },
        { "no property list", QString::fromLatin1(QByteArray("just some words").toBase64()),
            "the data is not a property list" },
        { "a NUL in a key", nulKey,
            "a text in the property list holds a NUL character (a key holds U+0000)" },
        { "a property-list array", array, "the saved state is not a dictionary" },
        { "a property list in XML of an array", base64(*au::PropertyListSerialization::xmlData(au::PropertyArray {})),
            "the saved state is not a dictionary" },
        { "another effect's state", base64(*au::PropertyListSerialization::binaryData(foreign)),
            "the state belongs to another effect" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new unit for each row, so a state that was partly applied in one row cannot affect the
        // next.
        auto fresh = compressor();
        const auto before = fresh->fullState();
        try {
            AudioUnitHost::applyFullState(c.text, *fresh, "Look-Ahead Compressor");
            // Reached only when nothing was thrown, which means that a bad state was accepted.
            ADD_FAILURE() << "restored";
        } catch (const AudioUnitHost::HostError& error) {
            EXPECT_EQ(error.kind(), AudioUnitHost::HostError::Kind::stateNotRestored);
            EXPECT_EQ(error.description().toStdString(), (prefix + c.reason).toStdString());
        }
        // A failed restore must be all or nothing: the unit's state has to equal the one taken
        // before the attempt.
        EXPECT_EQ(fresh->fullState(), before);
    }
    // No state at all restores nothing and is no failure.
    auto fresh = compressor();
    const auto before = fresh->fullState();
    AudioUnitHost::applyFullState(std::nullopt, *fresh, "Look-Ahead Compressor");
    EXPECT_EQ(fresh->fullState(), before);
    // The same state in XML form does apply: any property-list format is read.
    AudioUnitHost::applyFullState(
        base64(*au::PropertyListSerialization::xmlData(*source->fullState())), *fresh, "Look-Ahead Compressor");
    // The unit is still at its defaults after the restore of nothing above, so the ratio of 9 can
    // only have come from the XML form.
    EXPECT_EQ(fresh->fullState(), source->fullState());
}

// A unit with no state to give, which the built-in compressor cannot stand in for. It is never
// rendered, so its two rendering methods do nothing.
class StatelessUnit final : public au::AudioUnit {
public:
    StatelessUnit()
        : AudioUnit({ au::kTypeEffect, 1, 2, 0, 0 }, 1)
    {
    }
    std::optional<au::PropertyDictionary> fullState() const override { return std::nullopt; }

protected:
    void setUpRender(double, std::uint32_t, std::uint32_t) override { }
    void render(float* const*, std::uint32_t, std::uint32_t) noexcept override { }
};

TEST_F(AudioUnitHostStateTest, AUnitWithoutStateGivesNone)
{
    StatelessUnit unit;
    // Having no state is an answer and not an error: the result is empty and nothing is thrown.
    EXPECT_FALSE(AudioUnitHost::fullStateBase64(unit));
}

} // namespace
} // namespace olbrix
