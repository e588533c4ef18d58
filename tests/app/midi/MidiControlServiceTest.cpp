/*
 * Drives the MIDI control service through an emulated MIDI system, from switching it on to the
 * verbs it applies, the status it shows and the journal it writes. Received lists travel to the
 * main thread as batches, so counts, texts and verbs change when a test pumps the main queue,
 * while journal lines are appended on a separate queue and have to be waited for as well. The
 * fixture owns the service and records its verbs. The journal file and the stored switch outlive a
 * test, so they are removed before the next one starts.
 */
#include "app/midi/MidiControlService.h"

#include "PythonJournalReader.h"
#include "app/midi/MidiReceivePipeline.h"
#include "core/AppIdentity.h"
#include "core/BusEventPark.h"
#include "core/FileFaults.h"
#include "platform/dispatch/MainPump.h"
#include "platform/midi/EventList.h"
#include "platform/midi/Midi.h"
#include "platform/midi/MidiEmulation.h"
#include "platform/oslog/LogCapture.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <set>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace olbrix {
namespace {

using test::JournalLine;

// Status 9 is a MIDI 1.0 note-on. The channel nibble counts from 0, so the default 0 is shown as
// channel 1.
std::uint32_t noteOn(std::uint8_t key, std::uint8_t velocity = 100, std::uint8_t channelNibble = 0)
{
    return midi::midi1ChannelVoice(0, 9, channelNibble, key, velocity);
}

std::uint32_t controlChange(std::uint8_t controller, std::uint8_t value, std::uint8_t channelNibble = 0)
{
    return midi::midi1ChannelVoice(0, 11, channelNibble, controller, value);
}

// Puts the words in a single add, so they arrive as one list and share one arrival time in the
// journal.
std::vector<std::byte> list(std::initializer_list<std::uint32_t> words)
{
    return midi::EventListBuilder().add(0, words).bytes();
}

// Turns a verb into text so that failed comparisons are readable. A kind not handled here becomes
// "?", which makes an unexpected verb fail the comparison instead of vanishing.
QString verbText(const StudioVerb& verb)
{
    if (const auto* gain = verb.as<StudioVerb::SetGain>())
        return QStringLiteral("setGain(%1, %2)").arg(gain->strip).arg(gain->gain);
    if (verb.as<StudioVerb::ToggleEngage>())
        return QStringLiteral("toggleEngage");
    if (verb.as<StudioVerb::ToggleRecord>())
        return QStringLiteral("toggleRecord");
    if (const auto* slot = verb.as<StudioVerb::BypassSlot>())
        return QStringLiteral("bypassSlot(%1, %2)").arg(slot->index).arg(slot->bypassed);
    if (const auto* preset = verb.as<StudioVerb::RecallPreset>())
        return QStringLiteral("recallPreset(%1)").arg(preset->index);
    return QStringLiteral("?");
}

// While a file-size limit holds, every write of this process to a regular file fails, standard
// error included when it goes to a file: what is logged meanwhile goes through a pipe and out to
// standard error once the limit is lifted. Standard output is flushed first and left alone.
class StandardErrorAside {
public:
    StandardErrorAside()
    {
        // Both streams are flushed before the swap: bytes still buffered would otherwise be
        // written while the limit holds, and fail.
        std::fflush(stdout);
        std::fflush(stderr);
        // Nobody reads the pipe until the destructor runs, so O_NONBLOCK makes a write to a full
        // pipe fail instead of blocking the process. If no pipe can be made, the members stay at
        // -1 and standard error is left as it was.
        if (::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
        m_saved = ::dup(STDERR_FILENO);
        if (m_saved < 0 || ::dup2(m_pipe[1], STDERR_FILENO) < 0)
            m_saved = -1;
    }
    // The order matters: what is buffered is flushed into the pipe, standard error is put back,
    // and then the pipe is copied out. Copying before the restore would write the text back into
    // the same pipe.
    ~StandardErrorAside()
    {
        std::fflush(stderr);
        if (m_saved >= 0) {
            ::dup2(m_saved, STDERR_FILENO);
            ::close(m_saved);
            char chunk[4096];
            // The write end is still open here, so an empty pipe gives no end of file. Being
            // non-blocking, the read returns -1 instead, and that ends the loop.
            for (ssize_t n; (n = ::read(m_pipe[0], chunk, sizeof chunk)) > 0;)
                [[maybe_unused]] const auto written = ::write(STDERR_FILENO, chunk, std::size_t(n));
        }
        for (const int end : m_pipe)
            if (end >= 0)
                ::close(end);
    }
    StandardErrorAside(const StandardErrorAside&) = delete;
    StandardErrorAside& operator=(const StandardErrorAside&) = delete;

private:
    int m_pipe[2] { -1, -1 };
    // Holds the original standard error while it is redirected; -1 means there is nothing to
    // restore.
    int m_saved = -1;
};

class MidiControlServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFile::remove(MidiControlService::journalURL());
        QSettings().remove(QStringLiteral("midi.enabled"));
    }

    // The service goes before the emulation it is connected to. The drain comes last, so that
    // posts still queued run now, with the service gone but the fixture's vectors alive, and not
    // in the next test.
    void TearDown() override
    {
        FileFaults::clear();
        service.reset();
        midi::emulation::reset();
        dispatch::drainMain();
    }

    MidiControlService& make()
    {
        // Each verb is kept as text, as a value and by calling thread. A second make() builds the
        // new service before the old one is destroyed, and references to the old one are then
        // dangling.
        service = std::make_unique<MidiControlService>([this](const StudioVerb& verb) {
            verbs.push_back(verbText(verb));
            appliedVerbs.push_back(verb);
            verbThreads.insert(QThread::currentThread());
        });
        return *service;
    }

    void sendToControl(const std::vector<std::byte>& eventList)
    {
        // The destination exists only while the service listens, so start must have succeeded. A
        // failed ASSERT here leaves only this helper; the calling test goes on.
        const auto destination = midi::emulation::findDestination("OLBRIX Control");
        ASSERT_NE(destination, 0u);
        ASSERT_EQ(midi::emulation::sendToDestination(destination, eventList), midi::kNoError);
    }

    // Waits until the journal holds exactly `count` whole lines, read back by python3.
    std::vector<JournalLine> journal(std::size_t count)
    {
        std::vector<JournalLine> lines;
        QString error;
        // Wait for the newlines first: the journal queue may be in the middle of an append,
        // and a line is whole once its newline is there.
        const auto newlines = [] {
            // A file that is not there yet counts as zero lines, so waiting may begin before the
            // first append.
            QFile file(MidiControlService::journalURL());
            return file.open(QIODevice::ReadOnly) ? std::size_t(file.readAll().count('\n')) : 0;
        };
        const bool reached = dispatch::pumpMainUntil(
            [&] {
                if (newlines() < count)
                    return false;
                // A failed read ends the wait at once instead of using up the twenty seconds; the
                // error text then fails the expectation below.
                auto read = test::readJournalWithPython(MidiControlService::journalURL(), &error);
                if (!read)
                    return true;
                lines = std::move(*read);
                return lines.size() >= count;
            },
            std::chrono::seconds(20));
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_TRUE(reached);
        // The wait ends at count lines or more, so this is what catches extra ones. It does not
        // stop the test, so callers that index the result check the size first.
        EXPECT_EQ(lines.size(), count);
        return lines;
    }

    // Pumping runs the posted batches on the calling thread. The wait accepts more events than
    // asked for, so a test that needs an exact number checks eventCount itself.
    bool pumpUntilEvents(qint64 count)
    {
        return dispatch::pumpMainUntil([&] { return service->eventCount() >= count; });
    }

    std::unique_ptr<MidiControlService> service;
    std::vector<QString> verbs;
    std::vector<StudioVerb> appliedVerbs;
    std::set<QThread*> verbThreads;
};

TEST_F(MidiControlServiceTest, StartsOffWithNoMidiObject)
{
    auto& midiService = make();
    // Building the service must not touch the MIDI system: the client count below stays at zero
    // until start.
    EXPECT_FALSE(midiService.isListening());
    EXPECT_EQ(midiService.statusLine(), "MIDI off. No ports exist until you turn it on.");
    EXPECT_EQ(midiService.eventCount(), 0);
    EXPECT_EQ(midiService.sourceCount(), 0);
    EXPECT_EQ(midiService.lastEventText(), "—");
    EXPECT_EQ(midi::emulation::clientCount(), 0u);
    EXPECT_TRUE(MidiControlService::journalURL().endsWith("/OLBRIX/midi_journal.jsonl"));
    EXPECT_TRUE(MidiControlService::journalURL().startsWith(
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)));
}

TEST_F(MidiControlServiceTest, StartMakesTheClientDestinationAndPort)
{
    auto& midiService = make();
    midiService.start();
    ASSERT_TRUE(midiService.isListening());
    EXPECT_EQ(midiService.statusLine(), "Listening: \"OLBRIX Control\" + 0 sources → Studio bank");
    ASSERT_EQ(midi::numberOfDestinations(), 1u);
    std::string name;
    ASSERT_EQ(midi::objectName(midi::getDestination(0), &name), midi::kNoError);
    EXPECT_EQ(name, "OLBRIX Control");
    EXPECT_EQ(midi::emulation::clientCount(), 1u);
    EXPECT_EQ(midi::emulation::portCount(), 1u);

    midiService.start(); // already on: nothing new
    EXPECT_EQ(midi::emulation::clientCount(), 1u);

    midiService.stop();
    EXPECT_FALSE(midiService.isListening());
    EXPECT_EQ(midiService.statusLine(), "MIDI off. No ports exist until you turn it on.");
    EXPECT_EQ(midi::emulation::clientCount(), 0u);
    EXPECT_EQ(midi::numberOfDestinations(), 0u);
}

TEST_F(MidiControlServiceTest, CountsSourcesAndFollowsHotPlug)
{
    // These two exist before start, which connects them itself. The source added later is
    // announced through the main queue, so its count has to be pumped for.
    const auto first = midi::emulation::addSource("Keys");
    const auto second = midi::emulation::addSource("Pads");
    auto& midiService = make();
    midiService.start();
    EXPECT_EQ(midiService.sourceCount(), 2);
    EXPECT_EQ(midiService.statusLine(), "Listening: \"OLBRIX Control\" + 2 sources → Studio bank");
    EXPECT_EQ(midi::emulation::connectionCount(), 2u);

    const auto third = midi::emulation::addSource("Faders");
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return midiService.sourceCount() == 3; }));
    EXPECT_EQ(midiService.statusLine(), "Listening: \"OLBRIX Control\" + 3 sources → Studio bank");
    EXPECT_EQ(midi::emulation::connectionCount(), 3u);
    // Sending from the new source shows that it is really connected and not just counted.
    ASSERT_EQ(midi::emulation::sendFromSource(third, list({ noteOn(61) })), midi::kNoError);
    ASSERT_TRUE(pumpUntilEvents(1));

    midi::emulation::removeSource(first);
    midi::emulation::removeSource(second);
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return midiService.sourceCount() == 1; }));
    EXPECT_EQ(midiService.statusLine(), "Listening: \"OLBRIX Control\" + 1 source → Studio bank");
    // Waiting for the line also keeps a late append from landing in the next test's journal.
    journal(1);
}

TEST_F(MidiControlServiceTest, ASourceThatRefusesIsLeftOut)
{
    midi::emulation::addSource("Keys");
    const auto refusing = midi::emulation::addSource("Broken");
    // One refused connection must not fail the start: the service listens to the rest, and the
    // status counts just the connected sources.
    midi::emulation::refuseConnection(refusing, -5);
    auto& midiService = make();
    midiService.start();
    EXPECT_TRUE(midiService.isListening());
    EXPECT_EQ(midiService.sourceCount(), 1);
    EXPECT_EQ(midiService.statusLine(), "Listening: \"OLBRIX Control\" + 1 source → Studio bank");
}

TEST_F(MidiControlServiceTest, ThreeNoteOnsInOneList)
{
    auto& midiService = make();
    midiService.start();
    sendToControl(list({ noteOn(60), noteOn(62), noteOn(60, 90) }));
    ASSERT_TRUE(pumpUntilEvents(3));

    EXPECT_EQ(midiService.eventCount(), 3);
    EXPECT_EQ(midiService.lastEventText(), "ch 1 · note 60 vel 90");
    // Note 60 toggles engage and note 62 toggles record. The velocity does not matter to the verb:
    // 90 gives the same one as 100.
    EXPECT_EQ(verbs, (std::vector<QString> { "toggleEngage", "toggleRecord", "toggleEngage" }));
    // One element, equal to this thread, means that no verb was applied on the thread that
    // received the list.
    EXPECT_EQ(verbThreads, (std::set<QThread*> { QThread::currentThread() }));

    const auto lines = journal(3);
    ASSERT_EQ(lines.size(), 3u);
    // The time is taken per list and not per event, so the three lines carry equal values.
    EXPECT_EQ(lines[0].at, lines[1].at);
    EXPECT_EQ(lines[1].at, lines[2].at);
    // Seconds since the Unix epoch lie above this bound, while seconds since boot would fall far
    // below it.
    EXPECT_GT(lines[0].at, 1.7e9);
    EXPECT_EQ(lines[0].number, 60);
    EXPECT_EQ(lines[1].number, 62);
    EXPECT_EQ(lines[2].value, 90);
    for (const auto& line : lines) {
        EXPECT_EQ(line.bank, 0);
        EXPECT_EQ(line.channel, 1);
        EXPECT_EQ(line.kind, "note");
    }
}

TEST_F(MidiControlServiceTest, ControllerSevenFromASourceSetsTheGainOfThatStrip)
{
    const auto source = midi::emulation::addSource("Faders");
    auto& midiService = make();
    midiService.start();
    ASSERT_EQ(midi::emulation::sendFromSource(source, list({ controlChange(7, 127) })), midi::kNoError);
    ASSERT_TRUE(pumpUntilEvents(1));
    EXPECT_EQ(verbs, (std::vector<QString> { "setGain(1, 2)" }));
    // The text form rounds to six digits, so a gain slightly off 2 would still read "2"; comparing
    // the verb itself is exact. Controller value 127, the top of the range, maps to gain 2, and
    // channel nibble 0 to strip 1.
    EXPECT_EQ(appliedVerbs, (std::vector<StudioVerb> { StudioVerb::setGain(1, 2.0f) }));
    EXPECT_EQ(midiService.lastEventText(), "ch 1 · CC7 = 127");
    journal(1);
}

TEST_F(MidiControlServiceTest, UnmappedEventsAreCountedShownAndJournaledButApplyNothing)
{
    auto& midiService = make();
    midiService.start();
    // Channel nibble 2 is channel 3, and controller 20 has no verb. The event still takes the
    // whole path apart from the callback.
    sendToControl(list({ controlChange(20, 5, 2) }));
    ASSERT_TRUE(pumpUntilEvents(1));
    EXPECT_EQ(midiService.lastEventText(), "ch 3 · CC20 = 5");
    EXPECT_TRUE(verbs.empty());
    const auto lines = journal(1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].kind, "cc");
    EXPECT_EQ(lines[0].channel, 3);
}

TEST_F(MidiControlServiceTest, ListsOfRejectedWordsChangeNothing)
{
    auto& midiService = make();
    midiService.start();
    // A note-on with velocity 0, a note-off and a system message: none may be counted, shown or
    // journaled.
    sendToControl(list({ noteOn(60, 0), midi::midi1ChannelVoice(0, 8, 0, 60, 0), 0x10F80000u }));
    // A marker list behind it: once it is counted, the first list has been handled.
    sendToControl(list({ noteOn(61) }));
    ASSERT_TRUE(pumpUntilEvents(1));
    EXPECT_EQ(midiService.eventCount(), 1);
    EXPECT_EQ(midiService.lastEventText(), "ch 1 · note 61 vel 100");
    journal(1);
}

TEST_F(MidiControlServiceTest, EachRefusedStepIsReportedAndLeavesNothingBehind)
{
    struct Case {
        midi::emulation::Call call;
        const char* step;
    };
    const Case cases[] = {
        { midi::emulation::Call::clientCreate, "client" },
        { midi::emulation::Call::destinationCreate, "virtual destination" },
        { midi::emulation::Call::inputPortCreate, "input port" },
    };
    auto& midiService = make();
    for (const auto& c : cases) {
        oslog::LogCapture log("midi");
        // The same service meets a refusal at each step in turn. A later step fails with earlier
        // ones already done, for example the destination when the client exists, so the zero
        // counts below show that start undoes its own work.
        midi::emulation::failCall(c.call, -7106);
        midiService.start();
        const auto expected = QStringLiteral("MIDI refused (%1, -7106) — MIDI stayed off.").arg(c.step);
        EXPECT_EQ(midiService.statusLine(), expected);
        EXPECT_FALSE(midiService.isListening()) << c.step;
        EXPECT_EQ(midi::emulation::clientCount(), 0u) << c.step;
        EXPECT_EQ(midi::numberOfDestinations(), 0u) << c.step;
        EXPECT_EQ(midi::emulation::portCount(), 0u) << c.step;
        EXPECT_EQ(
            log.messages(), (std::vector<std::string> { std::string("MIDI ") + c.step + " failed: -7106" }));

        midiService.stop(); // off already: the refusal stays
        EXPECT_EQ(midiService.statusLine(), expected);
        // Without this the old fault would still hold in the next case, and the start after the
        // loop would be refused.
        midi::emulation::clearFaults();
    }
    midiService.start();
    EXPECT_TRUE(midiService.isListening());
}

// A full disk under the journal: the status says so once, in words, while events are still
// counted and applied; no torn line stays behind; the words go when an append works again.
TEST_F(MidiControlServiceTest, AJournalThatCannotBeWrittenShowsInTheStatusOnceInWords)
{
    auto& midiService = make();
    midiService.start();
    // Taken before any failure, so that the failure texts can be built on it and the recovered
    // status compared with it.
    const QString listening = midiService.statusLine();
    int changes = 0;
    QObject::connect(&midiService, &MidiControlService::statusLineChanged, [&changes] { ++changes; });
    oslog::LogCapture log("midi");
    const auto failedAppends = [&log] {
        const auto messages = log.messages();
        return std::count_if(messages.begin(), messages.end(),
            [](const std::string& m) { return m.starts_with("journal append failed: "); });
    };

    // 30 bytes fit, then the disk is full: the line is cut back off.
    FileFaults::set({ QStringLiteral("midi_journal.jsonl"), 30, ENOSPC });
    // Three separate lists make three appends, and so three failures in one run. A single list of
    // three notes would not do that.
    for (int i = 0; i < 3; ++i)
        sendToControl(list({ noteOn(61) }));
    ASSERT_TRUE(pumpUntilEvents(3));
    // The log line and the status come from the journal's queue on posts of their own: wait for both.
    const QString full = listening + " — journal not written: No space left on device";
    ASSERT_TRUE(
        dispatch::pumpMainUntil([&] { return failedAppends() == 1 && midiService.statusLine() == full; }));
    EXPECT_EQ(changes, 1) << "the failures made one change";

    // Switching off counts the run in the log, after the last append that failed.
    midiService.stop();
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return failedAppends() == 2; }));
    EXPECT_EQ(log.messages(),
        (std::vector<std::string> { "journal append failed: No space left on device",
            "journal append failed: No space left on device (3 times in a row)" }))
        << "the run is logged when it starts and counted when it ends";
    FileFaults::clear();
    midiService.start();
    // The failure words are gone after the restart, before any new append has succeeded.
    EXPECT_EQ(midiService.statusLine(), listening);
    sendToControl(list({ noteOn(61) }));
    ASSERT_TRUE(pumpUntilEvents(4));
    // Four events were counted but one line is there: the three failed appends left neither a line
    // nor a fragment.
    journal(1);
    // A status change posted late by the journal would arrive here, before the check and not after
    // it.
    dispatch::drainMain();
    EXPECT_EQ(midiService.statusLine(), listening);

    // The system's own refusal, a file-size limit (root included): its words, not "Unknown error".
    // They go when an append works again. The limit holds for every file the process writes, so it
    // holds no longer than the append.
    changes = 0;
    // Whatever may assert is done before the limit is set, because a failed ASSERT leaves the test
    // at once and would skip lifting it. That is also why the send below does not use
    // sendToControl and its result is checked after the block.
    const auto destination = midi::emulation::findDestination("OLBRIX Control");
    ASSERT_NE(destination, 0u);
    const auto noteList = list({ noteOn(61) });
    rlimit previous {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    bool shown = false;
    {
        const StandardErrorAside aside;
        // The default action of SIGXFSZ ends the process. Ignored, it lets the write fail with
        // EFBIG, whose text is "File too large".
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered; the hard limit is copied unchanged, so the old value can
        // be set again without privileges.
        rlimit limited = previous;
        // Ten bytes of room are less than one journal line, so the next append cannot complete.
        limited.rlim_cur = QFileInfo(MidiControlService::journalURL()).size() + 10;
        if (setrlimit(RLIMIT_FSIZE, &limited) == 0) {
            midi::emulation::sendToDestination(destination, noteList);
            // The append happens on the journal's queue, so the limit has to stay until the
            // failure has shown in the status.
            shown = dispatch::pumpMainUntil([&] { return changes == 1; });
            setrlimit(RLIMIT_FSIZE, &previous);
        }
        std::signal(SIGXFSZ, previousHandler);
    }
    ASSERT_TRUE(shown);
    EXPECT_EQ(midiService.statusLine(), listening + " — journal not written: File too large");
    sendToControl(list({ noteOn(61) }));
    // The second change is the failure words going away, which needs an append that worked, not
    // just an event that was counted.
    ASSERT_TRUE(dispatch::pumpMainUntil([&] { return changes == 2; }));
    EXPECT_EQ(midiService.statusLine(), listening);
    journal(2);
    // Two messages from the first run of failures and one from this run. A run of one failure adds
    // no counting line when it ends.
    EXPECT_EQ(failedAppends(), 3) << "one failure: no count";
}

TEST_F(MidiControlServiceTest, CountsAndLastEventSurviveStopAndStart)
{
    auto& midiService = make();
    midiService.start();
    sendToControl(list({ noteOn(61) }));
    ASSERT_TRUE(pumpUntilEvents(1));
    midiService.stop();
    EXPECT_EQ(midiService.eventCount(), 1);
    EXPECT_EQ(midiService.lastEventText(), "ch 1 · note 61 vel 100");
    // Stopping twice must not clear the totals, and the start after it goes on from 1 to 2.
    midiService.stop();
    midiService.start();
    sendToControl(list({ controlChange(21, 1) }));
    ASSERT_TRUE(pumpUntilEvents(2));
    EXPECT_EQ(midiService.eventCount(), 2);
    journal(2);
}

TEST_F(MidiControlServiceTest, RestoresTheStoredSwitch)
{
    {
        oslog::LogCapture log("midi");
        auto& midiService = make();
        midiService.restoreIfEnabled();
        EXPECT_FALSE(midiService.isListening());
        ASSERT_FALSE(log.messages().empty());
        EXPECT_EQ(log.messages().front(), "restoreIfEnabled: flag=false");
    }
    // With the client refused, the switch and the listening state part: the setting is stored as
    // on while the service stays off.
    midi::emulation::failCall(midi::emulation::Call::clientCreate, -1);
    service->setEnabled(true); // stored even though the start is refused
    EXPECT_FALSE(service->isListening());
    EXPECT_TRUE(QSettings().value("midi.enabled").toBool());
    midi::emulation::clearFaults();

    // A new capture, after the first one ended with its block, so that front() is the message of
    // this restore. The new service knows of the switch only through the stored setting.
    oslog::LogCapture log("midi");
    auto& restored = make();
    restored.restoreIfEnabled();
    EXPECT_TRUE(restored.isListening());
    EXPECT_EQ(log.messages().front(), "restoreIfEnabled: flag=true");
    restored.setEnabled(false);
    EXPECT_FALSE(restored.isListening());
    EXPECT_FALSE(QSettings().value("midi.enabled").toBool());
}

TEST_F(MidiControlServiceTest, AServiceGoneBeforeItsBatchArrivesReceivesNothing)
{
    make().start();
    sendToControl(list({ noteOn(60) }));
    // This finishes delivery inside the emulation without running the main queue, which leaves the
    // batch pending when the service is destroyed.
    midi::emulation::drain(); // the batch is on its way to the main thread
    service.reset();
    EXPECT_EQ(midi::emulation::clientCount(), 0u);
    // Runs the pending batch with its service gone. The verbs vector belongs to the fixture, so a
    // wrong late call would show up in it.
    dispatch::drainMain();
    EXPECT_TRUE(verbs.empty());
    journal(1); // the journal still gets what was received
}

TEST_F(MidiControlServiceTest, StopAndStartUnderAStreamKeepEveryJournalLineWhole)
{
    const auto source = midi::emulation::addSource("Sequencer");
    auto& midiService = make();
    midiService.start();
    std::atomic<bool> sending { true };
    std::thread sender([&] {
        // Bounded, so that the journal stays small enough to read back quickly; in bursts with
        // a drain between them, and held back while no port listens, so that the stream goes
        // on across every stop and start.
        for (int key = 0; sending && key < 20000;) {
            if (midi::emulation::connectionCount() == 0) {
                std::this_thread::yield();
                continue;
            }
            // Note and controller go out as one list, and the pairing check at the end rests on
            // that. The key stays within 1 to 100.
            midi::emulation::sendFromSource(source, list({ noteOn(1 + key % 100), controlChange(20, 3) }));
            if (++key % 50 == 0)
                midi::emulation::drain();
        }
    });
    for (int cycle = 0; cycle < 40; ++cycle) {
        midiService.stop();
        midiService.start();
        // The predicate never holds, so this pumps for the full five milliseconds and gives the
        // stream time to run between restarts.
        dispatch::pumpMainUntil([&] { return false; }, std::chrono::milliseconds(5));
    }
    // The order settles the totals: the sender ends, the emulation delivers what it holds, then
    // the main queue runs the last batches. Read earlier, eventCount could still grow and not
    // match the journal.
    sending = false;
    sender.join();
    midi::emulation::drain();
    dispatch::drainMain();
    ASSERT_GT(midiService.eventCount(), 0);
    const auto lines = journal(static_cast<std::size_t>(midiService.eventCount()));
    // Lines are taken in pairs because each list wrote two. A line lost or pushed between the two
    // would shift the pairs and show as a wrong kind or unequal times.
    for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
        EXPECT_EQ(lines[i].kind, "note");
        EXPECT_EQ(lines[i + 1].kind, "cc");
        EXPECT_EQ(lines[i].at, lines[i + 1].at);
    }
}

TEST(MidiControlServiceDescribe, OneLinePerKind)
{
    // The program case with value 9 shows that a program change has no value in its text. Channels
    // here count from 1 already.
    struct Case {
        std::int64_t channel;
        BusEvent::Kind kind;
        std::uint8_t number, value;
        const char* text;
    };
    const Case cases[] = {
        { 1, BusEvent::Kind::note, 60, 100, "ch 1 · note 60 vel 100" },
        { 2, BusEvent::Kind::cc, 7, 64, "ch 2 · CC7 = 64" },
        { 1, BusEvent::Kind::program, 5, 0, "ch 1 · program 5" },
        { 16, BusEvent::Kind::program, 127, 9, "ch 16 · program 127" },
    };
    for (const auto& c : cases) {
        const BusEvent event { BusAddress { MasterBank::studio, c.channel }, c.kind, c.number, c.value };
        EXPECT_EQ(MidiControlService::describe(event), QString::fromUtf8(c.text));
    }
}

// Each refusal to make the journal or its folder says the system's reason. Root included: /proc
// takes no new file, and a plain file cannot hold a folder.
TEST(MidiJournalFailureText, EveryRefusalToCreateTheJournalOrItsFolderSaysWhy)
{
    QTemporaryDir dir;
    // A plain file used as a parent folder makes creating the folder fail with "Not a directory",
    // whatever the user's rights.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const struct {
        QString path;
        QString text;
    } cases[] = {
        { QStringLiteral("/proc/olbrix_midi_journal.jsonl"),
            QStringLiteral("the journal file could not be created: ") },
        { blocker.fileName() + QStringLiteral("/OLBRIX/midi_journal.jsonl"),
            QStringLiteral("could not create the folder: Not a directory") },
    };
    const BusEventRecord record { QDateTime::fromMSecsSinceEpoch(1000),
        BusEvent { { MasterBank::studio, 1 }, BusEvent::Kind::note, 60, 1 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        try {
            BusEventPark(c.path).appendRecord(record);
            ADD_FAILURE() << "appended";
        } catch (const std::exception& error) {
            const QString text = MidiReceivePipeline::journalFailureText(error);
            EXPECT_TRUE(text.startsWith(c.text)) << text.toStdString();
            // The bound is the longer prefix, 39 characters, and serves both cases: the full
            // folder text has 44, so it passes too.
            EXPECT_GT(text.size(), QStringLiteral("the journal file could not be created: ").size())
                << "with a reason";
        }
    }
}

} // namespace
} // namespace olbrix
