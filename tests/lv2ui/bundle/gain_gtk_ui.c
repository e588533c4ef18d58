// The test gain's Gtk 2 editor, shown from OLBRIX's editor host program: a drawing area that
// writes the gain on a click (the x position across it maps to -60…+12 dB) and notes what it hears
// on its own X window, as the X11 editor does (OLBRIX_GAIN, OLBRIX_LEVEL, OLBRIX_ECHO, OLBRIX_SIZE its
// size as laid out), whose id it
// notes on its top-level window (OLBRIX_AREA). A middle click makes it hang, a right click
// crashes it; a wheel step up (button 4) sends the integer 42 to "control", a step down an atom
// whose header claims more than is sent. A test presses by naming the press on the area's window
// (OLBRIX_PRESS = "X BUTTON"); the editor takes it at its next idle, as the toolkit would a click.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <lv2/atom/atom.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

typedef struct {
    GtkWidget* area;
    LV2UI_Write_Function write;
    LV2UI_Controller controller;
    LV2_URID intType;
    LV2_URID eventTransfer;
    char gain[32];
    char level[32];
    char echo[32];
    char size[32];
} Editor;

static void note(Editor* e, const char* name, const char* text)
{
    if (!e->area->window)
        return;
    Display* display = GDK_WINDOW_XDISPLAY(e->area->window);
    Atom property = XInternAtom(display, name, False);
    XChangeProperty(display, GDK_WINDOW_XID(e->area->window), property, XA_STRING, 8, PropModeReplace,
        (const unsigned char*)text, (int)strlen(text));
    XFlush(display);
}

static void noteAll(Editor* e)
{
    if (e->gain[0])
        note(e, "OLBRIX_GAIN", e->gain);
    if (e->level[0])
        note(e, "OLBRIX_LEVEL", e->level);
    if (e->echo[0])
        note(e, "OLBRIX_ECHO", e->echo);
    if (e->size[0])
        note(e, "OLBRIX_SIZE", e->size);
}

// Its own X window (Gtk 2 draws children in their top-level's unless asked), named on the
// top-level window for the test to find.
static void realized(GtkWidget* widget, gpointer data)
{
    gdk_window_ensure_native(widget->window);
    GdkWindow* top = gdk_window_get_toplevel(widget->window);
    Display* display = GDK_WINDOW_XDISPLAY(widget->window);
    char text[32];
    snprintf(text, sizeof text, "%lu", (unsigned long)GDK_WINDOW_XID(widget->window));
    XChangeProperty(display, GDK_WINDOW_XID(top), XInternAtom(display, "OLBRIX_AREA", False), XA_STRING, 8,
        PropModeReplace, (const unsigned char*)text, (int)strlen(text));
    noteAll((Editor*)data);
}

static void allocated(GtkWidget* widget, GtkAllocation* allocation, gpointer data)
{
    (void)widget;
    Editor* e = (Editor*)data;
    snprintf(e->size, sizeof e->size, "%dx%d", allocation->width, allocation->height);
    noteAll(e);
}

static void sendAtom(Editor* e, int honest)
{
    struct {
        LV2_Atom atom;
        int32_t value;
    } message = { { sizeof(int32_t), e->intType }, 42 };
    if (!honest)
        message.atom.size = 64;
    e->write(e->controller, 4, sizeof message, e->eventTransfer, &message);
}

static void press(Editor* e, double x, unsigned button)
{
    if (button == 1) {
        const float gain = -60.0f + 72.0f * (float)x / (float)e->area->allocation.width;
        e->write(e->controller, 2, sizeof gain, 0, &gain);
    } else if (button == 2) {
        for (;;)
            sleep(1);
    } else if (button == 3) {
        raise(SIGSEGV);
    } else if (button == 4 || button == 5) {
        sendAtom(e, button == 4);
    }
}

static gboolean pressed(GtkWidget* widget, GdkEventButton* event, gpointer data)
{
    (void)widget;
    press((Editor*)data, event->x, event->button);
    return TRUE;
}

static gboolean scrolled(GtkWidget* widget, GdkEventScroll* event, gpointer data)
{
    (void)widget;
    sendAtom((Editor*)data, event->direction == GDK_SCROLL_UP);
    return TRUE;
}

// A press a test asks for on the area's window (OLBRIX_PRESS = "X BUTTON"), taken at the idle.
static int idle(LV2UI_Handle handle)
{
    Editor* e = (Editor*)handle;
    if (!e->area->window)
        return 0;
    Display* display = GDK_WINDOW_XDISPLAY(e->area->window);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = NULL;
    if (XGetWindowProperty(display, GDK_WINDOW_XID(e->area->window), XInternAtom(display, "OLBRIX_PRESS", False),
            0, 64, True, XA_STRING, &type, &format, &items, &after, &data)
            != Success
        || !data)
        return 0;
    double x = 0;
    unsigned button = 0;
    char text[64] = { 0 };
    memcpy(text, data, items < sizeof text - 1 ? items : sizeof text - 1);
    XFree(data);
    if (sscanf(text, "%lf %u", &x, &button) == 2)
        press(e, x, button);
    return 0;
}

static const void* extensionData(const char* uri)
{
    static const LV2UI_Idle_Interface idleInterface = { idle };
    return strcmp(uri, LV2_UI__idleInterface) == 0 ? &idleInterface : NULL;
}

static LV2UI_Handle instantiate(const LV2UI_Descriptor* descriptor, const char* plugin, const char* bundle,
    LV2UI_Write_Function write, LV2UI_Controller controller, LV2UI_Widget* widget,
    const LV2_Feature* const* features)
{
    (void)descriptor;
    (void)plugin;
    (void)bundle;
    Editor* e = (Editor*)calloc(1, sizeof(Editor));
    e->write = write;
    e->controller = controller;
    for (int i = 0; features && features[i]; ++i) {
        if (!strcmp(features[i]->URI, LV2_URID__map)) {
            const LV2_URID_Map* map = (const LV2_URID_Map*)features[i]->data;
            e->intType = map->map(map->handle, LV2_ATOM__Int);
            e->eventTransfer = map->map(map->handle, LV2_ATOM__eventTransfer);
        }
    }
    e->area = gtk_drawing_area_new();
    gtk_widget_set_size_request(e->area, 300, 200);
    gtk_widget_add_events(e->area, GDK_BUTTON_PRESS_MASK | GDK_SCROLL_MASK);
    g_signal_connect_after(e->area, "realize", G_CALLBACK(realized), e);
    g_signal_connect(e->area, "button-press-event", G_CALLBACK(pressed), e);
    g_signal_connect(e->area, "size-allocate", G_CALLBACK(allocated), e);
    g_signal_connect(e->area, "scroll-event", G_CALLBACK(scrolled), e);
    *widget = e->area;
    return e;
}

static void cleanup(LV2UI_Handle handle)
{
    free(handle);
}

static void portEvent(LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format, const void* buffer)
{
    Editor* e = (Editor*)handle;
    if (port == 5 && format == e->eventTransfer && format != 0 && size >= sizeof(LV2_Atom) + sizeof(int32_t)) {
        const LV2_Atom* atom = (const LV2_Atom*)buffer;
        if (atom->type == e->intType) {
            snprintf(e->echo, sizeof e->echo, "%d", ((const LV2_Atom_Int*)atom)->body);
            noteAll(e);
        }
        return;
    }
    if (format != 0 || size != sizeof(float))
        return;
    if (port == 2)
        snprintf(e->gain, sizeof e->gain, "%.3f", *(const float*)buffer);
    else if (port == 3)
        snprintf(e->level, sizeof e->level, "%.3f", *(const float*)buffer);
    noteAll(e);
}

static const LV2UI_Descriptor descriptors[] = {
    { "urn:olbrix:test:gain#gtk", instantiate, cleanup, portEvent, extensionData },
    { "urn:olbrix:test:gain#gtk-instance", instantiate, cleanup, portEvent, extensionData },
};

LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index)
{
    return index < sizeof descriptors / sizeof descriptors[0] ? &descriptors[index] : NULL;
}
