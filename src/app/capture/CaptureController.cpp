/*
 * Runs one recording at a time from a chosen source to a file. record() opens the source, which
 * feeds the shared ring, then starts the recorder built on that ring, and only then marks the
 * recording as running and starts the meter timer. stop() ends the recorder, closes the source and
 * publishes the summary. Failures on the way become status text, and a source opened before a
 * failed start is closed again. The setters at the end store a value and emit its signal when it
 * changed.
 */
#include "app/capture/CaptureController.h"

#include "app/AssignIfChanged.h"
#include "app/Presenter.h"
#include "app/RepeatingTimer.h"
#include "app/capture/CutShortTakeText.h"
#include "app/capture/RecordingFileName.h"
#include "app/capture/RevealStatusText.h"
#include "app/capture/TapActivation.h"
#include "app/capture/TapStatsLine.h"
#include "app/capture/ToneProducer.h"
#include "app/chain/MixFailure.h"
#include "app/chain/MixStatusText.h"
#include "audio/AudioRingBuffer.h"
#include "audio/DeviceInputSession.h"
#include "audio/OwnProcess.h"
#include "audio/ProcessTapSession.h"
#include "core/AppIdentity.h"
#include "core/UserFolders.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QPointer>
#include <QStandardPaths>
#include <algorithm>

namespace olbrix {

namespace {

QString initialStatus()
{
    return QStringLiteral("No source asks for capture permission.");
}

} // namespace

QString CaptureController::defaultDestinationDirectory()
{
    // With no home folder the result is an empty string, and the standard Music location is not
    // asked for.
    if (!UserFolders::home())
        return {};
    const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    if (!music.isEmpty())
        return QDir(music).filePath(QStringLiteral("OLBRIX"));
    return QDir(QDir::homePath()).filePath(QStringLiteral("Music/OLBRIX"));
}

// The recorder and every source share this one ring: two channels, 32768 frames, about 0.68 s at
// 48 kHz. m_ring is declared before m_recorder, so it exists when the recorder is built from it.
CaptureController::CaptureController(CapturePermission& capturePermission, QObject* parent)
    : QObject(parent)
    , m_destinationDirectory(defaultDestinationDirectory())
    , m_statusLine(initialStatus())
    , m_ring(std::make_shared<AudioRingBuffer>(kRingFrames, 2))
    , m_recorder(std::make_unique<CaptureRecorder>(m_ring, kSampleRate, 2))
    , m_capturePermission(capturePermission)
    , m_statsLogger(kApplicationPrefix, "capture-stats")
{
    // The file is finalised before the process exits (the shell turns SIGINT, SIGHUP and SIGTERM
    // into a quit too).
    if (auto* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &CaptureController::stop);
}

CaptureController::~CaptureController()
{
    // Does nothing when aboutToQuit has already stopped the recording.
    stop();
}

void CaptureController::setSource(const Source& source)
{
    if (assignIfChanged(m_source, source))
        emit sourceChanged();
}

void CaptureController::setFormat(FileFormat format)
{
    if (assignIfChanged(m_format, format))
        emit formatChanged();
}

void CaptureController::record()
{
    if (m_isRecording)
        return;
    // Cleared before the source opens, so after a failed start there is no earlier take left to
    // reveal.
    setLastRecording(std::nullopt);
    // The opener has already set the status line when it returns false.
    if (!openSource())
        return;

    // Names resolve to the second: a take started in the same second gets " 2", " 3", ….
    const QString baseName = uniqueRecordingBaseName(
        m_destinationDirectory, recordingBaseName(QDateTime::currentDateTime()), m_format.fileExtension());
    QUrl url;
    try {
        url = m_recorder->start(QUrl::fromLocalFile(m_destinationDirectory), baseName, m_format);
    } catch (const std::exception& error) {
        // stop() would return at once here, since m_isRecording is still false, so the source has
        // to be closed directly.
        stopSource();
        // The writer names the file only; the user must see which folder cannot take it.
        QString description = failureDescription(error);
        // Swaps the quoted file name for the quoted full path: “take.wav” becomes
        // “/music/take.wav” when the folder is /music. mid(1, size - 2) drops the two quote marks
        // before the path is built. A description that already holds the folder, or lacks the
        // quoted name, stays as it is.
        if (!description.contains(m_destinationDirectory)) {
            const QString name = QStringLiteral("\u201C%1.%2\u201D").arg(baseName, m_format.fileExtension());
            description.replace(name,
                QStringLiteral("\u201C%1\u201D")
                    .arg(QDir(m_destinationDirectory).filePath(name.mid(1, name.size() - 2))));
        }
        setStatusLine(QStringLiteral("Could not start recording: ") + description);
        return;
    }
    // Set only after the recorder has started, because stop() and refreshMeter() act on this flag.
    setIsRecording(true);
    setStatusLine(QStringLiteral("Recording → ") + url.fileName());
    startUITimer();
}

bool CaptureController::openSource()
{
    // A null pointer means the variant holds TestTone, its only other alternative.
    const auto* source = std::get_if<SourceKind>(&m_source);
    if (!source) {
        m_toneProducer
            = std::make_unique<ToneProducer>(std::string(kApplicationPrefix) + ".capture-tone", m_ring);
        return true;
    }
    // SourceKind is itself a variant: an input device gets its own session, and all other kinds go
    // through a process tap.
    if (const auto* input = std::get_if<InputDeviceSource>(source))
        return openInputDevice(input->deviceID);
    return openTap(*source);
}

bool CaptureController::openInputDevice(hal::ObjectID deviceID)
{
    // The session stays local until activation succeeds, so m_deviceInputSession never holds one
    // that failed to open.
    auto session = std::make_unique<DeviceInputSession>(deviceID, m_ring, kSampleRate);
    try {
        session->activate();
    } catch (const std::exception& error) {
        setTraceLines(session->trace());
        session->invalidate();
        setStatusLine(
            QStringLiteral("Input capture failed: ") + failureDescription(error) + QStringLiteral("."));
        return false;
    }
    setTraceLines(session->trace());
    // Input devices produce no statistics lines, so those of an earlier tap are removed.
    setStatsLines({});
    m_deviceInputSession = std::move(session);
    return true;
}

bool CaptureController::openTap(const SourceKind& source)
{
    // Refused before any session is built, so nothing has to be undone and the permission status
    // is not touched.
    if (const auto* app = std::get_if<AppSource>(&source); app && isOwnProcessObject(app->processObjectID)) {
        setStatusLine(MixStatusText::ownOutputRefused());
        return false;
    }
    auto tap = std::make_unique<ProcessTapSession>(
        ProcessTapSession::TapTarget::of(source), m_ring, ProcessTapSession::MuteMode::bypass);
    QStringList trace;
    // activateTap() invalidates the tap on failure, so returning early only has to drop it.
    const auto failure = activateTap(*tap, m_capturePermission, trace);
    setTraceLines(trace);
    if (failure) {
        setStatusLine(*failure);
        return false;
    }
    setStatsLines({});
    // From here stopSource() is responsible for invalidating the tap.
    m_tapSession = std::move(tap);
    startStatsTimer();
    return true;
}

void CaptureController::stop()
{
    if (!m_isRecording)
        return;
    // The recorder stops while the source is still open; the source closes after it.
    const auto summary = m_recorder->stop();
    stopSource();
    // Deleting the timer also clears the QPointer, so isMeterTimerActive() turns false.
    if (m_uiTimer)
        delete m_uiTimer.data();
    setIsRecording(false);
    // The summary's length replaces the value of the last meter tick, which can be up to an
    // interval old.
    if (summary)
        setElapsed(summary->seconds);
    // Without this the next take's meter would decay from the old peak: a leftover 0.5 would show
    // as 0.35 on a silent first tick.
    setPeak(0);
    setLastRecording(summary);
    if (!summary)
        return;
    if (summary->failure)
        setStatusLine(QStringLiteral("Stopped with error: ") + *summary->failure
            + QStringLiteral(" — partial file kept."));
    else
        setStatusLine(
            QStringLiteral("Done: %1 · %2 s").arg(summary->url.fileName()).arg(summary->seconds, 0, 'f', 1));
}

void CaptureController::stopSource()
{
    // The producer's destructor waits for a block under way, so nothing from the tone reaches the
    // ring after this line. Whichever sources are not open are skipped, which lets one method
    // close any kind.
    m_toneProducer.reset();
    if (m_statsTimer)
        delete m_statsTimer.data();
    if (m_tapSession) {
        m_tapSession->invalidate();
        m_tapSession.reset();
    }
    if (m_deviceInputSession) {
        m_deviceInputSession->invalidate();
        m_deviceInputSession.reset();
    }
}

void CaptureController::revealLastRecording()
{
    if (!m_lastRecording)
        return;
    // Copied, because m_lastRecording may be cleared or replaced before the answer comes.
    const QString path = m_lastRecording->url.toLocalFile();
    // The answer may come later, when the desktop has replied.
    presenter().revealFile(
        path, [self = QPointer<CaptureController>(this), path](Presenter::RevealOutcome outcome) {
            // The QPointer is null if the controller was destroyed while the desktop was still
            // answering.
            if (const auto text = revealStatusText(outcome, path); self && text)
                self->setStatusLine(*text);
        });
}

void CaptureController::reportCutShortTakes(const std::vector<CaptureRecorder::CutShortTake>& takes)
{
    if (!takes.empty() && !m_isRecording)
        setStatusLine(cutShortTakeText(takes));
}

void CaptureController::chooseDestination()
{
    if (const auto chosen = presenter().chooseFolder(m_destinationDirectory))
        setDestinationDirectory(*chosen);
}

void CaptureController::startUITimer()
{
    restartRepeatingTimer(m_uiTimer, this, kMeterIntervalMs, &CaptureController::refreshMeter);
}

void CaptureController::startStatsTimer()
{
    restartRepeatingTimer(m_statsTimer, this, kStatsIntervalMs, &CaptureController::refreshStats);
}

void CaptureController::refreshMeter()
{
    if (!m_isRecording)
        return;
    setElapsed(m_recorder->elapsedSeconds());
    // A louder peak shows at once, a quieter one falls by 30 % per tick: after 0.5, silence gives
    // 0.35, then 0.245.
    setPeak(std::max(m_recorder->consumePeak(), m_peak * 0.7f));
    if (const auto failure = m_recorder->failure()) {
        // stop() replaces this text with its own result when the recorder returns a summary;
        // otherwise it stays.
        setStatusLine(QStringLiteral("Write error: ") + *failure + QStringLiteral(" — stopping."));
        stop();
    }
}

void CaptureController::refreshStats()
{
    // The lines are passed by value, so m_statsLines still holds the old list when the setter
    // compares the two.
    if (m_tapSession)
        setStatsLines(withNextStatsLine(m_statsLines, *m_tapSession, m_statsLogger, kMaxStatsLines));
}

void CaptureController::setDestinationDirectory(const QString& directory)
{
    if (assignIfChanged(m_destinationDirectory, directory))
        emit destinationDirectoryChanged(directory);
}

void CaptureController::setIsRecording(bool recording)
{
    if (assignIfChanged(m_isRecording, recording))
        emit isRecordingChanged(recording);
}

void CaptureController::setElapsed(double seconds)
{
    if (assignIfChanged(m_elapsed, seconds))
        emit elapsedChanged(seconds);
}

void CaptureController::setPeak(float peak)
{
    if (assignIfChanged(m_peak, peak))
        emit peakChanged(peak);
}

void CaptureController::setStatusLine(const QString& text)
{
    if (assignIfChanged(m_statusLine, text))
        emit statusLineChanged(text);
}

void CaptureController::setLastRecording(const std::optional<CaptureRecorder::Summary>& summary)
{
    if (assignIfChanged(m_lastRecording, summary))
        emit lastRecordingChanged();
}

void CaptureController::setTraceLines(const QStringList& lines)
{
    if (assignIfChanged(m_traceLines, lines))
        emit traceLinesChanged();
}

void CaptureController::setStatsLines(const QStringList& lines)
{
    if (assignIfChanged(m_statsLines, lines))
        emit statsLinesChanged();
}

} // namespace olbrix
