#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace au {

// A failure of the plug-in service: a status code and a sentence a user can read.
class Error : public std::exception {
public:
    Error(std::int32_t code, std::string description)
        : m_code(code)
        , m_description(std::move(description))
    {
    }

    std::int32_t code() const { return m_code; }
    const std::string& description() const { return m_description; }
    const char* what() const noexcept override { return m_description.c_str(); }

private:
    std::int32_t m_code;
    std::string m_description;
};

// Status codes the service reports.
inline constexpr std::int32_t kErrorComponentNotFound = -3000;
inline constexpr std::int32_t kErrorInstanceRefused = -3001;
inline constexpr std::int32_t kErrorFormatNotSupported = -3002;
// -3003 is a property list's refusal (PropertyListError.h).
inline constexpr std::int32_t kErrorStateNotApplied = -3004;

} // namespace au
