/*
 * Wraps property calls on one audio-server object, pairing each selector and scope with the main
 * element. readInto and dataSize turn a failing status into CoreAudioError, and the header's
 * templates are built on them; readString makes its own call because it receives a string object
 * to release. tryReadString and channelCount answer with nothing or 0 on failure.
 */
#include "audio/CoreAudioProperty.h"

#include "audio/FourCharCode.h"

#include <algorithm>
#include <cstddef>

namespace olbrix {

namespace {

hal::PropertyAddress address(std::uint32_t selector, std::uint32_t scope)
{
    return hal::PropertyAddress { selector, scope, hal::kElementMain };
}

} // namespace

bool AudioObject::hasProperty(std::uint32_t selector, std::uint32_t scope) const
{
    return hal::hasProperty(m_id, address(selector, scope));
}

std::uint32_t AudioObject::dataSize(std::uint32_t selector, std::uint32_t scope) const
{
    std::uint32_t size = 0;
    const auto status = hal::getPropertyDataSize(m_id, address(selector, scope), 0, nullptr, &size);
    if (status != hal::kNoError)
        throw CoreAudioError(status, selector);
    return size;
}

void AudioObject::readInto(std::uint32_t selector, std::uint32_t scope, std::uint32_t qualifierSize,
    const void* qualifier, std::uint32_t size, void* data, std::uint32_t* returnedSize) const
{
    // The size goes in as the room at data and comes back as the bytes delivered, which readArray
    // uses to trim its result.
    const auto status
        = hal::getPropertyData(m_id, address(selector, scope), qualifierSize, qualifier, &size, data);
    if (status != hal::kNoError)
        throw CoreAudioError(status, selector);
    if (returnedSize)
        *returnedSize = size;
}

QString AudioObject::readString(std::uint32_t selector, std::uint32_t scope) const
{
    hal::String* string = nullptr;
    std::uint32_t size = hal::kPointerValueSize;
    const auto status = hal::getPropertyData(m_id, address(selector, scope), 0, nullptr, &size, &string);
    if (status != hal::kNoError) {
        // A failing call may still have stored a string, so it is released before the throw.
        hal::release(string);
        throw CoreAudioError(status, selector);
    }
    // Status 0 marks a call that succeeded but delivered no string.
    if (!string)
        throw CoreAudioError(0, selector);
    auto text = QString::fromStdString(string->value());
    // The text is already copied, so the reference received from the call can go.
    string->release();
    return text;
}

std::optional<QString> AudioObject::tryReadString(std::uint32_t selector, std::uint32_t scope) const
{
    try {
        return readString(selector, scope);
    } catch (const CoreAudioError&) {
        return std::nullopt;
    }
}

std::int64_t AudioObject::channelCount(std::uint32_t scope) const
{
    const auto configuration = address(hal::kSelectorStreamConfiguration, scope);
    std::uint32_t size = 0;
    if (hal::getPropertyDataSize(m_id, configuration, 0, nullptr, &size) != hal::kNoError || size == 0)
        return 0;
    // 8-byte words keep the buffer list aligned.
    std::vector<std::uint64_t> bytes((size + 7) / 8);
    // The size is rounded up to whole words, so 12 bytes get two; size then becomes the bytes
    // delivered.
    if (hal::getPropertyData(m_id, configuration, 0, nullptr, &size, bytes.data()) != hal::kNoError)
        return 0;
    // Without a complete header the buffer count below can't be read.
    if (size < offsetof(hal::AudioBufferList, mBuffers))
        return 0;
    const auto* list = reinterpret_cast<const hal::AudioBufferList*>(bytes.data());
    // Never trust the count beyond the bytes that actually arrived.
    const std::size_t fitting = (size - offsetof(hal::AudioBufferList, mBuffers)) / sizeof(hal::AudioBuffer);
    // A list that claims three buffers but has room for two counts only two.
    const auto buffers = std::min<std::size_t>(list->mNumberBuffers, fitting);
    std::int64_t channels = 0;
    for (std::size_t i = 0; i < buffers; ++i)
        channels += list->mBuffers[i].mNumberChannels;
    return channels;
}

hal::ObjectID AudioObject::processObjectID(std::int32_t pid)
{
    // The pid travels as the qualifier, and a failed translation throws.
    return system().read<hal::ObjectID>(
        hal::kSelectorTranslatePIDToProcess, hal::kScopeGlobal, pid, hal::ObjectID(0));
}

} // namespace olbrix
