// olbrix-editor-host: shows one plug-in's editor for OLBRIX, in a process of its own, so an editor
// that crashes or hangs never reaches OLBRIX, and a toolkit OLBRIX cannot load beside Qt 6 (Gtk 2)
// can be shown at all.
//
//   olbrix-editor-host SOCKET KIND BINARY BUNDLE EDITOR-URI PLUGIN-URI SAMPLE-RATE [SYMBOL INDEX]...
//
// SOCKET is the descriptor of this side of OLBRIX's socket pair (Lv2EditorWire.h); KIND is "gtk"
// for a Gtk 2 editor, "x11" for an X11 one. The editor is put in a top-level window (a Gtk window,
// or a bare X window given to an X11 editor as its parent) that is made but left unmapped; its id
// goes to OLBRIX, which adopts it into the slot's window and says so, and only then is it mapped.
// The process ends when OLBRIX closes the socket, and with OLBRIX itself (the parent-death
// signal), however OLBRIX ends.
#include "platform/au/lv2/Lv2EditorWire.h"
#include "platform/au/lv2/Lv2UiDescriptor.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <dlfcn.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <lv2/atom/atom.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>
#include <map>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>
#include <vector>

namespace {

namespace wire = au::lv2::wire;

constexpr int kIdleMs = 33;
// How long a URI's number may take to come back before the editor gets none.
constexpr int kMapTimeoutMs = 5000;

struct Host {
    int socket = -1;
    bool gtk = true;
    std::map<std::string, std::uint32_t> ports;
    std::map<std::string, LV2_URID> ids;
    std::map<LV2_URID, std::string> uris;
    // What arrived while waiting for a number: handled once the editor is made.
    std::deque<std::vector<unsigned char>> held;
    const LV2UI_Descriptor* descriptor = nullptr;
    LV2UI_Handle handle = nullptr;
    const LV2UI_Idle_Interface* idle = nullptr;
    bool shown = false;
    bool running = true;
    bool closeSent = false;
    // A Gtk editor's window.
    GtkWidget* window = nullptr;
    // An X11 editor's: the window it was given as its parent, and its own in it.
    Display* display = nullptr;
    Window parent = 0;
    Window child = 0;
    int width = 0;
    int height = 0;
};

Host host;

void fail(const std::string& reason)
{
    wire::Head head;
    head.kind = wire::Kind::failed;
    wire::sendText(host.socket, head, reason);
    std::exit(1);
}

void quit()
{
    host.running = false;
    if (host.gtk)
        gtk_main_quit();
}

// Waits for the answer of kind `kind`, holding every other message for later.
std::optional<std::vector<unsigned char>> await(wire::Kind kind)
{
    std::vector<unsigned char> packet(wire::kMaxPacket);
    for (;;) {
        pollfd ready { host.socket, POLLIN, 0 };
        if (poll(&ready, 1, kMapTimeoutMs) <= 0)
            return std::nullopt;
        const ssize_t got = recv(host.socket, packet.data(), packet.size(), 0);
        if (got <= 0)
            std::exit(0); // OLBRIX is gone
        const auto message = wire::parse(packet.data(), std::size_t(got));
        if (!message)
            continue;
        std::vector<unsigned char> kept(packet.begin(), packet.begin() + got);
        if (message->head.kind == kind)
            return kept;
        host.held.push_back(std::move(kept));
    }
}

// The numbers are OLBRIX's own, so an atom means the same on both sides.
LV2_URID mapUri(LV2_URID_Map_Handle, const char* uri)
{
    if (!uri)
        return 0;
    if (const auto it = host.ids.find(uri); it != host.ids.end())
        return it->second;
    wire::Head head;
    head.kind = wire::Kind::map;
    if (!wire::sendText(host.socket, head, uri))
        return 0;
    const auto answer = await(wire::Kind::mapped);
    if (!answer)
        return 0;
    const LV2_URID id = wire::parse(answer->data(), answer->size())->head.urid;
    host.ids.emplace(uri, id);
    host.uris.emplace(id, uri);
    return id;
}

const char* unmapUrid(LV2_URID_Unmap_Handle, LV2_URID urid)
{
    if (const auto it = host.uris.find(urid); it != host.uris.end())
        return it->second.c_str();
    wire::Head head;
    head.kind = wire::Kind::unmap;
    head.urid = urid;
    if (!wire::send(host.socket, head))
        return nullptr;
    const auto answer = await(wire::Kind::unmapped);
    if (!answer)
        return nullptr;
    const auto message = wire::parse(answer->data(), answer->size());
    if (message->head.bodySize == 0)
        return nullptr;
    const auto [it, added] = host.uris.emplace(urid, std::string(message->text()));
    host.ids.emplace(it->second, urid);
    return it->second.c_str();
}

std::uint32_t portIndex(LV2UI_Feature_Handle, const char* symbol)
{
    if (symbol) {
        if (const auto it = host.ports.find(symbol); it != host.ports.end())
            return it->second;
    }
    return LV2UI_INVALID_PORT_INDEX;
}

// A Gtk editor's window follows its own size. An X11 editor's size is OLBRIX's to give its window:
// before the window is sent, the size is sent with it.
int requestResize(LV2UI_Feature_Handle, int width, int height)
{
    if (host.gtk || width <= 0 || height <= 0)
        return host.gtk ? 0 : 1;
    host.width = width;
    host.height = height;
    if (host.parent != 0 && host.child != 0) {
        wire::Head head;
        head.kind = wire::Kind::resized;
        head.width = width;
        head.height = height;
        wire::send(host.socket, head);
    }
    return 0;
}

// A gesture's start and end change nothing: every move arrives through `write`.
void touched(LV2UI_Feature_Handle, std::uint32_t, bool) { }

void write(
    LV2UI_Controller, std::uint32_t port, std::uint32_t size, std::uint32_t protocol, const void* buffer)
{
    if (!buffer)
        return;
    wire::Head head;
    head.port = port;
    if (protocol == 0) {
        if (size != sizeof(float))
            return;
        head.kind = wire::Kind::value;
        std::memcpy(&head.value, buffer, sizeof head.value);
        wire::send(host.socket, head);
        return;
    }
    // Checked against what it claims on OLBRIX's side, where refusals are logged.
    head.kind = wire::Kind::atom;
    head.urid = protocol;
    wire::send(host.socket, head, buffer, size);
}

// OLBRIX's container gave the editor's window a new size: the editor follows.
void resizeX11Editor(int width, int height)
{
    if (width <= 0 || height <= 0 || host.child == 0 || (width == host.width && height == host.height))
        return;
    host.width = width;
    host.height = height;
    XResizeWindow(host.display, host.child, unsigned(width), unsigned(height));
    XFlush(host.display);
    if (!host.descriptor->extension_data)
        return;
    if (const auto* resize
        = static_cast<const LV2UI_Resize*>(host.descriptor->extension_data(LV2_UI__resize));
        resize && resize->ui_resize)
        resize->ui_resize(host.handle, width, height);
}

void show(int width, int height)
{
    if (host.gtk) {
        // A top-level Gtk window asserts its own size when shown: it is told the place's. Later
        // sizes reach it from the server, as the container resizes it.
        if (width > 0 && height > 0)
            gtk_window_resize(GTK_WINDOW(host.window), width, height);
        if (!host.shown)
            gtk_widget_show(host.window);
    } else if (!host.shown) {
        XMapWindow(host.display, host.parent);
        XFlush(host.display);
    }
    host.shown = true;
}

void handle(const wire::Message& message)
{
    const auto& head = message.head;
    switch (head.kind) {
    case wire::Kind::value:
        if (host.descriptor->port_event)
            host.descriptor->port_event(host.handle, head.port, sizeof(float), 0, &head.value);
        break;
    case wire::Kind::atom:
        if (host.descriptor->port_event && head.bodySize >= sizeof(LV2_Atom)) {
            // The body is not aligned as an atom must be.
            std::vector<std::uint64_t> atom((head.bodySize + 7) / 8);
            std::memcpy(atom.data(), message.body, head.bodySize);
            host.descriptor->port_event(host.handle, head.port, head.bodySize, head.urid, atom.data());
        }
        break;
    case wire::Kind::adopted:
        show(head.width, head.height);
        break;
    case wire::Kind::ping: {
        wire::Head pong;
        pong.kind = wire::Kind::pong;
        wire::send(host.socket, pong);
        break;
    }
    default:
        break;
    }
}

void handlePacket(const unsigned char* packet, std::size_t size)
{
    if (const auto message = wire::parse(packet, size))
        handle(*message);
}

// Reads what arrived; false once OLBRIX closed the socket.
bool readSocket()
{
    while (!host.held.empty()) {
        const auto packet = std::move(host.held.front());
        host.held.pop_front();
        handlePacket(packet.data(), packet.size());
    }
    static std::vector<unsigned char> packet(wire::kMaxPacket);
    for (;;) {
        const ssize_t got = recv(host.socket, packet.data(), packet.size(), MSG_DONTWAIT);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            return false;
        if (got < 0)
            return true;
        handlePacket(packet.data(), std::size_t(got));
    }
}

gboolean onSocket(GIOChannel*, GIOCondition, gpointer)
{
    if (readSocket())
        return TRUE;
    quit();
    return FALSE;
}

void runIdle()
{
    if (!host.held.empty() && !readSocket())
        quit();
    if (!host.idle || !host.idle->idle || host.idle->idle(host.handle) == 0 || host.closeSent)
        return;
    host.closeSent = true;
    wire::Head head;
    head.kind = wire::Kind::closeRequested;
    wire::send(host.socket, head);
}

gboolean onIdle(gpointer)
{
    runIdle();
    return TRUE;
}

void sendWindow(Window window, int width, int height, const XSizeHints* hints)
{
    wire::Head head;
    head.kind = wire::Kind::window;
    head.window = window;
    head.width = width;
    head.height = height;
    if (hints && (hints->flags & PMinSize)) {
        head.minWidth = hints->min_width;
        head.minHeight = hints->min_height;
    }
    if (hints && (hints->flags & PMaxSize)) {
        head.maxWidth = hints->max_width;
        head.maxHeight = hints->max_height;
    }
    wire::send(host.socket, head);
}

void sendGtkWindow()
{
    GtkRequisition wanted {};
    gtk_widget_size_request(host.window, &wanted);
    // A Gtk editor grows with its window and shrinks to what it asks for.
    XSizeHints hints {};
    hints.flags = PMinSize;
    hints.min_width = wanted.width;
    hints.min_height = wanted.height;
    sendWindow(GDK_WINDOW_XID(host.window->window), wanted.width, wanted.height, &hints);
}

// The first child of the parent: an editor that returned no widget made its window there.
Window firstChild(Window parent)
{
    Window root = 0;
    Window up = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(host.display, parent, &root, &up, &children, &count) && count > 0)
        found = children[0];
    if (children)
        XFree(children);
    return found;
}

void sendX11Window(LV2UI_Widget widget)
{
    host.child = widget ? Window(reinterpret_cast<std::uintptr_t>(widget)) : firstChild(host.parent);
    if (host.child == 0)
        fail("its editor made no window");
    Window root = 0;
    int x = 0;
    int y = 0;
    unsigned width = 0;
    unsigned height = 0;
    unsigned border = 0;
    unsigned depth = 0;
    if (XGetGeometry(host.display, host.child, &root, &x, &y, &width, &height, &border, &depth)) {
        // What it asked for while being made may not be its window's size yet.
        host.width = host.width > 0 ? host.width : int(width);
        host.height = host.height > 0 ? host.height : int(height);
    }
    if (host.width <= 0 || host.height <= 0)
        fail("its editor's window has no size");
    XResizeWindow(host.display, host.parent, unsigned(host.width), unsigned(host.height));
    XSizeHints hints {};
    long supplied = 0;
    const bool hinted = XGetWMNormalHints(host.display, host.child, &hints, &supplied) != 0;
    // The window must exist on the server before OLBRIX, on its own connection, adopts it.
    XSync(host.display, False);
    sendWindow(host.parent, host.width, host.height, hinted ? &hints : nullptr);
}

// An X11 editor's loop: the socket, the parent window's size, and the editor's idle work.
void runX11()
{
    auto nextIdle = std::chrono::steady_clock::now();
    while (host.running) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= nextIdle) {
            runIdle();
            nextIdle = now + std::chrono::milliseconds(kIdleMs);
        }
        while (XPending(host.display) > 0) {
            XEvent event;
            XNextEvent(host.display, &event);
            if (event.type == ConfigureNotify && event.xconfigure.window == host.parent)
                resizeX11Editor(event.xconfigure.width, event.xconfigure.height);
        }
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
            nextIdle - std::chrono::steady_clock::now());
        pollfd ready[2] = { { host.socket, POLLIN, 0 }, { ConnectionNumber(host.display), POLLIN, 0 } };
        if (poll(ready, 2, int(std::max<long>(0, wait.count()))) > 0 && ready[0].revents != 0
            && !readSocket())
            quit();
    }
}

// What OLBRIX names on the command line, beside the socket and the kind.
struct Arguments {
    const char* binary = nullptr;
    const char* bundle = nullptr;
    const char* editorUri = nullptr;
    const char* pluginUri = nullptr;
    float sampleRate = 0;
};

bool usable(int argc, char** argv)
{
    return argc >= 8 && (argc - 8) % 2 == 0
        && (std::strcmp(argv[2], wire::kGtk) == 0 || std::strcmp(argv[2], wire::kX11) == 0);
}

// The socket, the kind and the ports go to the host; the rest is returned.
Arguments readArguments(int argc, char** argv)
{
    host.socket = std::atoi(argv[1]);
    host.gtk = std::strcmp(argv[2], wire::kGtk) == 0;
    for (int i = 8; i + 1 < argc; i += 2)
        host.ports.emplace(argv[i], std::uint32_t(std::strtoul(argv[i + 1], nullptr, 10)));
    return { argv[3], argv[4], argv[5], argv[6], float(std::atof(argv[7])) };
}

void openToolkit()
{
    if (host.gtk) {
        gtk_init(nullptr, nullptr);
        return;
    }
    host.display = XOpenDisplay(nullptr);
    if (!host.display)
        fail("its editor's process cannot reach the X server");
    // A window the editor destroyed while a request about it was on its way is no reason to end.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    host.parent = XCreateSimpleWindow(host.display, DefaultRootWindow(host.display), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(host.display, host.parent, StructureNotifyMask);
    XSync(host.display, False);
}

void loadDescriptor(const char* binary, const char* editorUri)
{
    // Never unloaded: editors register toolkit types and start threads that outlive them.
    void* library = dlopen(binary, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* reason = dlerror();
        fail(std::string("its editor's binary could not be opened (") + (reason ? reason : "unknown reason")
            + ")");
    }
    host.descriptor = au::lv2::findUiDescriptor(library, editorUri);
    if (!host.descriptor || !host.descriptor->instantiate)
        fail("its editor's binary does not hold the editor");
}

// What the editor is given; it may keep pointers into it for as long as it lives.
struct Features {
    explicit Features(float rate)
        : sampleRate(rate)
    {
    }
    Features(const Features&) = delete;
    Features& operator=(const Features&) = delete;

    float sampleRate;
    LV2_URID_Map map { nullptr, mapUri };
    LV2_URID_Unmap unmap { nullptr, unmapUrid };
    LV2UI_Port_Map portMap { nullptr, portIndex };
    LV2UI_Resize resize { nullptr, requestResize };
    LV2UI_Touch touch { nullptr, touched };
    std::array<LV2_Options_Option, 2> options {};
    std::array<LV2_Feature, 8> features {};
    LV2_Feature parentFeature {};
    std::vector<const LV2_Feature*> given;
};

void giveFeatures(Features& f)
{
    const LV2_URID floatType = mapUri(nullptr, LV2_ATOM__Float);
    f.options[0] = { LV2_OPTIONS_INSTANCE, 0, mapUri(nullptr, LV2_PARAMETERS__sampleRate), sizeof(float),
        floatType, &f.sampleRate };
    f.options[1] = { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr };
    f.features = { {
        { LV2_URID__map, &f.map },
        { LV2_URID__unmap, &f.unmap },
        { LV2_UI__portMap, &f.portMap },
        { LV2_UI__resize, &f.resize },
        { LV2_UI__touch, &f.touch },
        { LV2_UI__idleInterface, nullptr },
        { LV2_UI_PREFIX "makeResident", nullptr },
        { LV2_OPTIONS__options, f.options.data() },
    } };
    for (const auto& feature : f.features)
        f.given.push_back(&feature);
    f.parentFeature = { LV2_UI__parent, reinterpret_cast<void*>(std::uintptr_t(host.parent)) };
    if (!host.gtk)
        f.given.push_back(&f.parentFeature);
    f.given.push_back(nullptr);
}

LV2UI_Widget instantiate(const Arguments& arguments, Features& features)
{
    LV2UI_Widget widget = nullptr;
    host.handle = host.descriptor->instantiate(
        host.descriptor, arguments.pluginUri, arguments.bundle, write, &host, &widget, features.given.data());
    if (!host.handle || (host.gtk && !widget))
        fail("its editor did not start");
    if (host.descriptor->extension_data) {
        host.idle = static_cast<const LV2UI_Idle_Interface*>(
            host.descriptor->extension_data(LV2_UI__idleInterface));
    }
    return widget;
}

// A Gtk editor's window and loop.
void runGtk(LV2UI_Widget widget)
{
    host.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_container_add(GTK_CONTAINER(host.window), static_cast<GtkWidget*>(widget));
    gtk_widget_show_all(static_cast<GtkWidget*>(widget));
    gtk_widget_realize(host.window);
    // The window must exist on the server before OLBRIX, on its own connection, adopts it.
    gdk_display_sync(gdk_display_get_default());
    sendGtkWindow();

    GIOChannel* channel = g_io_channel_unix_new(host.socket);
    g_io_add_watch(channel, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR), onSocket, nullptr);
    g_timeout_add(kIdleMs, onIdle, nullptr);
    if (!host.held.empty())
        g_idle_add(
            [](gpointer) -> gboolean {
                onSocket(nullptr, G_IO_IN, nullptr);
                return FALSE;
            },
            nullptr);
    gtk_main();
}

} // namespace

int main(int argc, char** argv)
{
    if (!usable(argc, argv)) {
        std::fprintf(stderr,
            "usage: olbrix-editor-host SOCKET gtk|x11 BINARY BUNDLE EDITOR-URI PLUGIN-URI SAMPLE-RATE "
            "[SYMBOL INDEX]...\n(started by OLBRIX, one per editor)\n");
        return 2;
    }
    const pid_t parent = getppid();
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent || parent == 1)
        return 0; // OLBRIX ended before the signal was set
    const Arguments arguments = readArguments(argc, argv);
    openToolkit();
    loadDescriptor(arguments.binary, arguments.editorUri);
    Features features(arguments.sampleRate);
    giveFeatures(features);
    const LV2UI_Widget widget = instantiate(arguments, features);
    if (host.gtk) {
        runGtk(widget);
    } else {
        sendX11Window(widget);
        runX11();
    }
    if (host.descriptor->cleanup)
        host.descriptor->cleanup(host.handle);
    return 0;
}
