#pragma once

#include <cstdint>
#include <optional>

namespace au::lv2 {

// An X window's size, or a size bound; 0 × 0 is none.
struct WindowSize {
    int width = 0;
    int height = 0;

    bool isEmpty() const { return width <= 0 || height <= 0; }
    friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

// What an editor's window hints about its size (WM_NORMAL_HINTS); empty bounds are none.
struct WindowSizeHints {
    WindowSize minimum;
    WindowSize maximum;
};

// OLBRIX's own connection to the X server, for what it asks about editors' windows (which are made
// on the editors' own connections). Opened at first use, kept for the run. Main thread. An X error
// (a window that went away) makes a call answer none instead of ending the process.
namespace x11 {

bool isAvailable();
std::optional<WindowSize> windowSize(std::uintptr_t window);
WindowSizeHints sizeHints(std::uintptr_t window);
void resize(std::uintptr_t window, WindowSize size);
// The first child window of `parent` (an editor that returned no widget made one there).
std::optional<std::uintptr_t> firstChild(std::uintptr_t parent);

} // namespace x11

} // namespace au::lv2
