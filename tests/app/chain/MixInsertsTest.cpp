// Loading, removing, moving and bypassing inserts, in virtual time.
#include "platform/au/BuiltInEffects.h"
#include "platform/oslog/LogCapture.h"
#include "support/InsertFixture.h"
#include "support/au/ControlledComponent.h"

namespace olbrix::test {
namespace {

using namespace std::chrono_literals;

// Gives the tests a plug-in whose answer they control next to an installed one that loads
// normally. A typical test sets how slow will answer, starts a load, waits with requested() until
// the component has been asked, moves the clock with advance(), and then calls settle() before it
// reads the result.
class MixInserts : public InsertFixture {
protected:
    // Must stay the first member: slow and slowUnit are both built from it, and members are
    // initialised in the order they are declared.
    const au::ComponentDescription slowDescription { au::kTypeEffect, au::fourCharCode("slow"),
        au::fourCharCode("Test"), 0, 0 };
    ControlledComponent slow { slowDescription, "Slow" };
    const AudioUnitDescriptor slowUnit = descriptorOf(slowDescription, QStringLiteral("Slow"));
    const AudioUnitDescriptor trim = installed(au::kSubtypeTrim);

    // Pumps the main queue until the component has been asked exactly this many times. The
    // comparison is for equality, so a count that has already been passed does not satisfy it.
    bool requested(std::size_t count)
    {
        return dispatch::pumpMainUntil([&] { return slow.requestCount() == count; });
    }
    // Moves the virtual clock and then runs what has become due on the main queue. Without the
    // drain, a check right after the step would still see the state from before it.
    void advance(double seconds)
    {
        world.advance(seconds);
        dispatch::drainMain();
    }
};

TEST_F(MixInserts, ALoadReportsItsStartAndEndAndAppendsAFreshUnbypassedSlot)
{
    oslog::LogCapture log("chain");
    std::vector<bool> busy;
    // Records the value carried by every signal, so the comparison below also catches a repeated
    // true or a missing false, which reading isBusy() at the end would not.
    QObject::connect(chain.get(), &MasterChainController::isBusyChanged, [&](bool b) { busy.push_back(b); });
    chain->addPlugin(trim, "main");
    // Read before the main queue is pumped: the loading text and the busy flag have to be set by
    // the time addPlugin returns.
    EXPECT_EQ(chain->statusLine(), "Loading Trim…");
    EXPECT_TRUE(chain->isBusy());
    ASSERT_TRUE(settle());
    EXPECT_EQ(chain->statusLine(), "Added Trim to Main.");
    EXPECT_EQ(busy, (std::vector<bool> { true, false }));

    const auto main = chain->destination("main");
    ASSERT_EQ(main->chain.slotList().size(), 1u);
    const InsertSlot& slot = main->chain.slotList().front();
    EXPECT_FALSE(slot.id.isNull());
    EXPECT_EQ(slot.componentID, trim.id);
    EXPECT_EQ(slot.name, "Trim");
    EXPECT_EQ(slot.manufacturer, trim.manufacturer);
    EXPECT_FALSE(slot.isBypassed);
    EXPECT_TRUE(chain->loadedUnit(slot.id, "main"));
    // The first message reports isBusy=false because it is logged before the load sets the flag. A
    // refused second load logs the same message with the flag already set.
    EXPECT_EQ(log.messages(),
        (std::vector<std::string> {
            "addPlugin 'Trim' → main; isBusy=false", "addPlugin appended 'Trim' — chain now 1" }));
}

TEST_F(MixInserts, ASecondLoadWhileOneIsInFlightIsRefusedAndTheFirstCompletes)
{
    oslog::LogCapture log("chain");
    slow.answerAfter(2s);
    chain->addPlugin(slowUnit, "main");
    // Makes sure the first load is really in flight. Otherwise the second addPlugin and the clock
    // step could run before the component had been asked at all.
    ASSERT_TRUE(requested(1));
    chain->addPlugin(trim, "main");
    EXPECT_EQ(chain->statusLine(), "Still loading the previous plug-in — try Trim again in a moment.");
    chain->loadPreset("anything");
    EXPECT_EQ(chain->statusLine(), "Still loading the previous plug-in — try Trim again in a moment.")
        << "a recall while loading returns silently";
    advance(2.0);
    ASSERT_TRUE(settle());
    EXPECT_EQ(chain->statusLine(), "Added Slow to Main.");
    // One slot, not two: a refused load is dropped, not queued to run after the first.
    EXPECT_EQ(slotIDs().size(), 1u);
    const auto messages = log.messages();
    EXPECT_NE(std::find(messages.begin(), messages.end(), "addPlugin rejected — busy=true destKnown=true"),
        messages.end());
}

TEST_F(MixInserts, ALoadForADestinationThatDoesNotExistChangesNothingButTheLog)
{
    oslog::LogCapture log("chain");
    const QString before = chain->statusLine();
    chain->addPlugin(trim, "send.9");
    EXPECT_EQ(chain->statusLine(), before);
    EXPECT_FALSE(chain->isBusy());
    // The rejection message has the same form as for a busy chain; only the two flags tell the
    // causes apart, here busy=false destKnown=false.
    EXPECT_EQ(log.messages(),
        (std::vector<std::string> {
            "addPlugin 'Trim' → send.9; isBusy=false", "addPlugin rejected — busy=false destKnown=false" }));
}

TEST_F(MixInserts, ASendRemovedDuringTheLoadGetsItsOwnTextAndTheUnitIsReleased)
{
    chain->addSend();
    slow.answerAfter(1s);
    chain->addPlugin(slowUnit, "send.1");
    ASSERT_TRUE(requested(1));
    chain->removeSend("send.1");
    // The send went while the request was open, so the finished unit has nowhere to go when the
    // answer arrives at one second.
    advance(1.0);
    ASSERT_TRUE(settle());
    EXPECT_EQ(chain->statusLine(), "Loaded Slow, but its destination was removed.");
    const auto made = slow.unitsMade();
    ASSERT_EQ(made.size(), 1u);
    // The test sees the unit only through references that can expire, so it does not keep the unit
    // alive itself. The pump gives work still queued on the main thread the chance to drop the
    // last owner.
    EXPECT_TRUE(dispatch::pumpMainUntil([&] { return made[0].expired(); }));
    EXPECT_TRUE(slotIDs("main").empty());
}

TEST_F(MixInserts, APlugInThatNeverAnswersIsGivenUpAfterFifteenSecondsAndTheNextLoadWorks)
{
    slow.hold();
    chain->addPlugin(slowUnit, "main");
    ASSERT_TRUE(requested(1));
    // The two steps bracket the limit: at 14.9 s the load is still pending, and the further 0.1 s
    // reaches 15.0 s, where it is given up.
    advance(14.9);
    EXPECT_TRUE(chain->isBusy());
    EXPECT_EQ(chain->statusLine(), "Loading Slow…");
    advance(0.1);
    ASSERT_TRUE(settle());
    EXPECT_EQ(chain->statusLine(), "Could not load Slow: Slow timed out instantiating");
    EXPECT_TRUE(slotIDs().empty());

    load(trim);
    EXPECT_EQ(chain->statusLine(), "Added Trim to Main.");
    // The plug-in answers at last: its unit is released unused.
    ASSERT_TRUE(slow.answerHeld());
    const auto made = slow.unitsMade();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_TRUE(dispatch::pumpMainUntil([&] { return made[0].expired(); }));
    // The late answer made a unit, but the list still holds only the Trim loaded in the meantime,
    // so an answer to an abandoned load must neither append a slot nor set the busy flag again.
    EXPECT_EQ(slotIDs().size(), 1u);
    EXPECT_FALSE(chain->isBusy());
}

TEST_F(MixInserts, AFailedLoadReportsTheHostsTextAndLeavesNoSlot)
{
    struct Case {
        std::function<void()> arrange;
        AudioUnitDescriptor descriptor;
        QString status;
    };
    // Keeps Trim's name and replaces only the id, so the status line can name the plug-in although
    // its id cannot be parsed.
    AudioUnitDescriptor badID = trim;
    badID.id = "not-an-id";
    const Case cases[] = {
        { [&] { slow.failWith("no licence"); }, slowUnit,
            "Could not load Slow: instantiation failed: no licence" },
        { [&] { slow.failWithoutReason(); }, slowUnit, "Could not load Slow: instantiation failed: unknown" },
        { [] {}, badID, "Could not load Trim: unparseable component id not-an-id" },
    };
    // The cases share one controller. A failure that left the chain busy would make the next load
    // be refused, and its status text would then not match.
    for (const Case& c : cases) {
        c.arrange();
        load(c.descriptor);
        EXPECT_EQ(chain->statusLine(), c.status);
        EXPECT_TRUE(slotIDs().empty());
        EXPECT_FALSE(chain->isBusy());
    }
}

TEST_F(MixInserts, MoveFollowsTheListMoveRuleInTheModelAndTheEngine)
{
    // Three instances of the same component have the same name, so the order can only be checked
    // by slot id and by unit pointer.
    const QUuid a = load(trim), b = load(trim), c = load(trim);
    addA();
    chain->engage();
    auto* engine = chain->routing().destinationEngine("main");
    ASSERT_TRUE(engine);
    // Reads the order the engine plays from the processors behind its nodes. A node that holds
    // something other than an audio unit gives a null pointer, which cannot equal a loaded unit.
    auto engineOrder = [&] {
        std::vector<std::shared_ptr<au::AudioUnit>> units;
        for (const auto& node : engine->units())
            units.push_back(std::dynamic_pointer_cast<au::AudioUnit>(node->sharedProcessor()));
        return units;
    };
    auto unitsOf = [&](std::vector<QUuid> ids) {
        std::vector<std::shared_ptr<au::AudioUnit>> units;
        for (const auto& id : ids)
            units.push_back(chain->loadedUnit(id, "main"));
        return units;
    };
    EXPECT_EQ(engineOrder(), unitsOf({ a, b, c })) << "units loaded while disengaged play after engage";

    // The target index is a gap counted before the slot is taken out. From a, b, c, slot 0 goes to
    // gap 2, between b and c, which gives b, a, c.
    chain->moveSlot(0, 2, "main");
    EXPECT_EQ(slotIDs(), (std::vector<QUuid> { b, a, c }));
    EXPECT_EQ(engineOrder(), unitsOf({ b, a, c }));
    // Gap 2 lies directly behind slot 1, so the slot lands where it already was.
    chain->moveSlot(1, 2, "main");
    EXPECT_EQ(slotIDs(), (std::vector<QUuid> { b, a, c }));
    // Three slots have gaps 0 to 3, so 7 is out of range. The next call has a valid gap but an
    // unknown destination. Both must leave the model and the engine alone.
    chain->moveSlot(0, 7, "main");
    chain->moveSlot(0, 3, "nowhere");
    EXPECT_EQ(slotIDs(), (std::vector<QUuid> { b, a, c }));
    EXPECT_EQ(engineOrder(), unitsOf({ b, a, c }));
}

TEST_F(MixInserts, BypassLivesInTheModelAndTheUnitAndTogglingTwiceRestoresBoth)
{
    const QUuid slot = load(trim);
    // Holds the unit across the engage, so the later checks read the very object that was bypassed
    // before it.
    const auto unit = chain->loadedUnit(slot, "main");
    chain->toggleBypass(slot, "main");
    EXPECT_TRUE(chain->destination("main")->chain.slotList().front().isBypassed);
    EXPECT_TRUE(unit->shouldBypassEffect());
    addA();
    chain->engage();
    EXPECT_TRUE(unit->shouldBypassEffect()) << "bypassed before the first engage, bypassed after";
    chain->toggleBypass(slot, "main");
    EXPECT_FALSE(chain->destination("main")->chain.slotList().front().isBypassed);
    EXPECT_FALSE(unit->shouldBypassEffect());
    // An id that belongs to no slot, and then the right slot under a destination that does not
    // exist. Neither call may reach the real unit.
    chain->toggleBypass(QUuid::createUuid(), "main");
    chain->toggleBypass(slot, "send.1");
    EXPECT_FALSE(unit->shouldBypassEffect());
}

TEST_F(MixInserts, EditorsOpenForLoadedSlotsOnlyAndGoWithTheirSlotOrSend)
{
    const QUuid onMain = load(trim);
    chain->openEditor(onMain, "main");
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return presenter.openPluginEditors.contains(onMain); }));
    EXPECT_EQ(presenter.openPluginEditors.at(onMain).title, "Trim — " + trim.manufacturer);
    // The window is already open, so a second request raises it instead of making another. That is
    // why the count of editors shown is still 1 further down.
    chain->openEditor(onMain, "main");
    EXPECT_EQ(presenter.raisedPluginEditors, QList<QUuid> { onMain });

    chain->openEditor(QUuid::createUuid(), "main");
    chain->openEditor(onMain, "send.3");
    // These requests should produce nothing that could be waited for, so the queue is drained
    // before the count is read.
    dispatch::drainMain();
    EXPECT_EQ(presenter.pluginEditorsShown, 1);

    chain->addSend();
    const QUuid onSend = load(trim, "send.1");
    chain->openEditor(onSend, "send.1");
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return presenter.openPluginEditors.contains(onSend); }));

    chain->removeSlot(onMain, "main");
    // Read without pumping: the window has to be closed by the time removeSlot returns.
    EXPECT_FALSE(presenter.openPluginEditors.contains(onMain));
    EXPECT_TRUE(slotIDs().empty());
    EXPECT_FALSE(chain->loadedUnit(onMain, "main"));
    chain->removeSend("send.1");
    EXPECT_TRUE(presenter.openPluginEditors.empty());
    EXPECT_EQ(PluginWindowManager::shared().windowCount(), 0u);
}

TEST_F(MixInserts, AnEditorAnswerAfterItsSlotWasRemovedOpensNothing)
{
    const QUuid marker = load(installed(au::kSubtypeTrim));
    const QUuid slot = load(installed(au::kSubtypeLimiter));
    // A weak reference, because holding the unit here would keep it alive and the expiry check
    // below could never pass.
    const auto weak = std::weak_ptr<au::AudioUnit>(chain->loadedUnit(slot, "main"));
    chain->openEditor(slot, "main");
    // Follows openEditor with no pumping in between, so the slot goes before the main thread can
    // handle an answer.
    chain->removeSlot(slot, "main");
    EXPECT_FALSE(PluginWindowManager::shared().isRequestPending(slot));
    EXPECT_TRUE(dispatch::pumpMainUntil([&] { return weak.expired(); })) << "no request keeps the unit";

    // Both units answer on the one in-process host thread, in order: once the marker's answer is
    // back on the main thread, the removed slot's answer has landed before it.
    const auto markerAnswered = std::make_shared<bool>(false);
    // The flag is captured as a shared pointer, so a late answer still writes to live memory if
    // the assertion below has already left the test.
    chain->loadedUnit(marker, "main")->requestViewController([markerAnswered](auto) {
        dispatch::Queue::main().async([markerAnswered] { *markerAnswered = true; });
    });
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return *markerAnswered; }));
    EXPECT_EQ(presenter.pluginEditorsShown, 0);
    EXPECT_FALSE(PluginWindowManager::shared().hasWindow(slot));
}

} // namespace
} // namespace olbrix::test
