#pragma once

#include "platform/dispatch/Queue.h"
#include "ui/tools/PianoRollIndex.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace olbrix {

// Reads the MIDI journal for the piano roll on a queue of its own, so a long journal never
// stalls the window: a whole read (the rotated file, then the journal), and reads of only what
// was appended since the last one, which start over whole when the journal was rotated or
// replaced. A line still being written waits for its line feed. The main thread gets each
// outcome as a ready index. Main thread only, but for the reading on its queue.
class PianoRollFollower {
public:
    struct Update {
        // The journal as now read; none when the read failed (then `error` says why).
        std::shared_ptr<const PianoRollIndex> index;
        // How many records at the end of `index` are new; all of them after a whole read.
        std::size_t added = 0;
        bool whole = false;
        // Lines that do not decode, a torn last line included.
        int skippedLines = 0;
        // True when older lines were moved to the rotated file: the roll no longer reaches the
        // journal's beginning.
        bool rotated = false;
        std::optional<QString> error;
        // Set when the rotated file could not be read: the journal's own records show without it.
        std::optional<QString> olderError;
    };
    using Deliver = std::function<void(Update)>;

    // `deliver` is called on the main thread, never after the follower is gone.
    PianoRollFollower(QString journalPath, Deliver deliver);
    // Returns at once: a read under way stops by itself soon after, its outcome unseen.
    ~PianoRollFollower();
    PianoRollFollower(const PianoRollFollower&) = delete;
    PianoRollFollower& operator=(const PianoRollFollower&) = delete;

    void readWhole();
    void readAppended();
    // True from a read's request until its outcome is delivered.
    bool isReading() const { return m_pending > 0; }
    // The same for a whole read.
    bool isReadingWhole() const { return m_pendingWhole > 0; }
    // Hands an index the main thread no longer needs to the queue, which frees it there.
    void release(std::shared_ptr<const PianoRollIndex> index);

private:
    struct State;
    void post(bool whole);

    // The outcome, and whether a whole read was asked for.
    using Arrived = std::function<void(Update, bool)>;

    dispatch::Queue m_queue;
    std::shared_ptr<State> m_state;
    std::shared_ptr<Arrived> m_deliver;
    int m_pending = 0;
    int m_pendingWhole = 0;
};

} // namespace olbrix
