/*
 * Measures, resizes and searches windows named by integer ids, over one shared X connection. The
 * window functions check the connection and the id, set an ErrorTrap, send their request and ask
 * the trap whether the server objected. An error or a zero id gives an empty answer.
 */
#include "platform/au/lv2/Lv2X11.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace au::lv2::x11 {

namespace {

Display* display()
{
    // Initialised once, so a failed open stays null and is not tried again.
    static Display* const connection = XOpenDisplay(nullptr);
    return connection;
}

bool tlFailed = false;

int noteError(Display*, XErrorEvent*)
{
    tlFailed = true;
    return 0;
}

// While it lives, an X error on any connection is noted instead of ending the process.
class ErrorTrap {
public:
    ErrorTrap()
        : m_previous(XSetErrorHandler(noteError))
    {
        tlFailed = false;
    }
    // Xlib has one handler for the whole process, so the previous one is put back.
    ~ErrorTrap() { XSetErrorHandler(m_previous); }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    bool failed() const
    {
        // Xlib buffers requests and reports their errors later; this round trip brings them in
        // while noteError is still installed.
        XSync(display(), False);
        return tlFailed;
    }

private:
    XErrorHandler m_previous;
};

} // namespace

bool isAvailable()
{
    return display() != nullptr;
}

std::optional<WindowSize> windowSize(std::uintptr_t window)
{
    if (!display() || !window)
        return std::nullopt;
    const ErrorTrap trap;
    XWindowAttributes attributes {};
    const Status status = XGetWindowAttributes(display(), Window(window), &attributes);
    if (trap.failed() || !status)
        return std::nullopt;
    return WindowSize { attributes.width, attributes.height };
}

WindowSizeHints sizeHints(std::uintptr_t window)
{
    WindowSizeHints result;
    if (!display() || !window)
        return result;
    const ErrorTrap trap;
    XSizeHints hints {};
    long supplied = 0;
    const Status status = XGetWMNormalHints(display(), Window(window), &hints, &supplied);
    if (trap.failed() || !status)
        return result;
    // With PMinSize alone, maximum stays 0 × 0, which means none.
    if (hints.flags & PMinSize)
        result.minimum = { hints.min_width, hints.min_height };
    if (hints.flags & PMaxSize)
        result.maximum = { hints.max_width, hints.max_height };
    return result;
}

void resize(std::uintptr_t window, WindowSize size)
{
    if (!display() || !window || size.isEmpty())
        return;
    const ErrorTrap trap;
    // A resize has no reply, so failed() is called for its wait, before the trap goes away.
    XResizeWindow(display(), Window(window), unsigned(size.width), unsigned(size.height));
    (void)trap.failed();
}

std::optional<std::uintptr_t> firstChild(std::uintptr_t parent)
{
    if (!display() || !parent)
        return std::nullopt;
    const ErrorTrap trap;
    Window root = 0;
    Window parentOfParent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    const Status status = XQueryTree(display(), Window(parent), &root, &parentOfParent, &children, &count);
    std::optional<std::uintptr_t> first;
    if (status && count > 0)
        first = std::uintptr_t(children[0]);
    // Xlib allocated the list, so it is freed before the error check can return.
    if (children)
        XFree(children);
    if (trap.failed())
        return std::nullopt;
    return first;
}

} // namespace au::lv2::x11
