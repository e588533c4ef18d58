// olbrix-editor-host: shows one plug-in's Gtk 2 editor for OLBRIX, in a process of its own, so a
// toolkit OLBRIX cannot load beside Qt 6 (and an editor that crashes) never reaches OLBRIX.
//
//   olbrix-editor-host SOCKET BINARY BUNDLE EDITOR-URI PLUGIN-URI SAMPLE-RATE [SYMBOL INDEX]...
//
// SOCKET is the descriptor of this side of OLBRIX's socket pair (Lv2EditorWire.h). The editor is put
// in a top-level window that is realised but left unmapped; its id goes to OLBRIX, which adopts it
// into the slot's window and says so, and only then is it mapped. The process ends when OLBRIX
// closes the socket, and with OLBRIX itself (the parent-death signal), however OLBRIX ends.
#include "platform/au/lv2/Lv2EditorWire.h"
#include "platform/au/lv2/Lv2UiDescriptor.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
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
    std::map<std::string, std::uint32_t> ports;
    std::map<std::string, LV2_URID> ids;
    std::map<LV2_URID, std::string> uris;
    // What arrived while waiting for a number: handled once the editor is made.
    std::deque<std::vector<unsigned char>> held;
    const LV2UI_Descriptor* descriptor = nullptr;
    LV2UI_Handle handle = nullptr;
    const LV2UI_Idle_Interface* idle = nullptr;
    GtkWidget* window = nullptr;
    bool shown = false;
};

Host host;

void fail(const std::string& reason)
{
    wire::Head head;
    head.kind = wire::Kind::failed;
    wire::sendText(host.socket, head, reason);
    std::exit(1);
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

// A Gtk editor's window follows its own size; a request changes nothing OLBRIX must hear.
int requestResize(LV2UI_Feature_Handle, int, int)
{
    return 0;
}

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
        // A top-level Gtk window asserts its own size when shown: it is told the place's. Later
        // sizes reach it from the server, as the container resizes it.
        if (head.width > 0 && head.height > 0)
            gtk_window_resize(GTK_WINDOW(host.window), head.width, head.height);
        if (!host.shown) {
            host.shown = true;
            gtk_widget_show(host.window);
        }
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

gboolean onSocket(GIOChannel*, GIOCondition, gpointer)
{
    while (!host.held.empty()) {
        const auto packet = std::move(host.held.front());
        host.held.pop_front();
        handlePacket(packet.data(), packet.size());
    }
    static std::vector<unsigned char> packet(wire::kMaxPacket);
    for (;;) {
        const ssize_t got = recv(host.socket, packet.data(), packet.size(), MSG_DONTWAIT);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            gtk_main_quit();
            return FALSE;
        }
        if (got < 0)
            return TRUE;
        handlePacket(packet.data(), std::size_t(got));
    }
}

gboolean onIdle(gpointer)
{
    if (!host.held.empty())
        onSocket(nullptr, G_IO_IN, nullptr);
    if (host.idle && host.idle->idle)
        host.idle->idle(host.handle);
    return TRUE;
}

void sendWindow()
{
    GtkRequisition wanted {};
    gtk_widget_size_request(host.window, &wanted);
    wire::Head head;
    head.kind = wire::Kind::window;
    head.window = GDK_WINDOW_XID(host.window->window);
    head.width = wanted.width;
    head.height = wanted.height;
    // A Gtk editor grows with its window and shrinks to what it asks for.
    head.minWidth = wanted.width;
    head.minHeight = wanted.height;
    wire::send(host.socket, head);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 7 || (argc - 7) % 2 != 0) {
        std::fprintf(stderr,
            "usage: olbrix-editor-host SOCKET BINARY BUNDLE EDITOR-URI PLUGIN-URI SAMPLE-RATE "
            "[SYMBOL INDEX]...\n(started by OLBRIX, one per Gtk editor)\n");
        return 2;
    }
    const pid_t parent = getppid();
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent || parent == 1)
        return 0; // OLBRIX ended before the signal was set
    host.socket = std::atoi(argv[1]);
    const char* binary = argv[2];
    const char* bundle = argv[3];
    const char* editorUri = argv[4];
    const char* pluginUri = argv[5];
    auto sampleRate = float(std::atof(argv[6]));
    for (int i = 7; i + 1 < argc; i += 2)
        host.ports.emplace(argv[i], std::uint32_t(std::strtoul(argv[i + 1], nullptr, 10)));

    gtk_init(nullptr, nullptr);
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

    LV2_URID_Map map { nullptr, mapUri };
    LV2_URID_Unmap unmap { nullptr, unmapUrid };
    LV2UI_Port_Map portMap { nullptr, portIndex };
    LV2UI_Resize resize { nullptr, requestResize };
    const LV2_URID floatType = mapUri(nullptr, LV2_ATOM__Float);
    LV2_Options_Option options[] = {
        { LV2_OPTIONS_INSTANCE, 0, mapUri(nullptr, LV2_PARAMETERS__sampleRate), sizeof(float), floatType,
            &sampleRate },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };
    const LV2_Feature features[] = {
        { LV2_URID__map, &map },
        { LV2_URID__unmap, &unmap },
        { LV2_UI__portMap, &portMap },
        { LV2_UI__resize, &resize },
        { LV2_UI__idleInterface, nullptr },
        { LV2_UI_PREFIX "makeResident", nullptr },
        { LV2_OPTIONS__options, options },
    };
    std::vector<const LV2_Feature*> given;
    for (const auto& feature : features)
        given.push_back(&feature);
    given.push_back(nullptr);

    LV2UI_Widget widget = nullptr;
    host.handle = host.descriptor->instantiate(
        host.descriptor, pluginUri, bundle, write, &host, &widget, given.data());
    if (!host.handle || !widget)
        fail("its editor did not start");
    if (host.descriptor->extension_data) {
        host.idle = static_cast<const LV2UI_Idle_Interface*>(
            host.descriptor->extension_data(LV2_UI__idleInterface));
    }

    host.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_container_add(GTK_CONTAINER(host.window), static_cast<GtkWidget*>(widget));
    gtk_widget_show_all(static_cast<GtkWidget*>(widget));
    gtk_widget_realize(host.window);
    // The window must exist on the server before OLBRIX, on its own connection, adopts it.
    gdk_display_sync(gdk_display_get_default());
    sendWindow();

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
    if (host.descriptor->cleanup)
        host.descriptor->cleanup(host.handle);
    return 0;
}
