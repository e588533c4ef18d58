#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace olbrix::test {

// What a test asks the X server about editors' windows, and the events it sends them, on a
// connection of its own. Xlib stays in the source: its macros break Qt's headers.
class X11Probe {
public:
    X11Probe();
    ~X11Probe();
    X11Probe(const X11Probe&) = delete;
    X11Probe& operator=(const X11Probe&) = delete;

    bool isOpen() const { return m_display != nullptr; }

    // A text property an editor noted on its window; none when it noted none.
    std::optional<std::string> property(std::uintptr_t window, const char* name);
    // Sets a text property on the window.
    void setProperty(std::uintptr_t window, const char* name, const std::string& text);
    // A button press at (x, y) in the window.
    void click(std::uintptr_t window, int x, int y, unsigned button);
    // What a window manager sends when the user closes a window.
    void askToClose(std::uintptr_t window);
    // The top-level window named `name` that is mapped; none when there is none.
    std::optional<std::uintptr_t> mappedWindowNamed(const char* name);
    // The first child of `window` that can be drawn in (not input-only); none when it has none.
    std::optional<std::uintptr_t> firstChild(std::uintptr_t window);
    // Whether the window is mapped and its parents too.
    bool isViewable(std::uintptr_t window);
    // The parent of `window`; none when it is no window (any more).
    std::optional<std::uintptr_t> parentOf(std::uintptr_t window);

private:
    void* m_display;
};

} // namespace olbrix::test
