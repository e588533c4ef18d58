/*
 * Holds a property's answer as raw bytes or as a string or tap description, then copies it to the
 * caller. The put functions fill the bytes, and copyOut decides how much of them fits. An element
 * size of 0 marks bytes that must fit the caller's room whole.
 */
#include "platform/hal/PropertyData.h"

#include "platform/hal/String.h"

#include <algorithm>
#include <cstddef>

namespace hal {

void PropertyData::putIDs(const std::vector<ObjectID>& ids)
{
    bytes.resize(ids.size() * sizeof(ObjectID));
    if (!ids.empty())
        std::memcpy(bytes.data(), ids.data(), bytes.size());
    elementSize = sizeof(ObjectID);
}

void PropertyData::putBufferList(const std::vector<std::uint32_t>& channelsPerStream)
{
    const auto count = std::uint32_t(channelsPerStream.size());
    bytes.assign(bufferListSize(count), 0);
    auto* list = reinterpret_cast<AudioBufferList*>(bytes.data());
    list->mNumberBuffers = count;
    for (std::uint32_t i = 0; i < count; ++i)
        list->mBuffers[i].mNumberChannels = channelsPerStream[i];
    // With no streams, only the header before the first buffer entry is kept.
    if (count == 0)
        bytes.resize(offsetof(AudioBufferList, mBuffers));
}

OSStatus PropertyData::copyOut(std::uint32_t* size, void* out, std::uint32_t limit, bool nullReference) const
{
    if (string || tapDescription) {
        if (*size < 8)
            return kBadPropertySizeError;
        void* reference = nullptr;
        // The reference is made only after the size check, so a refused read creates no object
        // that nobody would release.
        if (!nullReference) {
            reference = string ? static_cast<void*>(String::create(*string))
                               : static_cast<void*>(copyTapDescription(*tapDescription));
        }
        std::memcpy(out, &reference, 8);
        *size = 8;
        return kNoError;
    }
    auto count = std::uint32_t(bytes.size());
    if (*size < count) {
        if (elementSize == 0)
            return kBadPropertySizeError;
        // Integer division drops a partial element: with 4-byte elements, room for 10 bytes gives
        // 8.
        count = *size / elementSize * elementSize;
    }
    if (limit < count) {
        count = limit;
        if (elementSize)
            count = count / elementSize * elementSize;
    }
    if (count)
        std::memcpy(out, bytes.data(), count);
    *size = count;
    return kNoError;
}

} // namespace hal
