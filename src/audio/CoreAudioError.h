#pragma once

#include <QString>
#include <cstdint>
#include <exception>

namespace olbrix {

// A failed property read of the audio server: the call's status and the selector being read.
class CoreAudioError : public std::exception {
public:
    CoreAudioError(std::int32_t status, std::uint32_t selector);

    std::int32_t status() const { return m_status; }
    std::uint32_t selector() const { return m_selector; }

    // "CoreAudio error -50 reading 'uid '"
    QString description() const;
    const char* what() const noexcept override { return m_what.constData(); }

private:
    std::int32_t m_status;
    std::uint32_t m_selector;
    QByteArray m_what;
};

} // namespace olbrix
