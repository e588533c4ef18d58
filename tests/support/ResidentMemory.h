#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>

namespace olbrix::test {

// AddressSanitizer's allocator holds freed memory back and maps shadow memory as it goes: the
// resident size says nothing of what the code keeps.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kResidentSizeReadable = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kResidentSizeReadable = false;
#else
inline constexpr bool kResidentSizeReadable = true;
#endif
#else
inline constexpr bool kResidentSizeReadable = true;
#endif

// The process's resident memory, in bytes.
inline qint64 residentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

} // namespace olbrix::test
