#pragma once

#include "audio/CoreAudioError.h"
#include "platform/hal/Hal.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <vector>

namespace olbrix {

// Typed reads of one audio-server object's properties (always element 0). Every failed read throws
// CoreAudioError, so callers all report a failure the same way. Any thread but an I/O block.
class AudioObject {
public:
    explicit AudioObject(hal::ObjectID id)
        : m_id(id)
    {
    }
    static AudioObject system() { return AudioObject(hal::kSystemObject); }

    hal::ObjectID id() const { return m_id; }

    // False on any failure.
    bool hasProperty(std::uint32_t selector, std::uint32_t scope) const;

    template <typename T> T read(std::uint32_t selector, std::uint32_t scope, T initial) const
    {
        checkFixedSize<T>();
        readInto(selector, scope, 0, nullptr, sizeof(T), &initial);
        return initial;
    }

    template <typename T, typename Q>
    T read(std::uint32_t selector, std::uint32_t scope, const Q& qualifier, T initial) const
    {
        checkFixedSize<T>();
        checkFixedSize<Q>();
        readInto(selector, scope, sizeof(Q), &qualifier, sizeof(T), &initial);
        return initial;
    }

    // Whole elements only; empty (and no data read) when the property holds less than one element.
    template <typename T> std::vector<T> readArray(std::uint32_t selector, std::uint32_t scope) const
    {
        checkFixedSize<T>();
        const auto size = dataSize(selector, scope);
        std::vector<T> elements(size / sizeof(T));
        if (elements.empty())
            return elements;
        auto returned = static_cast<std::uint32_t>(elements.size() * sizeof(T));
        readInto(selector, scope, 0, nullptr, returned, elements.data(), &returned);
        elements.resize(std::min<std::size_t>(returned / sizeof(T), elements.size()));
        return elements;
    }

    // A string property; a success that delivers no string throws with status 0.
    QString readString(std::uint32_t selector, std::uint32_t scope) const;

    // The same reads where a failure only means "nothing": for callers that degrade instead of throwing.
    template <typename T>
    std::optional<T> tryRead(std::uint32_t selector, std::uint32_t scope, T initial) const
    {
        try {
            return read<T>(selector, scope, initial);
        } catch (const CoreAudioError&) {
            return std::nullopt;
        }
    }
    std::optional<QString> tryReadString(std::uint32_t selector, std::uint32_t scope) const;

    // Total channels over the device's streams in `scope`; 0 on any failure.
    std::int64_t channelCount(std::uint32_t scope) const;

    // The audio server's process object for an operating-system process id (0 included, as read).
    static hal::ObjectID processObjectID(std::int32_t pid);

private:
    template <typename T> static constexpr void checkFixedSize()
    {
        static_assert(std::is_trivially_copyable_v<T>, "property values are plain bytes");
        static_assert(sizeof(T) <= UINT32_MAX, "the data size must fit 32 bits");
    }

    std::uint32_t dataSize(std::uint32_t selector, std::uint32_t scope) const;
    void readInto(std::uint32_t selector, std::uint32_t scope, std::uint32_t qualifierSize,
        const void* qualifier, std::uint32_t size, void* data, std::uint32_t* returnedSize = nullptr) const;

    hal::ObjectID m_id;
};

} // namespace olbrix
