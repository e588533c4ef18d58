#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

// The emulated MIDI service: what an application sees of the system's MIDI layer.
namespace midi {

using Status = std::int32_t;
using ObjectRef = std::uint32_t; // 0 is never a valid object
using ClientRef = ObjectRef;
using PortRef = ObjectRef;
using EndpointRef = ObjectRef;

inline constexpr Status kNoError = 0;
inline constexpr Status kStatusInvalidClient = -7101;
inline constexpr Status kStatusInvalidPort = -7102;
inline constexpr Status kStatusWrongEndpointType = -7103;
inline constexpr Status kStatusNoConnection = -7104;
inline constexpr Status kStatusUnknownEndpoint = -7105;
inline constexpr Status kStatusInvalidArgument = -7106;

// How the words of an event list are to be read.
enum class Protocol : std::uint32_t {
    midi1 = 1, // MIDI 1.0 messages carried in Universal MIDI Packets
    midi2 = 2,
};

enum class NotificationId : std::int32_t {
    setupChanged = 1,
    objectAdded = 2,
    objectRemoved = 3,
};

struct Notification {
    NotificationId messageID;
    ObjectRef object = 0; // the endpoint added or removed; 0 for setupChanged
};

// Called on the client's receive thread.
using NotifyBlock = std::function<void(const Notification&)>;

// Called on the client's receive thread with the bytes of one event list (layout: EventList.h).
// The span is valid only during the call.
using ReceiveBlock = std::function<void(std::span<const std::byte> eventList)>;

} // namespace midi
