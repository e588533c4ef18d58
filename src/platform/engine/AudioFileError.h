#pragma once

#include <exception>
#include <string>

namespace engine {

// A failure of the audio-file writer: opening, writing or finalising a file. description()
// is a sentence a user can read; it names the file and the reason.
class AudioFileError : public std::exception {
public:
    explicit AudioFileError(std::string description)
        : m_description(std::move(description))
    {
    }

    const std::string& description() const { return m_description; }
    const char* what() const noexcept override { return m_description.c_str(); }

private:
    std::string m_description;
};

} // namespace engine
