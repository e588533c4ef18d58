#pragma once

#include <QString>
#include <cstdint>
#include <exception>

namespace olbrix {

// A failed property read of the audio server: the call's status and the selector being read.
class CoreAudioError : public std::exception {
public:
    CoreAudioError(std::int32_t status, std::uint32_t selector);

    std::int32_t status() const { return status_; }
    std::uint32_t selector() const { return selector_; }

    // "CoreAudio error -50 reading 'uid '"
    QString description() const;
    const char* what() const noexcept override { return what_.constData(); }

private:
    std::int32_t status_;
    std::uint32_t selector_;
    QByteArray what_;
};

} // namespace olbrix
