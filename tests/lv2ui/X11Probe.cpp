/*
 * Looks at and pokes other clients' windows over a single Xlib connection, opened by the
 * constructor and closed by the destructor. The methods use that connection without testing it, so
 * isOpen() has to be true before calling them. Queries start with XSync, so the server has handled
 * everything sent earlier before it answers, while senders end with XFlush, since Xlib would
 * otherwise keep the request in its buffer. Queries on a window that may already be gone swap
 * Xlib's error handler for the length of the call.
 */
#include "X11Probe.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cstring>

namespace olbrix::test {

namespace {

Display* connection(void* display)
{
    return static_cast<Display*>(display);
}

} // namespace

X11Probe::X11Probe()
    : m_display(XOpenDisplay(nullptr))
{
}

X11Probe::~X11Probe()
{
    if (m_display)
        XCloseDisplay(connection(m_display));
}

std::optional<std::string> X11Probe::property(std::uintptr_t window, const char* name)
{
    Display* display = connection(m_display);
    XSync(display, False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const Atom atom = XInternAtom(display, name, False);
    // The length counts 32-bit units, so 1024 reads at most 4096 bytes and longer text is cut
    // there. A property that is not set still gives Success but leaves data null, hence the second
    // test.
    if (XGetWindowProperty(
            display, Window(window), atom, 0, 1024, False, XA_STRING, &type, &format, &items, &after, &data)
            != Success
        || !data)
        return std::nullopt;
    // Copied by item count before XFree releases Xlib's buffer; at format 8 an item is one byte.
    std::string text(reinterpret_cast<const char*>(data), items);
    XFree(data);
    return text;
}

void X11Probe::setProperty(std::uintptr_t window, const char* name, const std::string& text)
{
    Display* display = connection(m_display);
    XChangeProperty(display, Window(window), XInternAtom(display, name, False), XA_STRING, 8, PropModeReplace,
        reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
    XFlush(display);
}

void X11Probe::click(std::uintptr_t window, int x, int y, unsigned button)
{
    Display* display = connection(m_display);
    XEvent event {};
    event.xbutton.type = ButtonPress;
    event.xbutton.display = display;
    event.xbutton.window = Window(window);
    event.xbutton.x = x;
    event.xbutton.y = y;
    event.xbutton.button = button;
    event.xbutton.same_screen = True;
    // With propagation off, the event reaches just the clients that selected button presses on
    // this very window; it does not climb to a parent. No release follows.
    XSendEvent(display, Window(window), False, ButtonPressMask, &event);
    XFlush(display);
}

void X11Probe::askToClose(std::uintptr_t window)
{
    Display* display = connection(m_display);
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = Window(window);
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    // An empty event mask makes the server deliver to the client that created the window, whatever
    // events it selected.
    XSendEvent(display, Window(window), False, NoEventMask, &event);
    XFlush(display);
}

std::optional<std::uintptr_t> X11Probe::mappedWindowNamed(const char* name)
{
    Display* display = connection(m_display);
    XSync(display, False);
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    std::optional<std::uintptr_t> found;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return found;
    // Children come in stacking order, bottom first, so of several viewable windows with the same
    // title the lowest is returned.
    for (unsigned i = 0; i < count && !found; ++i) {
        char* title = nullptr;
        XWindowAttributes attributes {};
        if (XFetchName(display, children[i], &title) && title) {
            if (std::strcmp(title, name) == 0 && XGetWindowAttributes(display, children[i], &attributes)
                && attributes.map_state == IsViewable)
                found = children[i];
            XFree(title);
        }
    }
    if (children)
        XFree(children);
    return found;
}

std::optional<std::uintptr_t> X11Probe::firstChild(std::uintptr_t window)
{
    Display* display = connection(m_display);
    XSync(display, False);
    // Xlib's default handler ends the process on an error such as BadWindow, which a closed window
    // causes. The handler is process-wide, so the sync above lets errors of earlier requests reach
    // the previous one first.
    const auto previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    std::optional<std::uintptr_t> found;
    if (XQueryTree(display, Window(window), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !found; ++i) {
            XWindowAttributes attributes {};
            if (XGetWindowAttributes(display, children[i], &attributes) && attributes.c_class == InputOutput)
                found = children[i];
        }
    }
    if (children)
        XFree(children);
    // Drains errors of the queries above while the silent handler is still in place; restoring it
    // first could let one through to the previous handler.
    XSync(display, False);
    XSetErrorHandler(previous);
    return found;
}

bool X11Probe::isViewable(std::uintptr_t window)
{
    Display* display = connection(m_display);
    XSync(display, False);
    const auto previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    XWindowAttributes attributes {};
    // A destroyed window makes the attribute query return 0, so it counts as not viewable.
    const bool viewable
        = XGetWindowAttributes(display, Window(window), &attributes) && attributes.map_state == IsViewable;
    XSync(display, False);
    XSetErrorHandler(previous);
    return viewable;
}

std::optional<std::uintptr_t> X11Probe::parentOf(std::uintptr_t window)
{
    Display* display = connection(m_display);
    XSync(display, False);
    const auto previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    const Status status = XQueryTree(display, Window(window), &root, &parent, &children, &count);
    if (children)
        XFree(children);
    XSync(display, False);
    XSetErrorHandler(previous);
    if (!status)
        return std::nullopt;
    // For the root window this holds 0 rather than being empty, as the root has no parent.
    return parent;
}

} // namespace olbrix::test
