#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

namespace au::dsp {

// A fixed ring of samples. Sized on the control side; the render side only reads and writes.
class DelayLine {
public:
    // Control side: room for delays of up to `maximumDelay` samples; clears the line.
    void resize(std::size_t maximumDelay)
    {
        m_buffer.assign(maximumDelay + 1, 0.0f);
        m_write = 0;
    }
    void clear()
    {
        std::fill(m_buffer.begin(), m_buffer.end(), 0.0f);
        m_write = 0;
    }
    std::size_t maximumDelay() const { return m_buffer.empty() ? 0 : m_buffer.size() - 1; }

    // The sample written `delay` writes ago (1 ... maximumDelay). A delay never exceeds the
    // line, so one wrap is enough: a division per sample cost more than the effect's own sums.
    float read(std::size_t delay) const
    {
        const std::size_t size = m_buffer.size();
        std::size_t index = m_write + size - delay;
        if (index >= size)
            index -= size;
        return m_buffer[index];
    }
    void write(float sample)
    {
        m_buffer[m_write] = sample;
        if (++m_write == m_buffer.size())
            m_write = 0;
    }
    // Writes `sample` and returns the one written `delay` writes before it (0 gives `sample`).
    float process(float sample, std::size_t delay)
    {
        write(sample);
        return read(delay + 1);
    }

private:
    std::vector<float> m_buffer;
    std::size_t m_write = 0;
};

// Control side: the first `channelCount` lines sized for `maximumDelay`, the rest released so
// channels the unit does not play hold no memory.
template <std::size_t N>
void resizeLines(std::array<DelayLine, N>& lines, std::size_t channelCount, std::size_t maximumDelay)
{
    for (std::size_t c = 0; c < N; ++c) {
        if (c < channelCount)
            lines[c].resize(maximumDelay);
        else
            lines[c] = {};
    }
}

} // namespace au::dsp
