#pragma once

#include "platform/au/Parameter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace au::lv2 {

enum class PortKind { audio, control, atom, cv, other };

// What the plug-in's data says about one port. Plain data, read once at the scan.
struct PortFacts {
    std::uint32_t index = 0;
    PortKind kind = PortKind::other;
    bool isInput = true;
    // lv2:connectionOptional: the port may be left unconnected.
    bool isOptional = false;
    std::string symbol;
    std::string name;
    // Not a number where the data gives none.
    float minimum = 0;
    float maximum = 0;
    float defaultValue = 0;
    bool isInteger = false;
    bool isToggled = false;
    bool isLogarithmic = false;
    bool isEnumeration = false;
    // Bounds are fractions of the sample rate.
    bool isSampleRate = false;
    bool reportsLatency = false;
    ParameterUnit unit = ParameterUnit::generic;
    std::vector<ParameterValueName> scalePoints;
    // An audio input for a side-chain signal (lv2:isSideChain, or in a port group that is the
    // side-chain of another).
    bool isSideChain = false;
    // rsz:minimumSize of an atom port, in bytes; 0 when not given.
    std::uint32_t minimumSize = 0;
};

// What the plug-in's data says about the plug-in.
struct PluginFacts {
    std::string uri;
    std::string name;
    // The maintainer's name, else the project's, else "Unknown".
    std::string maker;
    // "minor.micro" of lv2:minorVersion and lv2:microVersion; empty when neither is given.
    std::string version;
    std::uint32_t versionNumber = 0;
    std::vector<PortFacts> ports;
    std::vector<std::string> requiredFeatures;
    bool hasStateInterface = false;
    // The shared library's path, and whether a file is there.
    std::string libraryPath;
    bool libraryExists = false;

    std::uint32_t count(PortKind kind, bool isInput) const;
    // Audio inputs that are not side-chains.
    std::uint32_t mainAudioInputs() const;
};

} // namespace au::lv2
