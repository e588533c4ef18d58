/*
 * Gives a transport its display text and its hash, both drawn from the kind and the text kept for
 * unknown codes.
 */
#include "core/AudioTransport.h"

namespace olbrix {

QString AudioTransport::displayName() const
{
    // There is no default case, so a compiler that checks enum switches can point out a newly
    // added kind that has no name here.
    switch (m_kind) {
    case Kind::builtIn:
        return QStringLiteral("Built-in");
    case Kind::usb:
        return QStringLiteral("USB");
    case Kind::bluetooth:
        return QStringLiteral("Bluetooth");
    case Kind::bluetoothLE:
        return QStringLiteral("Bluetooth LE");
    case Kind::hdmi:
        return QStringLiteral("HDMI");
    case Kind::displayPort:
        return QStringLiteral("DisplayPort");
    case Kind::thunderbolt:
        return QStringLiteral("Thunderbolt");
    case Kind::fireWire:
        return QStringLiteral("FireWire");
    case Kind::pci:
        return QStringLiteral("PCI");
    case Kind::airPlay:
        return QStringLiteral("AirPlay");
    case Kind::aggregate:
        return QStringLiteral("Aggregate");
    case Kind::virtual_:
        return QStringLiteral("Virtual");
    case Kind::continuityCapture:
        return QStringLiteral("Continuity");
    case Kind::unknown:
        break;
    }
    // An unknown transport shows its four-character code if it has one, so a code "abcd" reads
    // "abcd"; an empty text reads "Unknown".
    return m_unknownText.isEmpty() ? QStringLiteral("Unknown") : m_unknownText;
}

size_t qHash(const AudioTransport& transport, size_t seed) noexcept
{
    // Two unknown transports with different codes compare unequal, so the text is hashed along
    // with the kind.
    return qHashMulti(seed, static_cast<int>(transport.kind()), transport.unknownText());
}

} // namespace olbrix
