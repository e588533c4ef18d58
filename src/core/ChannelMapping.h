#pragma once

#include <cstddef>
#include <vector>

namespace olbrix::ChannelMapping {

// `frames` frames of `left` and `right` into `into` (2 × frames samples); a null `right` is mono,
// given to both sides. Allocates nothing: fit for an audio thread.
void interleaveStereo(const float* left, const float* right, std::size_t frames, float* into);

// The first channel sets the frame count; mono goes to both sides; a short second channel is
// padded with silence; third and later channels are ignored. Allocates its result.
std::vector<float> toStereoInterleaved(const std::vector<std::vector<float>>& planar);

} // namespace olbrix::ChannelMapping
