#pragma once

#include <exception>
#include <string>

namespace engine {

// A failure of the audio-file writer: opening, writing or finalising a file. description()
// is a sentence a user can read; it names the file and the reason.
class AudioFileError : public std::exception {
public:
    explicit AudioFileError(std::string description)
        : description_(std::move(description))
    {
    }

    const std::string& description() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

private:
    std::string description_;
};

} // namespace engine
