/*
 * Switches the MIDI client on and off and carries received events to the mix. start() creates the
 * client, then the virtual destination and the input port on it, and connects the sources; both
 * endpoints feed one receive pipeline. That pipeline works off the main thread and posts its
 * batches back to didReceive(), which updates the counters and applies the studio verbs. Posted
 * blocks reach the service through a weak anchor, so one that runs after destruction does nothing.
 * Restarting builds a new client and pipeline but keeps the journal queue and the failure record.
 */
#include "app/midi/MidiControlService.h"

#include "app/AssignIfChanged.h"
#include "app/midi/MidiReceivePipeline.h"
#include "core/AppIdentity.h"
#include "core/BusEventPark.h"
#include "core/StudioBinding.h"
#include "core/UserFolders.h"
#include "platform/midi/Midi.h"

#include <QSettings>
#include <QStandardPaths>

namespace olbrix {

namespace {

const char* const kEnabledKey = "midi.enabled";
const char* const kDestinationName = "OLBRIX Control";
const char* const kPortName = "OLBRIX In";

QString offText()
{
    return QStringLiteral("MIDI off. No ports exist until you turn it on.");
}

QString listeningText(qint64 sources)
{
    // One source reads "1 source"; 0 and 2 read "0 sources" and "2 sources".
    return QStringLiteral("Listening: \"%1\" + %2 source%3 → Studio bank")
        .arg(QString::fromUtf8(kDestinationName))
        .arg(sources)
        .arg(sources == 1 ? QString() : QStringLiteral("s"));
}

} // namespace

// Stands in for the service in blocks posted from other threads. The service holds the lasting
// shared_ptr, so a weak_ptr to this expires with it, which a raw `this` could not show.
struct MidiControlService::Anchor {
    MidiControlService* service;
};

MidiControlService::MidiControlService(ApplyVerb applyVerb, QObject* parent)
    : QObject(parent)
    , m_statusLine(offText())
    , m_lastEventText(QStringLiteral("—"))
    , m_applyVerb(std::move(applyVerb))
    , m_logger(kApplicationPrefix, "midi")
    , m_anchor(std::make_shared<Anchor>(Anchor { this }))
{
}

MidiControlService::~MidiControlService()
{
    // Expires the weak pointers before the client closes, so blocks still waiting on the main
    // queue find no service when they run.
    m_anchor.reset();
    disposeClient();
}

void MidiControlService::restoreIfEnabled()
{
    // A setting that was never stored reads as false, so MIDI stays off until the user turns it
    // on.
    const bool flag = QSettings().value(QString::fromUtf8(kEnabledKey), false).toBool();
    m_logger.info(std::string("restoreIfEnabled: flag=") + (flag ? "true" : "false"));
    if (flag)
        start();
}

void MidiControlService::setEnabled(bool enabled)
{
    // Stored before starting and not taken back by failed(), so after a refused start the next
    // launch tries again.
    QSettings().setValue(QString::fromUtf8(kEnabledKey), enabled);
    if (enabled)
        start();
    else
        stop();
}

MidiReceivePipeline MidiControlService::makePipeline()
{
    if (!m_journalQueue)
        m_journalQueue = dispatch::Queue(std::string(kApplicationPrefix) + ".midi.journal");
    // Both callbacks post to the main queue and lock the anchor there, not on the calling thread.
    // Destruction happens on the main thread too, so a lock that succeeds means the service lasts
    // through the call.
    std::weak_ptr<Anchor> weak = m_anchor;
    auto deliver = [weak](std::vector<BusEvent> batch) {
        dispatch::Queue::main().async([weak, batch = std::move(batch)] {
            if (const auto anchor = weak.lock())
                anchor->service->didReceive(batch);
        });
    };
    auto journalChanged = [weak](std::optional<QString> failure) {
        dispatch::Queue::main().async([weak, failure = std::move(failure)] {
            if (const auto anchor = weak.lock())
                anchor->service->setJournalFailure(failure);
        });
    };
    return MidiReceivePipeline { BusEventPark(journalURL()), m_journalQueue, std::move(deliver), m_logger,
        m_journalFailures, std::move(journalChanged) };
}

void MidiControlService::start()
{
    // A second start would overwrite the three handles and leave the first client running with
    // nobody to dispose it.
    if (m_isListening)
        return;
    const auto pipeline = makePipeline();
    // One receiver serves both endpoints, so events sent to the virtual destination and events
    // from connected sources share one journal queue and one path to didReceive().
    const auto receive = [pipeline](std::span<const std::byte> eventList) { pipeline.handle(eventList); };
    std::weak_ptr<Anchor> weak = m_anchor;
    const auto notify = [weak](const midi::Notification& notification) {
        if (notification.messageID != midi::NotificationId::setupChanged)
            return;
        dispatch::Queue::main().async([weak] {
            if (const auto anchor = weak.lock())
                anchor->service->reconnectSources();
        });
    };

    // Each step needs the client from the first. A refusal at a later step goes through failed(),
    // whose disposal of the client also removes what was already made: if the input port is
    // refused, the virtual destination goes too.
    if (const auto status = midi::clientCreate(kApplicationName, notify, &m_client); status != midi::kNoError)
        return failed(QStringLiteral("client"), status);
    if (const auto status = midi::destinationCreate(
            m_client, kDestinationName, midi::Protocol::midi1, receive, &m_virtualDestination);
        status != midi::kNoError)
        return failed(QStringLiteral("virtual destination"), status);
    if (const auto status
        = midi::inputPortCreate(m_client, kPortName, midi::Protocol::midi1, receive, &m_inputPort);
        status != midi::kNoError)
        return failed(QStringLiteral("input port"), status);

    // Must come before reconnectSources(), which returns at once unless listening and is what
    // fills in the source count and the status line.
    setListening(true);
    reconnectSources();
    m_logger.info("MIDI listening: virtualDest=" + std::to_string(m_virtualDestination)
        + " sources=" + std::to_string(m_sourceCount));
}

void MidiControlService::stop()
{
    if (!m_isListening)
        return;
    disposeClient();
    // A run of journal failures going on is counted in the log now, not after the next start.
    m_journalQueue.async([failures = m_journalFailures, logger = m_logger] {
        // The queue is serial, so this runs after the appends queued before it and counts their
        // failures too. The block holds its own reference to the record and its own logger, so it
        // does not need the service.
        MidiReceivePipeline::endFailureRun(*failures, logger);
    });
    // Otherwise the next start would show the old reason in its status line before a new append
    // had been tried.
    m_journalFailure.reset();
    // No disconnecting is needed here: the input port went with the client.
    m_connectedSources.clear();
    setListening(false);
    setSourceCount(0);
    setStatusLine(offText());
}

void MidiControlService::reconnectSources()
{
    // A setup change posted before stop() can run after it, when the port handle is already 0.
    if (!m_isListening)
        return;
    // The connections are rebuilt from nothing on each setup change, so a source that vanished
    // drops out and one that stayed is not connected twice.
    for (const auto source : m_connectedSources)
        midi::portDisconnectSource(m_inputPort, source);
    m_connectedSources.clear();
    const std::size_t count = midi::numberOfSources();
    for (std::size_t i = 0; i < count; ++i) {
        const auto source = midi::getSource(i);
        // A zero reference is no endpoint; the list can shrink between the count and this lookup.
        // The service's own destination is left out so that it does not listen to itself.
        if (source == 0 || source == m_virtualDestination)
            continue;
        // A source that refuses the connection is left out of the count as well: with three
        // sources and one refusal the status line says 2.
        if (midi::portConnectSource(m_inputPort, source) == midi::kNoError)
            m_connectedSources.push_back(source);
    }
    // Set before the status line, because listeningLine() reads the stored count.
    setSourceCount(static_cast<qint64>(m_connectedSources.size()));
    setStatusLine(listeningLine());
}

QString MidiControlService::listeningLine() const
{
    QString line = listeningText(m_sourceCount);
    if (m_journalFailure)
        line += QStringLiteral(" — journal not written: ") + *m_journalFailure;
    return line;
}

void MidiControlService::setJournalFailure(std::optional<QString> failure)
{
    // Kept in the member, not just in the text, so that a later reconnect builds the line with the
    // reason still in it.
    m_journalFailure = std::move(failure);
    if (m_isListening)
        setStatusLine(listeningLine());
}

void MidiControlService::failed(const QString& step, midi::Status status)
{
    m_logger.error("MIDI " + step.toStdString() + " failed: " + std::to_string(status));
    // Set here rather than through stop(), which does nothing before listening has begun and would
    // show the plain off text instead of the reason.
    setStatusLine(QStringLiteral("MIDI refused (%1, %2) — MIDI stayed off.").arg(step).arg(status));
    disposeClient();
    setListening(false);
}

void MidiControlService::disposeClient()
{
    // The destination and the port go with the client.
    if (m_client != 0)
        midi::clientDispose(m_client);
    // Zeroed handles make a second call harmless, as when the destructor runs after stop().
    m_client = 0;
    m_virtualDestination = 0;
    m_inputPort = 0;
}

void MidiControlService::didReceive(const std::vector<BusEvent>& batch)
{
    if (batch.empty())
        return;
    // stop() does not reset this, so the count goes on across switching off and on.
    m_eventCount += static_cast<qint64>(batch.size());
    emit eventCountChanged();
    // The text shows the batch's last event, so a batch of ten changes it once at most, while the
    // loop below still applies the verbs of all ten in order.
    if (const auto text = describe(batch.back()); text != m_lastEventText) {
        m_lastEventText = text;
        emit lastEventTextChanged();
    }
    for (const auto& event : batch) {
        // An event with no studio binding yields no verb. The second check matters because calling
        // an empty std::function throws.
        if (const auto verb = StudioBinding::verb(event); verb && m_applyVerb)
            m_applyVerb(*verb);
    }
}

QString MidiControlService::describe(const BusEvent& event)
{
    // The cast selects the integer form of arg(); a char-sized value could otherwise be printed as
    // a character. Controller 7 at 100 on channel 1 gives "ch 1 · CC7 = 100".
    const auto channel = static_cast<qint64>(event.address.channel);
    switch (event.kind) {
    case BusEvent::Kind::note:
        return QStringLiteral("ch %1 · note %2 vel %3").arg(channel).arg(event.number).arg(event.value);
    case BusEvent::Kind::cc:
        return QStringLiteral("ch %1 · CC%2 = %3").arg(channel).arg(event.number).arg(event.value);
    case BusEvent::Kind::program:
        return QStringLiteral("ch %1 · program %2").arg(channel).arg(event.number);
    }
    return {};
}

QString MidiControlService::journalURL()
{
    // With no home or no data folder the result stays empty; adding the suffix to an empty base
    // would name a folder at the root of the disk.
    const QString base = UserFolders::home()
        ? QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        : QString();
    return base.isEmpty() ? QString() : base + QStringLiteral("/OLBRIX/midi_journal.jsonl");
}

void MidiControlService::setListening(bool value)
{
    if (assignIfChanged(m_isListening, value))
        emit isListeningChanged();
}

void MidiControlService::setStatusLine(const QString& value)
{
    if (assignIfChanged(m_statusLine, value))
        emit statusLineChanged();
}

void MidiControlService::setSourceCount(qint64 value)
{
    if (assignIfChanged(m_sourceCount, value))
        emit sourceCountChanged();
}

} // namespace olbrix
