/*
 * Turns separate channel buffers into left-right frame pairs, by pointer into a caller's buffer or
 * by vector into a new one. Both give mono to both sides by letting the right side read the left
 * channel.
 */
#include "core/ChannelMapping.h"

#include <cstddef>

namespace olbrix::ChannelMapping {

void interleaveStereo(const float* left, const float* right, std::size_t frames, float* into)
{
    if (!right)
        right = left;
    for (std::size_t frame = 0; frame < frames; ++frame) {
        into[2 * frame] = left[frame];
        into[2 * frame + 1] = right[frame];
    }
}

std::vector<float> toStereoInterleaved(const std::vector<std::vector<float>>& planar)
{
    if (planar.empty() || planar.front().empty())
        return {};
    const std::vector<float>& left = planar.front();
    const std::vector<float>& right = planar.size() > 1 ? planar[1] : left;
    // Starts as silence, so a short right channel needs no padding step: three left frames and one
    // right give L0 R0 L1 0 L2 0.
    std::vector<float> result(left.size() * 2, 0.0f);
    for (std::size_t frame = 0; frame < left.size(); ++frame) {
        result[2 * frame] = left[frame];
        if (frame < right.size())
            result[2 * frame + 1] = right[frame];
    }
    return result;
}

} // namespace olbrix::ChannelMapping
