#include "ui/tools/PianoRollFollower.h"

#include "core/AppIdentity.h"
#include "core/BusEventPark.h"
#include "core/Error.h"
#include "core/FileAccess.h"
#include "ui/tools/PianoRollRecord.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace olbrix {

namespace {

// The bytes of a file from `from` to its end, and which file it was.
struct Chunk {
    dev_t device = 0;
    ino_t inode = 0;
    qint64 size = 0;
    QByteArray bytes;
};

// None when there is no file. Never blocks on a pipe; refuses what is not a regular file and a
// read larger than the journal reader takes in. Throws `FileError`.
std::optional<Chunk> readFrom(const QString& path, qint64 from)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT)
            return std::nullopt;
        throw FileError(path, FileAccess::systemReason(errno), errno);
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer { fd };
    struct stat status { };
    if (::fstat(fd, &status) != 0)
        throw FileError(path, FileAccess::systemReason(errno), errno);
    if (!S_ISREG(status.st_mode))
        throw FileError(path, QStringLiteral("not a regular file"));
    Chunk chunk { status.st_dev, status.st_ino, status.st_size, {} };
    if (chunk.size <= from)
        return chunk;
    if (chunk.size - from > BusEventPark::kMaximumReadBytes)
        throw FileError(
            path, QStringLiteral("larger than %1 MiB").arg(BusEventPark::kMaximumReadBytes >> 20));
    chunk.bytes.resize(static_cast<qsizetype>(chunk.size - from));
    qint64 done = 0;
    while (done < chunk.bytes.size()) {
        const ssize_t got = ::pread(fd, chunk.bytes.data() + done,
            static_cast<std::size_t>(std::min(FileAccess::kReadPieceBytes, chunk.bytes.size() - done)),
            static_cast<off_t>(from + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw FileError(path, FileAccess::systemReason(errno), errno);
        if (got == 0)
            break;
        done += got;
    }
    chunk.bytes.resize(static_cast<qsizetype>(done));
    chunk.size = from + done;
    return chunk;
}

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
        JournalContents<BusEventRecord> contents = BusEventPark::recordsIn(data);
        skippedLines += contents.skippedLines;
        for (BusEventRecord& record : contents.entries)
            record = PianoRollRecord::inRange(record);
        return std::move(contents.entries);
    }

    Update outcome(std::size_t added, bool whole) const
    {
        return Update { index, added, whole, skippedLines + (isBlank(tail) ? 0 : 1), rotated, std::nullopt };
    }

    Update readWhole()
    {
        const QString rotatedPath = BusEventPark::rotatedPath(path);
        const bool hasRotated = QFile::exists(rotatedPath);
        JournalContents<BusEventRecord> older;
        if (hasRotated)
            older = BusEventPark(rotatedPath).loadRecords();
        const std::optional<Chunk> chunk = readFrom(path, 0);

        skippedLines = older.skippedLines;
        rotated = hasRotated;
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
            readTo = chunk->size;
            std::vector<BusEventRecord> current = takeLines(chunk->bytes);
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
        std::optional<Chunk> chunk = readFrom(path, readTo);
        // Rotated (moved away, perhaps not yet begun afresh) or replaced: read from the start.
        if (!chunk || chunk->device != device || chunk->inode != inode || chunk->size < readTo)
            return readWhole();
        if (chunk->size == readTo)
            return outcome(0, false);
        readTo = chunk->size;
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
    m_deliver = std::make_shared<Deliver>([this, deliver = std::move(deliver)](Update update) {
        --m_pending;
        deliver(std::move(update));
    });
}

PianoRollFollower::~PianoRollFollower() = default;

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
    std::weak_ptr<Deliver> deliver = m_deliver;
    m_queue.async([state = m_state, whole, deliver] {
        Update update;
        try {
            update = whole ? state->readWhole() : state->readAppended();
        } catch (const Error& error) {
            update.error = QStringLiteral("Journal unreadable: ") + error.description();
        }
        dispatch::Queue::main().async([deliver, update = std::move(update)]() mutable {
            if (const auto callback = deliver.lock())
                (*callback)(std::move(update));
        });
    });
}

} // namespace olbrix
