#pragma once

#include <QHashFunctions>
#include <QString>

namespace olbrix {

// How an audio device is attached. `unknown` carries the four-character transport code no
// other case names (empty when the device reports none).
class AudioTransport {
public:
    enum class Kind {
        builtIn,
        usb,
        bluetooth,
        bluetoothLE,
        hdmi,
        displayPort,
        thunderbolt,
        fireWire,
        pci,
        airPlay,
        aggregate,
        virtual_,
        continuityCapture,
        unknown,
    };

    // A plain case; `Kind::unknown` gives unknown with an empty text.
    AudioTransport(Kind kind)
        : m_kind(kind)
    {
    }
    static AudioTransport unknown(QString code) { return AudioTransport(Kind::unknown, std::move(code)); }

    Kind kind() const { return m_kind; }
    // The payload of `unknown`; empty for every plain case.
    const QString& unknownText() const { return m_unknownText; }
    QString displayName() const;

    friend bool operator==(const AudioTransport&, const AudioTransport&) = default;

private:
    AudioTransport(Kind kind, QString text)
        : m_kind(kind)
        , m_unknownText(std::move(text))
    {
    }

    Kind m_kind;
    QString m_unknownText;
};

size_t qHash(const AudioTransport& transport, size_t seed = 0) noexcept;

} // namespace olbrix
