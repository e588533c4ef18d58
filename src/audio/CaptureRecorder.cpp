/*
 * Moves audio from a ring into a file on a serial writer queue while the main thread starts, stops
 * and watches the take. Start opens the file, empties the ring and arms a timer; each tick copies
 * blocks from the ring through one buffer into the file and updates atomics that the main thread
 * reads for elapsed time, peak and failure. Stop cancels the timer, drains what is left and closes
 * the file, in that order, waiting on the queue so that both threads never hold the file at once.
 */
#include "audio/CaptureRecorder.h"

#include "audio/AudioRingBuffer.h"
#include "audio/Precondition.h"
#include "core/AppIdentity.h"
#include "core/FileAccess.h"
#include "core/UserFolders.h"
#include "platform/dispatch/TimerSource.h"
#include "platform/engine/AudioFile.h"
#include "platform/engine/AudioFileError.h"
#include "platform/engine/PCMBuffer.h"
#include "platform/oslog/Logger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>

namespace olbrix {

namespace {

// At 48 kHz a 20 ms tick brings about 960 frames, so one block normally takes them all; a backlog
// takes more rounds of the loop in drainOnce.
constexpr std::uint32_t kDrainBufferFrames = 4096;
constexpr auto kDrainInterval = std::chrono::milliseconds(20);

QString describeReason(const CaptureRecorder::RecorderError::Reason& reason)
{
    if (const auto* unavailable
        = std::get_if<CaptureRecorder::RecorderError::DirectoryUnavailable>(&reason)) {
        const QString text = QStringLiteral("cannot create destination directory ") + unavailable->payload;
        return unavailable->reason.isEmpty() ? text : text + QStringLiteral(": ") + unavailable->reason;
    }
    return QStringLiteral("already recording");
}

} // namespace

// The base is initialised before the member, so the description is built from the reason before it
// is moved away.
CaptureRecorder::RecorderError::RecorderError(Reason reason)
    : Error(describeReason(reason))
    , m_reason(std::move(reason))
{
}

// The writer queue's side. `file` and `buffer` are set on the main thread only while no drain
// can run (before the timer starts, after stop has waited on the queue).
struct CaptureRecorder::Drain {
    std::shared_ptr<AudioRingBuffer> ring;
    std::int64_t channelCount = 0;
    std::unique_ptr<engine::AudioFile> file;
    std::unique_ptr<engine::PCMBuffer> buffer;
    std::atomic<std::int64_t> framesWritten { 0 };
    // The bits of a float peak. Zero bits are 0.0f, so storing 0 resets the peak.
    std::atomic<std::uint32_t> peakBits { 0 };
    // Written once, before hasFailure is published; cleared by start while no drain runs.
    std::string failureText;
    std::atomic<bool> hasFailure { false };

    void fail(const std::string& description)
    {
        // The text goes in before the flag: the release store pairs with the acquire load in
        // failure(), so a thread that sees the flag also sees the whole text.
        failureText = description;
        hasFailure.store(true, std::memory_order_release);
    }

    // Closes the file, keeping what it holds; a failure to finalise is reported unless an
    // earlier failure already was.
    void closeFile()
    {
        if (!file)
            return;
        // Moving the file out first leaves the member empty even when closing throws, so a second
        // call or a later tick finds nothing to do.
        auto closing = std::move(file);
        try {
            closing->close();
        } catch (const engine::AudioFileError& error) {
            if (!hasFailure.load(std::memory_order_acquire))
                fail(error.description());
        }
    }

    // Writer queue only.
    void drainOnce()
    {
        // After a failed write the file is gone, and the ticks that still come end here.
        if (!file || !buffer)
            return;
        for (;;) {
            // The format is interleaved, so the first channel pointer leads to the samples of all
            // channels.
            float* block = buffer->floatChannelData() ? buffer->floatChannelData()[0] : nullptr;
            if (!block)
                return;
            const std::int64_t n = ring->read(block, buffer->frameCapacity());
            if (n < 1)
                return;
            // The last block is usually partly filled, and the buffer is all that the write is
            // given, so its length must say how many frames count.
            buffer->setFrameLength(static_cast<std::uint32_t>(n));
            // Frames times channels gives samples: 960 stereo frames are 1920 values to look at.
            raisePeak(block, n * channelCount);
            try {
                file->write(*buffer);
            } catch (const engine::AudioFileError& error) {
                // Recorded before the close, so that a failure to finalise cannot replace the
                // error that came first.
                fail(error.description());
                closeFile();
                return;
            }
            // Counted only after the write succeeded, so a block that failed is not in the total.
            framesWritten.fetch_add(n, std::memory_order_relaxed);
            // A short block means the ring had no more to give. A backlog of 10000 frames goes out
            // as 4096, 4096 and 1808, and the third round ends the loop.
            if (n < buffer->frameCapacity())
                return;
        }
    }

    void raisePeak(const float* samples, std::int64_t count)
    {
        float blockPeak = 0.0f;
        // A NaN sample compares false in std::max and leaves the peak as it was.
        for (std::int64_t i = 0; i < count; ++i)
            blockPeak = std::max(blockPeak, std::fabs(samples[i]));
        if (blockPeak > std::bit_cast<float>(peakBits.load(std::memory_order_relaxed)))
            peakBits.store(std::bit_cast<std::uint32_t>(blockPeak), std::memory_order_relaxed);
    }
};

CaptureRecorder::CaptureRecorder(
    std::shared_ptr<AudioRingBuffer> ring, double sampleRate, std::int64_t channelCount)
    : m_ring(std::move(ring))
    , m_sampleRate(sampleRate)
    , m_channelCount(channelCount)
    , m_writerQueue(std::string(kApplicationPrefix) + ".capture-writer")
    , m_drain(std::make_shared<Drain>())
{
    requirePrecondition(m_ring != nullptr, "CaptureRecorder: no ring");
    // The upper bound lets start narrow the count to 32 bits without loss.
    requirePrecondition(channelCount >= 1 && channelCount <= std::int64_t(UINT32_MAX),
        "CaptureRecorder: channel count out of range");
    m_drain->ring = m_ring;
    m_drain->channelCount = channelCount;
}

CaptureRecorder::~CaptureRecorder()
{
    if (m_drainTimer)
        m_drainTimer->cancel();
    // A tick already running holds the drain state; let it finish before the file goes.
    m_writerQueue.sync([] {});
    m_drainTimer.reset();
    // Unlike stop, this does not drain the ring first: a take cut off by destruction keeps what
    // the ticks have written. With no take open it does nothing.
    m_writerQueue.sync([drain = m_drain] {
        drain->closeFile();
        drain->buffer.reset();
    });
}

QUrl CaptureRecorder::start(const QUrl& directory, const QString& baseName, FileFormat format)
{
    if (m_isRecording)
        throw RecorderError(RecorderError::AlreadyRecording {});

    const QString folder = directory.toLocalFile();
    // A URL that is not a local file gives an empty path too, so it is refused here rather than
    // resolved against the working folder.
    if (folder.isEmpty())
        throw RecorderError(RecorderError::DirectoryUnavailable { directory.toString(),
            UserFolders::home() ? QStringLiteral("no folder is chosen") : UserFolders::whyNoHome() });
    try {
        FileAccess::makeFolders(folder);
    } catch (const FileError& error) {
        throw RecorderError(RecorderError::DirectoryUnavailable { folder, error.reason() });
    }

    const QString fileName = baseName + QLatin1Char('.') + format.fileExtension();
    QUrl url = QUrl::fromLocalFile(QDir(folder).filePath(fileName));

    // Interleaved, because drainOnce reads whole frames of all channels into a single block.
    const auto processingFormat = engine::AudioFormat::make(
        engine::CommonFormat::Float32, m_sampleRate, static_cast<std::uint32_t>(m_channelCount), true);
    if (!processingFormat)
        throw RecorderError(RecorderError::DirectoryUnavailable { QStringLiteral("format") });

    // May throw to the caller; the drain state is still untouched then, so the recorder can be
    // started again.
    auto file = std::make_unique<engine::AudioFile>(url.toLocalFile().toStdString(),
        format.settings(m_sampleRate, m_channelCount), engine::CommonFormat::Float32, true);
    auto buffer = engine::PCMBuffer::make(*processingFormat, kDrainBufferFrames);
    if (!buffer) {
        // A refused start leaves nothing named like a recording.
        file.reset();
        QFile::remove(url.toLocalFile());
        throw RecorderError(RecorderError::DirectoryUnavailable { QStringLiteral("buffer") });
    }

    m_drain->file = std::move(file);
    m_drain->buffer = std::move(buffer);
    m_fileURL = url;
    m_drain->framesWritten.store(0, std::memory_order_relaxed);
    m_drain->peakBits.store(0, std::memory_order_relaxed);
    m_drain->hasFailure.store(false, std::memory_order_release);
    m_drain->failureText.clear();

    // Before this take's first drain, on the queue that finishes takes.
    m_writerQueue.async([folder] { finishInterruptedTakes(folder); });

    // The file begins with audio produced from now on, nothing left from an earlier use.
    m_ring->drain();
    // Set only after the refusals above, so a start that was refused does not count as recording.
    m_isRecording = true;

    // Held weakly, the state is not kept alive by the timer; a tick locks it for as long as it
    // runs.
    std::weak_ptr<Drain> weak = m_drain;
    m_drainTimer = std::make_unique<dispatch::TimerSource>(m_writerQueue, kDrainInterval, [weak] {
        if (auto drain = weak.lock())
            drain->drainOnce();
    });
    m_drainTimer->start(kDrainInterval);
    return url;
}

std::optional<CaptureRecorder::Summary> CaptureRecorder::stop()
{
    if (!m_isRecording)
        return std::nullopt;
    m_drainTimer->cancel();
    // Waits for a tick already running, then drains twice: the second pass takes what the producer
    // pushed after the first pass had read its last short block.
    m_writerQueue.sync([drain = m_drain] {
        drain->drainOnce();
        drain->drainOnce();
    });
    m_drainTimer.reset();
    // Finalising can fail too (a full disk meets the trailer); then the summary says so.
    m_writerQueue.sync([drain = m_drain] {
        drain->closeFile();
        drain->buffer.reset();
    });
    m_isRecording = false;

    // Read after the close, so the failure includes one from finalising. The URL is set whenever a
    // take is running. 96000 frames at 48 kHz give 2.0 seconds.
    const std::int64_t frames = m_drain->framesWritten.load();
    return Summary { *m_fileURL, frames, static_cast<double>(frames) / m_sampleRate, failure() };
}

std::vector<CaptureRecorder::CutShortTake> CaptureRecorder::finishInterruptedTakes(const QString& folder)
{
    const oslog::Logger logger(kApplicationPrefix, "capture");
    std::vector<CutShortTake> cutShort;
    // A take that could not be finished is logged and the loop goes on to the next one. Only the
    // last branch adds to the result.
    for (const auto& take : engine::AudioFile::finishInterrupted(folder.toStdString())) {
        const QString fileName = QFileInfo(QString::fromStdString(take.path)).fileName();
        const std::string name = fileName.toStdString();
        if (take.failure) {
            logger.error("take \u201c" + name + "\u201d left unfinished by an earlier run: " + *take.failure);
        } else if (!take.headerFinished) {
            logger.info("take \u201c" + name
                + "\u201d finished: the run that recorded it ended during its last step");
        } else if (take.framesHeld > take.framesStated && take.sampleRate > 0) {
            // With 480000 frames stated and 528000 held at 48 kHz, this reports 10.00 s and 11.00
            // s. The test above also keeps a zero rate out of the division.
            const CutShortTake finished { fileName, double(take.framesStated) / take.sampleRate,
                double(take.framesHeld) / take.sampleRate };
            logger.error(
                QStringLiteral("take \u201c%1\u201d finished: the run that recorded it ended without "
                               "closing it; its header said %2 s and now states all %3 s it holds")
                    .arg(fileName, QString::number(finished.secondsStated, 'f', 2),
                        QString::number(finished.secondsHeld, 'f', 2))
                    .toStdString());
            cutShort.push_back(finished);
        }
    }
    return cutShort;
}

double CaptureRecorder::elapsedSeconds() const
{
    // Counts frames already written, so it trails the live audio by what waits in the ring, and it
    // keeps the last take's value until the next start.
    return static_cast<double>(m_drain->framesWritten.load()) / m_sampleRate;
}

float CaptureRecorder::consumePeak()
{
    // Reads and clears in one step, so each call gives the highest magnitude since the call
    // before; two readers would split the peaks between them.
    return std::bit_cast<float>(m_drain->peakBits.exchange(0));
}

std::optional<QString> CaptureRecorder::failure() const
{
    if (!m_drain->hasFailure.load(std::memory_order_acquire))
        return std::nullopt;
    return QString::fromStdString(m_drain->failureText);
}

} // namespace olbrix
