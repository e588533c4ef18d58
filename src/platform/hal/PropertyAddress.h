#pragma once

#include "platform/hal/FourCC.h"

#include <cstdint>

namespace hal {

using ObjectID = std::uint32_t;
using PropertySelector = std::uint32_t;
using PropertyScope = std::uint32_t;
using PropertyElement = std::uint32_t;

inline constexpr ObjectID kUnknownObject = 0;
inline constexpr ObjectID kSystemObject = 1;

/// The size of a value (or qualifier) that is a pointer: a `String*`, a `const TapDescription*`. The
/// pointer itself is the value, so its size is a pointer's, whatever it points to.
inline constexpr std::uint32_t kPointerValueSize = sizeof(void*);

/// Which property of an object: (selector, scope, element).
struct PropertyAddress {
    PropertySelector selector = 0;
    PropertyScope scope = fourCC("glob");
    PropertyElement element = 0;

    friend bool operator==(const PropertyAddress&, const PropertyAddress&) = default;
};

inline constexpr PropertyScope kScopeGlobal = fourCC("glob");
inline constexpr PropertyScope kScopeInput = fourCC("inpt");
inline constexpr PropertyScope kScopeOutput = fourCC("outp");
inline constexpr PropertyElement kElementMain = 0;

// System object.
inline constexpr PropertySelector kSelectorDevices = fourCC("dev#");
inline constexpr PropertySelector kSelectorDefaultInputDevice = fourCC("dIn ");
inline constexpr PropertySelector kSelectorDefaultOutputDevice = fourCC("dOut");
inline constexpr PropertySelector kSelectorDefaultSystemOutputDevice = fourCC("sOut");
inline constexpr PropertySelector kSelectorProcessObjects = fourCC("prs#");
inline constexpr PropertySelector kSelectorTranslatePIDToProcess = fourCC("id2p");
inline constexpr PropertySelector kSelectorTranslateUIDToDevice = fourCC("uidd");
inline constexpr PropertySelector kSelectorTaps = fourCC("tps#");
// The system object also answers kSelectorIsAlive: 1 while the audio server answers, 0 while it is
// gone (its devices and processes with it); a change is announced.

// Every object.
inline constexpr PropertySelector kSelectorClass = fourCC("clas");
inline constexpr PropertySelector kSelectorName = fourCC("lnam");
inline constexpr PropertySelector kSelectorOwnedObjects = fourCC("ownd");

// Devices.
inline constexpr PropertySelector kSelectorDeviceUID = fourCC("uid ");
inline constexpr PropertySelector kSelectorTransportType = fourCC("tran");
inline constexpr PropertySelector kSelectorNominalSampleRate = fourCC("nsrt");
inline constexpr PropertySelector kSelectorIsHidden = fourCC("hidn");
inline constexpr PropertySelector kSelectorIsAlive = fourCC("livn");
inline constexpr PropertySelector kSelectorIsRunningSomewhere = fourCC("gone");
inline constexpr PropertySelector kSelectorStreamConfiguration = fourCC("slay");
inline constexpr PropertySelector kSelectorStreams = fourCC("stm#");
inline constexpr PropertySelector kSelectorBufferFrameSize = fourCC("fsiz");
inline constexpr PropertySelector kSelectorLatency = fourCC("ltnc");
inline constexpr PropertySelector kSelectorSafetyOffset = fourCC("saft");
inline constexpr PropertySelector kSelectorClockDrift = fourCC("drft");
/// Devices that answer the same non-zero number run on one clock (0: not known). An aggregate answers
/// its clock device's.
inline constexpr PropertySelector kSelectorClockDomain = fourCC("clkd");

// Streams (a stream also answers kSelectorLatency).
inline constexpr PropertySelector kSelectorVirtualFormat = fourCC("sfmt");
inline constexpr PropertySelector kSelectorPhysicalFormat = fourCC("pft ");
inline constexpr PropertySelector kSelectorStreamDirection = fourCC("sdir");

// Processes.
inline constexpr PropertySelector kSelectorProcessPID = fourCC("ppid");
inline constexpr PropertySelector kSelectorProcessBundleID = fourCC("pbid");
inline constexpr PropertySelector kSelectorProcessIsRunningOutput = fourCC("piro");
inline constexpr PropertySelector kSelectorProcessIsRunningInput = fourCC("piri");
inline constexpr PropertySelector kSelectorProcessIsRunning = fourCC("pir?");
inline constexpr PropertySelector kSelectorProcessDevices = fourCC("pdv#");
/// The icon the process names for itself (an icon theme name); only servers that know one answer it.
inline constexpr PropertySelector kSelectorProcessIconName = fourCC("picn");

// Taps.
inline constexpr PropertySelector kSelectorTapFormat = fourCC("tmft");
inline constexpr PropertySelector kSelectorTapDescription = fourCC("tdsc");
inline constexpr PropertySelector kSelectorTapUID = fourCC("tuid");

// Aggregates.
inline constexpr PropertySelector kSelectorAggregateComposition = fourCC("acom");
inline constexpr PropertySelector kSelectorAggregateClockDevice = fourCC("apcd");

// Object classes answered by kSelectorClass.
inline constexpr std::uint32_t kClassSystem = fourCC("asys");
inline constexpr std::uint32_t kClassDevice = fourCC("adev");
inline constexpr std::uint32_t kClassAggregateDevice = fourCC("aagg");
inline constexpr std::uint32_t kClassStream = fourCC("astr");
inline constexpr std::uint32_t kClassProcess = fourCC("clnt");
inline constexpr std::uint32_t kClassTap = fourCC("tcls");

// Transport codes answered by kSelectorTransportType.
inline constexpr std::uint32_t kTransportBuiltIn = fourCC("bltn");
inline constexpr std::uint32_t kTransportUSB = fourCC("usb ");
inline constexpr std::uint32_t kTransportBluetooth = fourCC("blue");
inline constexpr std::uint32_t kTransportHDMI = fourCC("hdmi");
inline constexpr std::uint32_t kTransportAirPlay = fourCC("airp");
// A phone lending its microphone over the wireless link (input only).
inline constexpr std::uint32_t kTransportContinuityCapture = fourCC("ccwd");
inline constexpr std::uint32_t kTransportAggregate = fourCC("grup");
inline constexpr std::uint32_t kTransportVirtual = fourCC("virt");

} // namespace hal
