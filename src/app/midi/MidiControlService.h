#pragma once

#include "app/midi/MidiReceivePipeline.h"
#include "core/BusEvent.h"
#include "core/StudioVerb.h"
#include "platform/dispatch/Queue.h"
#include "platform/midi/MidiTypes.h"
#include "platform/oslog/Logger.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace olbrix {

// Lets MIDI gear and other MIDI software drive the mix: while on, it owns the MIDI client
// "OLBRIX" with the virtual destination "OLBRIX Control" and the input port "OLBRIX In" (connected
// to every source). Received events are journaled, counted, shown and handed on as studio actions.
// One per run, owned by the application model. Main thread only.
class MidiControlService : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isListening READ isListening NOTIFY isListeningChanged)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY statusLineChanged)
    Q_PROPERTY(qint64 sourceCount READ sourceCount NOTIFY sourceCountChanged)
    Q_PROPERTY(qint64 eventCount READ eventCount NOTIFY eventCountChanged)
    Q_PROPERTY(QString lastEventText READ lastEventText NOTIFY lastEventTextChanged)

public:
    using ApplyVerb = std::function<void(const StudioVerb&)>;

    explicit MidiControlService(ApplyVerb applyVerb, QObject* parent = nullptr);
    ~MidiControlService() override;

    bool isListening() const { return m_isListening; }
    QString statusLine() const { return m_statusLine; }
    qint64 sourceCount() const { return m_sourceCount; }
    qint64 eventCount() const { return m_eventCount; }
    QString lastEventText() const { return m_lastEventText; }

    // Reads the stored "midi.enabled" and starts when it is set. Once, at launch.
    void restoreIfEnabled();
    // The MIDI switch: stores the choice under "midi.enabled", then starts or stops.
    void setEnabled(bool enabled);
    void start();
    void stop();

    static QString describe(const BusEvent& event);
    // "OLBRIX/midi_journal.jsonl" in the user's Application Support folder; empty when the
    // system names no such folder (appends then fail and are logged).
    static QString journalURL();

signals:
    void isListeningChanged();
    void statusLineChanged();
    void sourceCountChanged();
    void eventCountChanged();
    void lastEventTextChanged();

private:
    struct Anchor;

    void reconnectSources();
    void failed(const QString& step, midi::Status status);
    void didReceive(const std::vector<BusEvent>& batch);
    MidiReceivePipeline makePipeline();
    void disposeClient();

    void setListening(bool value);
    void setStatusLine(const QString& value);
    void setSourceCount(qint64 value);
    void setJournalFailure(std::optional<QString> failure);
    QString listeningLine() const;

    bool m_isListening = false;
    QString m_statusLine;
    qint64 m_sourceCount = 0;
    qint64 m_eventCount = 0;
    QString m_lastEventText;
    ApplyVerb m_applyVerb;
    oslog::Logger m_logger;
    midi::ClientRef m_client = 0;
    midi::EndpointRef m_virtualDestination = 0;
    midi::PortRef m_inputPort = 0;
    std::vector<midi::EndpointRef> m_connectedSources;

    // Made on the first start and kept: two queues appending to one file could tear its lines.
    dispatch::Queue m_journalQueue;
    // Shared by every pipeline, like the queue it is touched on.
    std::shared_ptr<MidiReceivePipeline::JournalFailures> m_journalFailures
        = std::make_shared<MidiReceivePipeline::JournalFailures>();
    // Why the journal is not being written, while appends fail; shown in the status line.
    std::optional<QString> m_journalFailure;
    // Callbacks from other threads hold this weakly and check it on the main thread.
    std::shared_ptr<Anchor> m_anchor;
};

} // namespace olbrix
