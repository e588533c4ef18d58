// Hostile LV2 plug-ins the tests load (bundle "olbrix-hostile.lv2", built in the test tree):
//   faulting-run   its run() writes through a null pointer: the process gets SIGSEGV
//   bad-numbers    writes what "mode" says to every output sample: 0 its input, 1 NaN, 2 infinity,
//                  3 1e30 (finite, far beyond full scale), 4 -999 (loud, but not runaway)
#include <lv2/core/lv2.h>
#include <math.h>
#include <stdlib.h>

typedef struct {
    const float* in;
    float* out;
    const float* mode;
} Hostile;

static LV2_Handle instantiate(
    const LV2_Descriptor* d, double rate, const char* path, const LV2_Feature* const* f)
{
    (void)d;
    (void)rate;
    (void)path;
    (void)f;
    return calloc(1, sizeof(Hostile));
}

static void connect(LV2_Handle h, uint32_t port, void* data)
{
    Hostile* p = (Hostile*)h;
    if (port == 0)
        p->in = (const float*)data;
    else if (port == 1)
        p->out = (float*)data;
    else if (port == 2)
        p->mode = (const float*)data;
}

// Volatile, so that no compiler proves the pointer null and writes a trap of its own instead.
static float* volatile nowhere = NULL;

static void runFaulting(LV2_Handle h, uint32_t frames)
{
    (void)h;
    (void)frames;
    nowhere[0] = 1.0f;
}

static void runBadNumbers(LV2_Handle h, uint32_t frames)
{
    Hostile* p = (Hostile*)h;
    const int mode = p->mode ? (int)lrintf(*p->mode) : 0;
    for (uint32_t i = 0; i < frames; ++i) {
        switch (mode) {
        case 1:
            p->out[i] = NAN;
            break;
        case 2:
            p->out[i] = INFINITY;
            break;
        case 3:
            p->out[i] = 1e30f;
            break;
        case 4:
            p->out[i] = -999.0f;
            break;
        default:
            p->out[i] = p->in[i];
            break;
        }
    }
}

static void cleanup(LV2_Handle h)
{
    free(h);
}

static const LV2_Descriptor kFaulting
    = { "urn:olbrix:test:faulting-run", instantiate, connect, NULL, runFaulting, NULL, cleanup, NULL };
static const LV2_Descriptor kBadNumbers
    = { "urn:olbrix:test:bad-numbers", instantiate, connect, NULL, runBadNumbers, NULL, cleanup, NULL };

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index)
{
    switch (index) {
    case 0:
        return &kFaulting;
    case 1:
        return &kBadNumbers;
    default:
        return NULL;
    }
}
