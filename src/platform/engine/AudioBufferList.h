#pragma once

#include <cstdint>

namespace engine {

// One buffer of a block: its channels (interleaved within it), byte size and samples.
struct AudioBuffer {
    std::uint32_t numberChannels = 0;
    std::uint32_t dataByteSize = 0;
    void* data = nullptr;
};

// A view of the buffers of one block; it owns nothing. Render callbacks receive one, sized
// for the cycle's frame count.
struct AudioBufferList {
    std::uint32_t numberBuffers = 0;
    AudioBuffer* buffers = nullptr;
};

} // namespace engine
