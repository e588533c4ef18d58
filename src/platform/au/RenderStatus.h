#pragma once

namespace au {

// What `AudioUnit::process` did with a block. Only `ok` touched (or passed through) the audio;
// the others left the buffers exactly as they were.
enum class RenderStatus {
    ok,
    notAllocated,
    tooManyFrames,
};

} // namespace au
