#pragma once

#include "platform/hal/PropertyAddress.h"
#include "platform/hal/TapDescription.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

/// What an audio server's objects are, as its properties answer them: each server fills these from
/// its own world for the object a call names, and PropertyAnswers answers every property from them,
/// so both servers answer alike by construction.
namespace hal::model {

/// The system object: its lists, its defaults and the lookups it translates.
struct System {
    struct DeviceEntry {
        ObjectID id = 0;
        std::string uid;
        /// In the device list (a private aggregate is not, but its UID still translates).
        bool listed = true;
    };
    struct ProcessEntry {
        ObjectID id = 0;
        std::int32_t pid = -1;
    };

    /// Every device in list order, private aggregates included.
    std::vector<DeviceEntry> devices;
    std::vector<ProcessEntry> processes;
    std::vector<ObjectID> taps;
    ObjectID defaultInput = 0;
    ObjectID defaultOutput = 0;
    ObjectID defaultSystemOutput = 0;
    /// Whether alerts have a device of their own to choose; otherwise they follow the default output.
    bool systemOutputChosen = true;
    /// Whether the audio server answers.
    bool answering = true;
};

/// A device's stream, or an aggregate's.
struct Stream {
    ObjectID id = 0;
    std::uint32_t channels = 0;
    bool input = false;
    std::uint32_t latencyFrames = 0;
    /// Its device's nominal rate.
    double sampleRate = 0;
};

/// A figure a device gives once per direction.
struct PerDirection {
    std::uint32_t input = 0;
    std::uint32_t output = 0;

    std::uint32_t of(PropertyScope scope) const { return scope == kScopeInput ? input : output; }
};

/// A device or an aggregate device.
struct Device {
    bool aggregate = false;
    std::string name;
    std::string uid;
    std::uint32_t transport = kTransportBuiltIn;
    double sampleRate = 0;
    bool hidden = false;
    /// None where the server does not say.
    std::optional<bool> runningSomewhere;
    std::uint32_t bufferFrames = 0;
    std::uint32_t clockDomain = 0;
    /// Inputs first, then outputs.
    std::vector<Stream> streams;
    PerDirection latencyFrames;
    PerDirection safetyOffsetFrames;
    /// An aggregate's clock device (empty: none left); none for other devices.
    std::optional<std::string> clockDeviceUID;
};

/// A program with audio.
struct Process {
    std::int32_t pid = -1;
    std::string bundleID;
    std::string name;
    /// None where the server knows no icon.
    std::optional<std::string> iconName;
    bool runningOutput = false;
    bool runningInput = false;
    /// The devices it plays to.
    std::vector<ObjectID> devices;
};

/// A process tap.
struct Tap {
    TapDescription description;
    double sampleRate = 48000;
};

using Object = std::variant<System, Device, Stream, Process, Tap>;

} // namespace hal::model
