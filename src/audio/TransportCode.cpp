/*
 * Maps a numeric transport code to an AudioTransport by comparing it with four-character
 * constants. Recognised codes become plain kinds, and the rest keep their text so that it can
 * still be shown.
 */
#include "audio/TransportCode.h"

#include "audio/FourCharCode.h"

namespace olbrix {

AudioTransport transportFromCode(std::uint32_t code)
{
    using Kind = AudioTransport::Kind;
    switch (code) {
    case 0:
        return AudioTransport::unknown(QString());
    case fourCharCode("bltn"):
        return Kind::builtIn;
    // The trailing space is part of the code, which must be four characters long; "pci " below is
    // the same.
    case fourCharCode("usb "):
        return Kind::usb;
    case fourCharCode("blue"):
        return Kind::bluetooth;
    case fourCharCode("blea"):
        return Kind::bluetoothLE;
    case fourCharCode("hdmi"):
        return Kind::hdmi;
    case fourCharCode("dprt"):
        return Kind::displayPort;
    case fourCharCode("thun"):
        return Kind::thunderbolt;
    case fourCharCode("1394"):
        return Kind::fireWire;
    case fourCharCode("pci "):
        return Kind::pci;
    case fourCharCode("airp"):
        return Kind::airPlay;
    case fourCharCode("grup"):
    // Two codes share one kind here, as do the two continuity codes below, so the original code
    // cannot be recovered from the result.
    case fourCharCode("fgrp"):
        return Kind::aggregate;
    case fourCharCode("virt"):
        return Kind::virtual_;
    case fourCharCode("ccwd"):
    case fourCharCode("ccwl"):
        return Kind::continuityCapture;
    default:
        return AudioTransport::unknown(fourCharString(code));
    }
}

} // namespace olbrix
