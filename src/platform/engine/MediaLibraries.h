#pragma once

#include <optional>
#include <string>

namespace engine::detail {

// FFmpeg's format and codec libraries (the AAC writer's) are loaded at their first call, not with
// the program: with the hundred libraries they bring they cost more start-up time and memory than
// the whole window. MediaLibraries.cpp defines each of their functions that OLBRIX calls; a
// function called while the libraries cannot be loaded fails as FFmpeg's functions fail (an error
// code, a null pointer). A call that is missing from there fails to link: add it.

// Loads them if they are not loaded yet; nothing when they are, else why not. Any thread.
std::optional<std::string> mediaLibrariesMissing();

} // namespace engine::detail
