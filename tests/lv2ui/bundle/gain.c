// The test gain: out = in × 10^(gain/20); "level" reports each block's output peak; every event
// on "control" comes back on "notify" (the first plug-in and the Gtk one only have them).
#include <lv2/atom/util.h>
#include <lv2/core/lv2.h>
#include <math.h>
#include <stdlib.h>

// Port pointers set by connect(); the buffers belong to the host and are not freed here. run()
// needs in, out and gain connected, whereas level, control and notify may stay null.
typedef struct {
    const float* in;
    float* out;
    const float* gain;
    float* level;
    const LV2_Atom_Sequence* control;
    LV2_Atom_Sequence* notify;
} Gain;

static LV2_Handle instantiate(
    const LV2_Descriptor* d, double rate, const char* path, const LV2_Feature* const* f)
{
    (void)d;
    (void)rate;
    (void)path;
    (void)f;
    // Zeroed, so a port that is never connected reads as null in run().
    return calloc(1, sizeof(Gain));
}

static void connect(LV2_Handle h, uint32_t port, void* data)
{
    Gain* g = (Gain*)h;
    // These indexes are shared with the Gtk editor, which writes to 2 and 4 and listens to 2, 3
    // and 5, so renumbering has to be done in both.
    switch (port) {
    case 0:
        g->in = (const float*)data;
        break;
    case 1:
        g->out = (float*)data;
        break;
    case 2:
        g->gain = (const float*)data;
        break;
    case 3:
        g->level = (float*)data;
        break;
    case 4:
        g->control = (const LV2_Atom_Sequence*)data;
        break;
    case 5:
        g->notify = (LV2_Atom_Sequence*)data;
        break;
    default:
        break;
    }
}

static void echo(const LV2_Atom_Sequence* in, LV2_Atom_Sequence* out)
{
    // On entry the size field holds the room the host provides. Clearing overwrites it with the
    // size of an empty sequence, so it must be read first.
    const uint32_t capacity = out->atom.size;
    lv2_atom_sequence_clear(out);
    out->atom.type = in->atom.type;
    LV2_ATOM_SEQUENCE_FOREACH(in, event)
    {
        // Append returns null once an event no longer fits; stopping there keeps the echoed events
        // an unbroken run from the start.
        if (!lv2_atom_sequence_append_event(out, capacity, event))
            break;
    }
}

static void run(LV2_Handle h, uint32_t frames)
{
    Gain* g = (Gain*)h;
    // Read once, so the gain is constant within a block: 0 dB gives 1, -20 dB gives 0.1, +12 dB
    // about 3.98.
    const float factor = powf(10.0f, *g->gain / 20.0f);
    float peak = 0.0f;
    for (uint32_t i = 0; i < frames; ++i) {
        // Each input sample is read before its output is written, so both ports may share one
        // buffer.
        g->out[i] = g->in[i] * factor;
        peak = fmaxf(peak, fabsf(g->out[i]));
    }
    if (g->level)
        *g->level = peak;
    if (g->control && g->notify)
        echo(g->control, g->notify);
}

static void cleanup(LV2_Handle h)
{
    free(h);
}

// The entries differ in URI alone and share all their code; the NULLs are activate, deactivate and
// extension_data.
static const LV2_Descriptor descriptors[] = {
    { "urn:olbrix:test:gain", instantiate, connect, NULL, run, NULL, cleanup, NULL },
    { "urn:olbrix:test:gain-external", instantiate, connect, NULL, run, NULL, cleanup, NULL },
    { "urn:olbrix:test:gain-gtk", instantiate, connect, NULL, run, NULL, cleanup, NULL },
    { "urn:olbrix:test:gain-gtk-instance", instantiate, connect, NULL, run, NULL, cleanup, NULL },
    { "urn:olbrix:test:gain-small", instantiate, connect, NULL, run, NULL, cleanup, NULL },
    { "urn:olbrix:test:gain-instance", instantiate, connect, NULL, run, NULL, cleanup, NULL },
};

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index)
{
    // Hosts count up from 0 until they get NULL, here at index 6.
    return index < sizeof descriptors / sizeof descriptors[0] ? &descriptors[index] : NULL;
}
