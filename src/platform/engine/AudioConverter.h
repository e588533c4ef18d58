#pragma once

#include "platform/engine/AudioFormat.h"
#include "platform/engine/PCMBuffer.h"

#include <functional>
#include <memory>

struct SwrContext;

namespace engine {

// Converts a stream from one PCM format to another (rate, encoding, layout, channel count) over
// libswresample. A stream keeps its filter state from one call to the next, so consecutive blocks
// join without a seam. Not thread-safe: one thread at a time (it may be a tap thread).
class AudioConverter {
public:
    enum class InputStatus { HaveData, NoDataNow, EndOfStream };
    enum class OutputStatus { HaveData, InputRanDry, EndOfStream, Error };
    // Asked for input while the output has room; returns a buffer in the input format with
    // status HaveData, or sets another status (the buffer is then ignored).
    using InputBlock = std::function<const PCMBuffer*(std::uint32_t framesWanted, InputStatus& status)>;

    // None when the formats cannot be converted (the resampler refuses them).
    static std::unique_ptr<AudioConverter> make(const AudioFormat& from, const AudioFormat& to);
    ~AudioConverter();
    AudioConverter(const AudioConverter&) = delete;
    AudioConverter& operator=(const AudioConverter&) = delete;

    const AudioFormat& inputFormat() const { return m_from; }
    const AudioFormat& outputFormat() const { return m_to; }

    // Fills `output` (its format must be the output format) from the start, up to its capacity,
    // asking `input` as often as needed; sets its frameLength. HaveData when it filled the
    // buffer, InputRanDry when input said NoDataNow first, EndOfStream after a flush, Error for
    // a wrong buffer or a failure of the resampler.
    // Allocates nothing once prepared for the input's block size (a render or tap thread may
    // call it then).
    OutputStatus convert(PCMBuffer& output, const InputBlock& input);
    // Control side, before the stream starts: readies the converter for input blocks of up to
    // `maximumInputFrames`, so that convert allocates nothing after. The stream starts as a new
    // one would, but for the resampler's ringing at the edge from silence. False when the
    // resampler fails.
    bool prepare(std::uint32_t maximumInputFrames);
    // Forgets the stream's state (buffered samples and filter history).
    void reset();

private:
    AudioConverter(const AudioFormat& from, const AudioFormat& to, SwrContext* context)
        : m_from(from)
        , m_to(to)
        , m_context(context)
    {
    }

    AudioFormat m_from;
    AudioFormat m_to;
    SwrContext* m_context;
};

} // namespace engine
