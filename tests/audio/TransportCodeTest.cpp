/*
 * Checks how a transport code, four characters packed into a number, becomes a transport kind. Two
 * codes may share one kind, as the two aggregate and the two Continuity Capture codes do, and a
 * code without a kind of its own stays unknown but keeps its text.
 */
#include "audio/TransportCode.h"

#include "audio/FourCharCode.h"

#include <gtest/gtest.h>

using namespace olbrix;
using Kind = AudioTransport::Kind;

TEST(TransportCode, MapsEveryNamedCode)
{
    const std::pair<const char*, Kind> cases[] = {
        { "bltn", Kind::builtIn },
        { "usb ", Kind::usb },
        { "blue", Kind::bluetooth },
        { "blea", Kind::bluetoothLE },
        { "hdmi", Kind::hdmi },
        { "dprt", Kind::displayPort },
        { "thun", Kind::thunderbolt },
        { "1394", Kind::fireWire },
        { "pci ", Kind::pci },
        { "airp", Kind::airPlay },
        { "grup", Kind::aggregate },
        { "fgrp", Kind::aggregate },
        { "virt", Kind::virtual_ },
        { "ccwd", Kind::continuityCapture },
        { "ccwl", Kind::continuityCapture },
    };
    for (const auto& [code, kind] : cases) {
        // The table holds pointers, which carry no length. This copy restores the four characters
        // and terminator as an array of five, the type a literal has.
        const char text[5] = { code[0], code[1], code[2], code[3], 0 };
        EXPECT_EQ(transportFromCode(fourCharCode(text)), AudioTransport(kind)) << code;
    }
}

TEST(TransportCode, UnnamedCodesAreUnknown)
{
    // Zero has no text to show and so reads "Unknown", while another unnamed code shows its own
    // four characters.
    EXPECT_EQ(transportFromCode(0), AudioTransport::unknown(QString()));
    EXPECT_EQ(transportFromCode(0).displayName(), QStringLiteral("Unknown"));
    EXPECT_EQ(transportFromCode(fourCharCode("wxyz")), AudioTransport::unknown(QStringLiteral("wxyz")));
    EXPECT_EQ(transportFromCode(fourCharCode("wxyz")).displayName(), QStringLiteral("wxyz"));
}
