#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace hal {

/// The reference-counted string object that string properties hand out (8 bytes: a pointer). The reader
/// owns one reference and releases it; `liveCount()` lets a test fail on a leak. Any thread.
class String {
public:
    static String* create(std::string text);
    String* retain();
    void release();
    const std::string& value() const { return m_text; }

    /// String objects alive in this process.
    static std::int64_t liveCount();

private:
    explicit String(std::string text);
    ~String();
    std::atomic<int> m_references { 1 };
    std::string m_text;
};

/// Releases `string` when it is not null.
inline void release(String* string)
{
    if (string)
        string->release();
}

} // namespace hal
