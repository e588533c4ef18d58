#pragma once

#include "platform/au/lv2/Lv2EditorChoice.h"

#include <vector>

namespace au::lv2 {

struct Plugin;

// The editors the plug-in's data declares, in lilv's order. Takes the world's lock; any thread but
// the render thread.
std::vector<EditorFacts> readEditors(const Plugin& plugin);

} // namespace au::lv2
