#pragma once

#include <optional>
#include <string>

namespace au::lv2 {

// Whether a plug-in's Turtle file reads as lilv would read it: none when it does, else why, as a
// refusal ends ("its file /…/x.ttl is not valid Turtle (line 3, column 7: bad verb)"). lilv reads
// past an error and hands on whatever it got (a plug-in whose ports file breaks halfway "has 0
// audio inputs"), and prints the error again at every reading, so its files are checked first.
// Any thread.
std::optional<std::string> turtleFault(const std::string& file);

} // namespace au::lv2
