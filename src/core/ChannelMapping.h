#pragma once

#include <vector>

namespace olbrix {

// How planar input audio becomes interleaved stereo. Pure; any thread; allocates its result,
// so not for the render thread.
namespace ChannelMapping {

// The first channel sets the frame count; mono goes to both sides; a short second channel is
// padded with silence; third and later channels are ignored.
std::vector<float> toStereoInterleaved(const std::vector<std::vector<float>>& planar);

} // namespace ChannelMapping

} // namespace olbrix
