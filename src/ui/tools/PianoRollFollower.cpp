#include "ui/tools/PianoRollFollower.h"

#include "core/AppIdentity.h"
#include "core/BusEventPark.h"
#include "core/Error.h"
#include "core/FileAccess.h"
#include "ui/tools/PianoRollRecord.h"
#include "ui/tools/PianoRollText.h"

#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <sys/resource.h>
#include <unistd.h>

namespace olbrix {

namespace {

// Readers told to stop whose last block has not yet run. Closing the roll never waits for them;
// the application, as it goes, does (they stop within a piece of their read), so none still reads
// while the process tears down what reading uses. Never destroyed.
struct StoppingReaders {
    std::mutex mutex;
    std::condition_variable ended;
    int count = 0;

    static StoppingReaders& shared()
    {
        static auto* const readers = new StoppingReaders;
        return *readers;
    }
    static void waitForAll()
    {
        StoppingReaders& readers = shared();
        std::unique_lock lock(readers.mutex);
        readers.ended.wait(lock, [&readers] { return readers.count == 0; });
    }
    void add()
    {
        static std::once_flag routine;
        std::call_once(routine, [] { qAddPostRoutine(&StoppingReaders::waitForAll); });
        std::lock_guard lock(mutex);
        ++count;
    }
    void remove()
    {
        std::lock_guard lock(mutex);
        --count;
        ended.notify_all();
    }
};

// The reader works at a background priority, ten steps below the process's: when it and the
// main thread want the same processor, the window comes first (a million lines take seconds of
// processor time to read, and at the same priority the window would get half of it meanwhile).
// Its queue's thread.
void lowerPianoRollReaderPriority()
{
    constexpr int kPianoRollReaderNiceSteps = 10;
    const auto thread = static_cast<id_t>(::gettid());
    errno = 0;
    const int now = ::getpriority(PRIO_PROCESS, thread);
    if (errno != 0)
        return;
    // A thread's own nice value on Linux. A failure leaves the reader where it was: slower
    // for the window on a shared processor, but just as correct.
    [[maybe_unused]] const int ignored
        = ::setpriority(PRIO_PROCESS, thread, std::min(now + kPianoRollReaderNiceSteps, 19));
}

bool isBlank(const QByteArray& bytes)
{
    return bytes.trimmed().isEmpty();
}

} // namespace

struct PianoRollFollower::State {
    QString path;
    // Set when the follower goes: the read under way stops at its next piece or thousand lines.
    std::atomic<bool> stopped { false };
    const FileAccess::Cancelled cancelled = [this] { return stopped.load(std::memory_order_relaxed); };
    std::shared_ptr<const PianoRollIndex> index = PianoRollIndex::of({});
    // Which file was read, and how far.
    bool haveCursor = false;
    dev_t device = 0;
    ino_t inode = 0;
    qint64 readTo = 0;
    // What followed the last line feed: a line still being written, or one torn for good.
    QByteArray tail;
    int skippedLines = 0;
    bool rotated = false;
    // Why the rotated file could not be read at the last whole read.
    std::optional<QString> olderError;

    // Splits `data` into whole lines, decoded and placed in range, keeping what follows the last
    // line feed as the tail. A tail that decodes is a whole record whose line feed is missing
    // (the writer adds one before the next line): it counts now.
    std::vector<BusEventRecord> takeLines(QByteArray data)
    {
        const qsizetype end = data.lastIndexOf('\n') + 1;
        tail = data.mid(end);
        data.truncate(end);
        if (!isBlank(tail)) {
            const auto last = BusEventPark::recordsIn(tail);
            if (last.skippedLines == 0 && last.entries.size() == 1) {
                data += tail;
                tail.clear();
            }
        }
        JournalContents<BusEventRecord> contents = BusEventPark::recordsIn(data, cancelled);
        skippedLines += contents.skippedLines;
        for (BusEventRecord& record : contents.entries)
            record = PianoRollRecord::inRange(record);
        return std::move(contents.entries);
    }

    Update outcome(std::size_t added, bool whole) const
    {
        return Update { index, added, whole, skippedLines + (isBlank(tail) ? 0 : 1), rotated, std::nullopt,
            olderError };
    }

    std::optional<FileAccess::FilePart> readFrom(const QString& file, qint64 offset) const
    {
        return FileAccess::readRegularFileFrom(file, offset, BusEventPark::kMaximumReadBytes, cancelled);
    }

    // The rotated file's records. One that cannot be read keeps none of the journal's own from
    // showing: it is left out, and why is told beside them.
    JournalContents<BusEventRecord> readOlder()
    {
        olderError.reset();
        try {
            const std::optional<FileAccess::FilePart> part = readFrom(BusEventPark::rotatedPath(path), 0);
            rotated = part.has_value();
            return part ? BusEventPark::recordsIn(part->bytes, cancelled)
                        : JournalContents<BusEventRecord> {};
        } catch (const Error& error) {
            rotated = true;
            olderError = PianoRollText::olderUnreadable(error.description());
            return {};
        }
    }

    Update readWhole()
    {
        JournalContents<BusEventRecord> older = readOlder();
        const std::optional<FileAccess::FilePart> chunk = readFrom(path, 0);
        if (stopped)
            return {};

        skippedLines = older.skippedLines;
        std::vector<BusEventRecord> records;
        records.reserve(older.entries.size());
        for (const BusEventRecord& record : older.entries)
            records.push_back(PianoRollRecord::inRange(record));
        haveCursor = chunk.has_value();
        tail.clear();
        readTo = 0;
        if (chunk) {
            device = chunk->device;
            inode = chunk->inode;
            readTo = chunk->end;
            std::vector<BusEventRecord> current = takeLines(chunk->bytes);
            if (stopped)
                return {};
            records.insert(records.end(), std::make_move_iterator(current.begin()),
                std::make_move_iterator(current.end()));
        }
        index = PianoRollIndex::of(std::move(records));
        return outcome(index->records.size(), true);
    }

    Update readAppended()
    {
        if (!haveCursor)
            return readWhole();
        std::optional<FileAccess::FilePart> chunk = readFrom(path, readTo);
        if (stopped)
            return {};
        // Rotated (moved away, perhaps not yet begun afresh) or replaced: read from the start.
        if (!chunk || chunk->device != device || chunk->inode != inode || chunk->end < readTo)
            return readWhole();
        if (chunk->end == readTo)
            return outcome(0, false);
        readTo = chunk->end;
        std::vector<BusEventRecord> more = takeLines(tail + chunk->bytes);
        const std::size_t added = more.size();
        if (added > 0)
            index = PianoRollIndex::extended(*index, std::move(more));
        return outcome(added, false);
    }
};

PianoRollFollower::PianoRollFollower(QString journalPath, Deliver deliver)
    : m_queue(std::string(kApplicationPrefix) + ".pianoroll")
    , m_state(std::make_shared<State>())
{
    m_state->path = std::move(journalPath);
    m_queue.async(lowerPianoRollReaderPriority);
    m_deliver = std::make_shared<Arrived>([this, deliver = std::move(deliver)](Update update, bool whole) {
        --m_pending;
        if (whole)
            --m_pendingWhole;
        deliver(std::move(update));
    });
}

PianoRollFollower::~PianoRollFollower()
{
    m_state->stopped = true;
    // Nobody here waits for the reader to notice: this last block holds the queue's last handle,
    // so the queue is let go on its own thread once the read under way and the releases end.
    StoppingReaders::shared().add();
    m_queue.async([queue = m_queue] { StoppingReaders::shared().remove(); });
}

void PianoRollFollower::readWhole()
{
    post(true);
}

void PianoRollFollower::readAppended()
{
    post(false);
}

void PianoRollFollower::release(std::shared_ptr<const PianoRollIndex> index)
{
    m_queue.async([index = std::move(index)]() mutable { index.reset(); });
}

void PianoRollFollower::post(bool whole)
{
    ++m_pending;
    if (whole)
        ++m_pendingWhole;
    std::weak_ptr<Arrived> deliver = m_deliver;
    m_queue.async([state = m_state, whole, deliver] {
        Update update;
        try {
            update = whole ? state->readWhole() : state->readAppended();
        } catch (const Error& error) {
            update.error = PianoRollText::unreadable(error.description());
        }
        if (state->stopped)
            return;
        dispatch::Queue::main().async([deliver, whole, update = std::move(update)]() mutable {
            if (const auto callback = deliver.lock())
                (*callback)(std::move(update), whole);
        });
    });
}

} // namespace olbrix
