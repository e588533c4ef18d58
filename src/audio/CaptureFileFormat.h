#pragma once

#include "platform/engine/AudioFileSettings.h"

#include <QHashFunctions>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace olbrix {

// A recording's file type. Its raw value, id and file extension are one string.
class CaptureFileFormat {
public:
    enum Value { wav, caf, m4a };

    constexpr CaptureFileFormat(Value value)
        : m_value(value)
    {
    }

    // Exactly "wav", "caf" or "m4a"; nothing else makes a format.
    static std::optional<CaptureFileFormat> fromRawValue(QStringView rawValue);
    static const std::array<CaptureFileFormat, 3>& allCases();

    constexpr Value value() const { return m_value; }
    QString rawValue() const;
    QString id() const { return rawValue(); }
    QString fileExtension() const { return rawValue(); }
    QString displayName() const;
    // The dictionary handed to the platform's file writer.
    engine::AudioSettings settings(double sampleRate, std::int64_t channels) const;

    constexpr bool operator==(const CaptureFileFormat&) const = default;

private:
    Value m_value;
};

inline size_t qHash(CaptureFileFormat format, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(format.value()), seed);
}

} // namespace olbrix

template <> struct std::hash<olbrix::CaptureFileFormat> {
    size_t operator()(olbrix::CaptureFileFormat format) const noexcept
    {
        return std::hash<int>()(static_cast<int>(format.value()));
    }
};
