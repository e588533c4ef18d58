#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace au::lv2 {

// Whether lilv may be given `text` as a saved state of the plug-in `pluginURI`'s own properties.
// lilv trusts what it reads: a literal typed with an undeclared prefix, a vector without its child
// type, a list that loops or a structure shared a million times reach it as null nodes, endless
// recursion or an empty atom, and take the process down. So the text is read here first, with
// serd, and refused unless it is the shape lilv's state reader walks safely: valid Turtle, every
// prefix declared, every URI absolute, one preset of this plug-in, and below its state and its
// ports a tree of atoms (literals, URIs, objects, tuples, sequences and vectors of a fixed-size
// child type, each list proper and at most `kMaximumListItems` long, at most `kMaximumDepth` deep).
// Pure; any thread.
//
// None when it may; otherwise why not, in words that end a sentence ("uses the undeclared prefix
// “x:” (line 1)").
std::optional<std::string> stateTextFault(std::string_view text, std::string_view pluginURI);

// lilv's state reader recurses once per nested atom and once per list item.
inline constexpr int kMaximumDepth = 32;
inline constexpr int kMaximumListItems = 4096;

} // namespace au::lv2
