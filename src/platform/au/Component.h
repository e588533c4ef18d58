#pragma once

#include "platform/au/AudioUnit.h"
#include "platform/au/ComponentDescription.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace au {

// The format of the effects written here: a built-in component is named by its description's
// codes.
inline constexpr const char* kFormatBuiltin = "builtin";

// One installed effect as the component manager lists it, and how its unit is made.
struct Component {
    // Runs on a host thread; answers through the completion whenever it likes (or never,
    // as a broken plug-in might).
    using Instantiator = std::function<void(AudioUnit::Completion)>;

    ComponentDescription description;
    std::string name;
    std::string manufacturerName;
    std::string versionString;
    bool isSandboxSafe = false;
    bool hasCustomView = false;
    Instantiator instantiator;
    // Where the component comes from: the built-in effects, or another plug-in format (e.g.
    // "lv2"), within which `formatID` names it (an LV2 plug-in's URI).
    std::string format = kFormatBuiltin;
    std::string formatID {};
    // Why it cannot be loaded, once that is known (its binary did not open earlier in the run):
    // listed, never offered, and its instantiator answers with this reason at once.
    std::optional<std::string> unavailableReason {};
    // The effect has a side-chain input, which hears silence (the mix routes nothing to it).
    bool hasSilentSideChain = false;

    bool isV3() const { return (description.flags & kComponentFlagIsV3) != 0; }

    // An instantiator that builds the unit at once and answers with it.
    static Instantiator immediate(std::function<std::shared_ptr<AudioUnit>()> make);
};

} // namespace au
