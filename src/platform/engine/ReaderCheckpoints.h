#pragma once

#include <cstdint>

namespace engine {

// When a file being written is brought up to date for readers that trust its header (a WAV or
// CAF length, an AAC fragment): a quarter second into the take and every quarter second of its
// first second, then every second. So a take killed in its first half second keeps audio for
// every reader, and a later kill loses at most its last second. Pure; any thread.
class ReaderCheckpoints {
public:
    explicit ReaderCheckpoints(int sampleRate)
        : m_sampleRate(sampleRate)
    {
    }

    // True when `framesWritten` (the take's length so far) is due an update; the update is
    // then counted as done.
    bool due(std::int64_t framesWritten)
    {
        const std::int64_t interval = m_lastFrames < m_sampleRate ? m_sampleRate / 4 : m_sampleRate;
        if (framesWritten - m_lastFrames < interval)
            return false;
        m_lastFrames = framesWritten;
        return true;
    }

private:
    std::int64_t m_sampleRate;
    std::int64_t m_lastFrames = 0;
};

} // namespace engine
