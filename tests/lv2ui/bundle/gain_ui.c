// The test gain's editors: an X11 editor made in ui:parent (also as one that needs the plug-in's
// instance), a small one (200 × 100) that states no size bounds, and an external one in a window
// of its own. Each writes the gain on a click (the x position across the window maps to -60…+12 dB) and
// note what they hear on their window, as text properties a test reads: OLBRIX_GAIN (the last
// gain value heard), OLBRIX_LEVEL (the last level heard), OLBRIX_SIZE (the last size the host gave).
// A right click asks the host for 400 × 300; a middle click asks to close; a wheel step up sends
// the integer 42 to the plug-in's "control" sequence, and OLBRIX_ECHO notes the integer that comes
// back on "notify"; a wheel step down crashes the editor.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <lv2/atom/atom.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// The table the host drives the external editor through. Each call gets the table's own address
// back, which the callbacks cast to the Editor around it.
typedef struct ExternalWidget {
    void (*run)(struct ExternalWidget*);
    void (*show)(struct ExternalWidget*);
    void (*hide)(struct ExternalWidget*);
} ExternalWidget;

typedef struct {
    void (*closed)(LV2UI_Controller);
    const char* humanID;
} ExternalHost;

// One per instance, with its own X connection. It starts zeroed, and zero means absent: no window
// yet, no resize feature, no external host, no mapped types.
typedef struct {
    ExternalWidget widget; // first: the widget pointer is the editor's
    Display* display;
    Window window;
    Atom deleteWindow;
    int width;
    int height;
    LV2UI_Write_Function write;
    LV2UI_Controller controller;
    const LV2UI_Resize* resize;
    const ExternalHost* host;
    LV2_URID intType;
    LV2_URID eventTransfer;
    int external;
    int small;
    // Set by a middle click and not cleared again, so idle keeps reporting it on each later call.
    int closeAsked;
} Editor;

// Replaces the property, so a reader sees just the latest text. Anything noted before the window
// exists, as with an external editor not yet shown, is dropped.
static void note(Editor* e, const char* name, const char* text)
{
    if (!e->window)
        return;
    Atom property = XInternAtom(e->display, name, False);
    XChangeProperty(e->display, e->window, property, XA_STRING, 8, PropModeReplace,
        (const unsigned char*)text, (int)strlen(text));
    // The reader is another X client: without the flush the change could sit in this connection's
    // buffer until some later call.
    XFlush(e->display);
}

static void noteFloat(Editor* e, const char* name, float value)
{
    char text[64];
    snprintf(text, sizeof text, "%.3f", value);
    note(e, name, text);
}

// Needs the display, the size and the external and small flags set beforehand. The window is left
// unmapped; the callers map it.
static void makeWindow(Editor* e, Window parent)
{
    XSetWindowAttributes attributes;
    memset(&attributes, 0, sizeof attributes);
    // Button presses feed the clicks and the wheel, structure changes bring ConfigureNotify. The
    // window manager's ClientMessage arrives without being selected.
    attributes.event_mask = ButtonPressMask | StructureNotifyMask;
    attributes.background_pixel = BlackPixel(e->display, DefaultScreen(e->display));
    e->window = XCreateWindow(e->display, parent, 0, 0, (unsigned)e->width, (unsigned)e->height, 0,
        CopyFromParent, InputOutput, CopyFromParent, CWEventMask | CWBackPixel, &attributes);
    if (!e->external && !e->small) {
        XSizeHints hints;
        memset(&hints, 0, sizeof hints);
        hints.flags = PMinSize | PMaxSize;
        hints.min_width = 200;
        hints.min_height = 150;
        hints.max_width = 600;
        hints.max_height = 400;
        XSetWMNormalHints(e->display, e->window, &hints);
    } else {
        XStoreName(e->display, e->window, "OLBRIX test external editor");
        e->deleteWindow = XInternAtom(e->display, "WM_DELETE_WINDOW", False);
        // With the protocol set, closing the window arrives as a message; otherwise a window
        // manager may cut the X connection, which by default ends the whole process.
        XSetWMProtocols(e->display, e->window, &e->deleteWindow, 1);
    }
    XFlush(e->display);
}

// Drains what has arrived and returns without waiting, as XPending is asked before each
// XNextEvent. It runs on the host's calls, from idle or externalRun, so the host's write, resize
// and closed functions are called from inside this loop.
static void handleEvents(Editor* e)
{
    while (e->window && XPending(e->display) > 0) {
        XEvent event;
        XNextEvent(e->display, &event);
        if (event.type == ButtonPress && event.xbutton.button == 1) {
            // In a window 300 wide, x = 150 gives -60 + 72 × 0.5 = -24 dB and x = 250 gives 0 dB.
            const float gain = -60.0f + 72.0f * (float)event.xbutton.x / (float)e->width;
            e->write(e->controller, 2, sizeof gain, 0, &gain);
        } else if (event.type == ButtonPress && event.xbutton.button == 3 && e->resize) {
            e->resize->ui_resize(e->resize->handle, 400, 300);
        } else if (event.type == ButtonPress && event.xbutton.button == 4) {
            // The atom's size counts the body alone, 4 bytes, while the write below passes header
            // and body together, 12 bytes.
            const struct {
                LV2_Atom atom;
                int32_t value;
            } message = { { sizeof(int32_t), e->intType }, 42 };
            e->write(e->controller, 4, sizeof message, e->eventTransfer, &message);
        } else if (event.type == ButtonPress && event.xbutton.button == 5) {
            raise(SIGSEGV);
        } else if (event.type == ButtonPress && event.xbutton.button == 2) {
            // Just a flag here; idle hands it to the host once the loop has drained.
            e->closeAsked = 1;
        } else if (event.type == ConfigureNotify) {
            // Keeps the click mapping true after a resize: at a width of 600, x = 300 is the
            // middle again, -24 dB.
            e->width = event.xconfigure.width;
            e->height = event.xconfigure.height;
        } else if (event.type == ClientMessage && (Atom)event.xclient.data.l[0] == e->deleteWindow
            && e->host) {
            e->host->closed(e->controller);
        }
    }
}

static void externalRun(ExternalWidget* w)
{
    handleEvents((Editor*)w);
}

// The window is made at the first show and reused afterwards; showing it again also raises it.
static void externalShow(ExternalWidget* w)
{
    Editor* e = (Editor*)w;
    if (!e->window)
        makeWindow(e, DefaultRootWindow(e->display));
    XMapRaised(e->display, e->window);
    XFlush(e->display);
}

// Unmapping keeps the window and its properties, so values go on being noted while it is hidden.
static void externalHide(ExternalWidget* w)
{
    Editor* e = (Editor*)w;
    if (e->window)
        XUnmapWindow(e->display, e->window);
    XFlush(e->display);
}

// Serves all four descriptors, telling them apart by URI. The variant and size are settled before
// makeWindow reads them. Returns NULL without a display, for an external editor without its host
// feature, or for an embedded one without a parent.
static LV2UI_Handle instantiate(const LV2UI_Descriptor* descriptor, const char* plugin, const char* bundle,
    LV2UI_Write_Function write, LV2UI_Controller controller, LV2UI_Widget* widget,
    const LV2_Feature* const* features)
{
    (void)plugin;
    (void)bundle;
    Editor* e = (Editor*)calloc(1, sizeof(Editor));
    e->external = strstr(descriptor->URI, "#external") != NULL;
    e->small = strstr(descriptor->URI, "#x11-small") != NULL;
    e->write = write;
    e->controller = controller;
    e->width = e->small ? 200 : 300;
    e->height = e->small ? 100 : 200;
    Window parent = 0;
    for (int i = 0; features && features[i]; ++i) {
        if (!strcmp(features[i]->URI, LV2_UI__parent))
            parent = (Window)(uintptr_t)features[i]->data;
        else if (!strcmp(features[i]->URI, LV2_UI__resize))
            e->resize = (const LV2UI_Resize*)features[i]->data;
        else if (!strcmp(features[i]->URI, LV2_URID__map)) {
            const LV2_URID_Map* map = (const LV2_URID_Map*)features[i]->data;
            e->intType = map->map(map->handle, LV2_ATOM__Int);
            e->eventTransfer = map->map(map->handle, LV2_ATOM__eventTransfer);
        } else if (!strcmp(features[i]->URI, "http://kxstudio.sf.net/ns/lv2ext/external-ui#Host"))
            e->host = (const ExternalHost*)features[i]->data;
    }
    e->display = XOpenDisplay(NULL);
    if (!e->display || (e->external && !e->host) || (!e->external && !parent)) {
        if (e->display)
            XCloseDisplay(e->display);
        free(e);
        return NULL;
    }
    if (e->external) {
        e->widget.run = externalRun;
        e->widget.show = externalShow;
        e->widget.hide = externalHide;
        *widget = &e->widget;
    } else {
        makeWindow(e, parent);
        XMapWindow(e->display, e->window);
        XFlush(e->display);
        *widget = (LV2UI_Widget)(uintptr_t)e->window;
        // Asked before instantiate returns, so the host must take a resize request while it has no
        // handle yet. 320 × 240 differs from the 300 × 200 the window was made with.
        if (e->resize && !e->small)
            e->resize->ui_resize(e->resize->handle, 320, 240);
    }
    return e;
}

static void cleanup(LV2UI_Handle handle)
{
    Editor* e = (Editor*)handle;
    if (e->window)
        XDestroyWindow(e->display, e->window);
    XCloseDisplay(e->display);
    free(e);
}

static void portEvent(LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format, const void* buffer)
{
    Editor* e = (Editor*)handle;
    // Without a URID map eventTransfer stays 0, the format of plain floats, hence the test against
    // 0. The size must cover the 8-byte header and the 4-byte integer before either is read.
    if (port == 5 && format == e->eventTransfer && format != 0
        && size >= sizeof(LV2_Atom) + sizeof(int32_t)) {
        const LV2_Atom* atom = (const LV2_Atom*)buffer;
        if (atom->type == e->intType) {
            char text[32];
            snprintf(text, sizeof text, "%d", ((const LV2_Atom_Int*)atom)->body);
            note(e, "OLBRIX_ECHO", text);
        }
        return;
    }
    // Checked before the buffer is read as a float; other formats and sizes are ignored.
    if (format != 0 || size != sizeof(float))
        return;
    if (port == 2)
        noteFloat(e, "OLBRIX_GAIN", *(const float*)buffer);
    else if (port == 3)
        noteFloat(e, "OLBRIX_LEVEL", *(const float*)buffer);
}

static int idle(LV2UI_Handle handle)
{
    Editor* e = (Editor*)handle;
    handleEvents(e);
    return e->closeAsked;
}

// Only notes the size: the window is not resized here, and the editor's own width and height
// follow ConfigureNotify.
static int hostResized(LV2UI_Handle handle, int width, int height)
{
    Editor* e = (Editor*)handle;
    char text[64];
    snprintf(text, sizeof text, "%dx%d", width, height);
    note(e, "OLBRIX_SIZE", text);
    return 0;
}

// The interfaces are static, so the pointers stay valid after the call. The resize handle is NULL
// because hostResized works on the editor's handle passed to it.
static const void* extensionData(const char* uri)
{
    static const LV2UI_Idle_Interface idleInterface = { idle };
    static const LV2UI_Resize resizeInterface = { NULL, hostResized };
    if (!strcmp(uri, LV2_UI__idleInterface))
        return &idleInterface;
    if (!strcmp(uri, LV2_UI__resize))
        return &resizeInterface;
    return NULL;
}

static const LV2UI_Descriptor descriptors[] = {
    { "urn:olbrix:test:gain#x11", instantiate, cleanup, portEvent, extensionData },
    { "urn:olbrix:test:gain#external", instantiate, cleanup, portEvent, NULL },
    { "urn:olbrix:test:gain#x11-small", instantiate, cleanup, portEvent, extensionData },
    { "urn:olbrix:test:gain#x11-instance", instantiate, cleanup, portEvent, extensionData },
};

// Hosts count up from 0 until NULL comes back: here 0 to 3 give a descriptor and 4 ends the list.
LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index)
{
    return index < sizeof descriptors / sizeof descriptors[0] ? &descriptors[index] : NULL;
}
