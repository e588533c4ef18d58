#pragma once

#include "platform/au/lv2/Lv2PluginFacts.h"

#include <optional>
#include <string>
#include <string_view>

namespace au::lv2 {

// Whether OLBRIX can host a plug-in, from its data alone. Pure; any thread.
//
// Usable: 1 or 2 audio inputs besides side-chain ones and 1 or 2 audio outputs, a binary that is there, every
// required feature one that OLBRIX provides (or a promise the plug-in makes about itself), and every port one
// OLBRIX can connect (audio, control, atom, CV) unless it may stay unconnected.

// True for a feature URI OLBRIX provides at instantiation, or one that only describes the plug-in.
bool isProvidedFeature(std::string_view uri);

// None when usable; otherwise the reason it is left out, as a log line ends ("has 0 audio inputs").
std::optional<std::string> refusal(const PluginFacts& facts);

} // namespace au::lv2
