// Small LV2 plug-ins the LV2 tests load (bundle "olbrix-test.lv2", built in the test tree):
//   worker-gain        its gain is made by its worker: the level control, or a file its state
//                      names; it plays silence until the worker's first response arrives
//   side-chain         stereo, with a side-chain pair (lv2:isSideChain): out = in + side-chain
//   side-chain-group   mono, its side-chain marked by a port group: out = in + side-chain
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <vector>

namespace {

// Three plug-ins are offered to a host through one descriptor table, and each instance is a heap
// object passed back as an opaque handle. The worker plug-in never allocates in its run function:
// it schedules a message, the work function makes the gain, the response swaps it in, and the
// replaced gain travels back through the worker to be freed. Its run function and its response
// share the current gain, while a mutex guards the list of owned gains. The side-chain plug-ins
// are templates over the channel count and have no worker or state. A host feature is looked up by
// URI, and one that was not given comes back null.
const void* feature(const LV2_Feature* const* features, const char* uri)
{
    for (; features && *features; ++features) {
        if (std::strcmp((*features)->URI, uri) == 0)
            return (*features)->data;
    }
    return nullptr;
}

// ---- worker-gain

constexpr const char* kFileKey = "urn:olbrix:test:worker-gain#file";

struct Gain {
    float value;
};

// Numbering starts at 1, so a zero-initialised message has no valid kind and falls through to the
// error at the end of the work function.
enum class Kind : std::uint32_t { setLevel = 1, loadFile = 2, release = 3 };

// The one message format for both directions, copied as plain bytes. Which fields count depends on
// the kind: setLevel uses level, loadFile uses path, release uses gain, and a response carries the
// new gain. The pointer is borrowed, since the owned list keeps the object alive.
struct Message {
    Kind kind;
    float level;
    Gain* gain;
    char path[256];
};

struct WorkerGain {
    const float* in = nullptr;
    float* out = nullptr;
    const float* level = nullptr;
    float* onRunThread = nullptr;
    float* endRunsPort = nullptr;
    const LV2_Worker_Schedule* schedule = nullptr;
    LV2_URID fileKey = 0;
    LV2_URID pathType = 0;
    // Null until the first response arrives, which is what makes the plug-in silent at first. It
    // points into the owned list, so an entry may be released once this no longer refers to it.
    Gain* current = nullptr;
    // The last level successfully scheduled. It starts at -1 so that a first control value of 0
    // still counts as a change and gets its gain made.
    float requested = -1;
    // The thread in run() now, if any: work done there is done on the audio thread. (A host may
    // render on the thread its control side runs on, as the emulated world does in virtual time:
    // work done there outside run() is the control side's.)
    std::atomic<pthread_t> runThread {};
    std::atomic<bool> inRun { false };
    // Sticky: once set it is not cleared, so one offence stays visible on the output port in later
    // runs.
    std::atomic<bool> workedOnRunThread { false };
    std::uint32_t endRuns = 0;
    char file[256] = {};
    // Every level the work made and has not released: a response or a release still under way
    // when the plug-in goes is freed with it. Touched by the work and cleanup only.
    std::mutex ownedLock;
    std::vector<std::unique_ptr<Gain>> owned;

    // The returned address stays valid when the vector grows, because the vector moves the
    // unique_ptrs and not the gains they point to.
    Gain* own(float value)
    {
        const std::lock_guard lock(ownedLock);
        owned.push_back(std::make_unique<Gain>(Gain { value }));
        return owned.back().get();
    }

    // Matches by address, so a pointer that is not in the list erases nothing.
    void release(const Gain* gain)
    {
        const std::lock_guard lock(ownedLock);
        std::erase_if(owned, [gain](const std::unique_ptr<Gain>& held) { return held.get() == gain; });
    }
};

LV2_Handle instantiateWorkerGain(
    const LV2_Descriptor*, double, const char*, const LV2_Feature* const* features)
{
    const auto* map = static_cast<const LV2_URID_Map*>(feature(features, LV2_URID__map));
    const auto* schedule = static_cast<const LV2_Worker_Schedule*>(feature(features, LV2_WORKER__schedule));
    // Both features are needed: the map for the state's URIDs, the schedule for making any gain at
    // all. A null handle tells the host that instantiation failed.
    if (!map || !schedule)
        return nullptr;
    auto* plugin = new WorkerGain;
    plugin->schedule = schedule;
    plugin->fileKey = map->map(map->handle, kFileKey);
    plugin->pathType = map->map(map->handle, LV2_ATOM__Path);
    return plugin;
}

void connectWorkerGain(LV2_Handle handle, std::uint32_t port, void* data)
{
    auto* plugin = static_cast<WorkerGain*>(handle);
    switch (port) {
    case 0:
        plugin->in = static_cast<const float*>(data);
        break;
    case 1:
        plugin->out = static_cast<float*>(data);
        break;
    case 2:
        plugin->level = static_cast<const float*>(data);
        break;
    case 3:
        plugin->onRunThread = static_cast<float*>(data);
        break;
    case 4:
        plugin->endRunsPort = static_cast<float*>(data);
        break;
    default:
        break;
    }
}

void runWorkerGain(LV2_Handle handle, std::uint32_t frames)
{
    auto* plugin = static_cast<WorkerGain*>(handle);
    // The thread is stored before the flag is raised, so work that sees the flag set also sees
    // this run's thread and not one left from an earlier run.
    plugin->runThread.store(pthread_self());
    plugin->inRun.store(true);
    if (*plugin->level != plugin->requested) {
        Message message {};
        message.kind = Kind::setLevel;
        message.level = *plugin->level;
        // The level is noted as requested on success alone, so a refused schedule is tried again
        // in the next run. With the control at 0.5, the first run schedules it, and later runs
        // schedule nothing until the control moves.
        if (plugin->schedule->schedule_work(plugin->schedule->handle, sizeof message, &message)
            == LV2_WORKER_SUCCESS)
            plugin->requested = *plugin->level;
    }
    // Read once for the block, so all its frames are played at the same gain.
    const float gain = plugin->current ? plugin->current->value : 0.0F;
    for (std::uint32_t i = 0; i < frames; ++i)
        plugin->out[i] = plugin->in[i] * gain;
    *plugin->onRunThread = plugin->workedOnRunThread.load() ? 1.0F : 0.0F;
    *plugin->endRunsPort = float(plugin->endRuns);
    plugin->inRun.store(false);
}

LV2_Worker_Status work(LV2_Handle handle, LV2_Worker_Respond_Function respond,
    LV2_Worker_Respond_Handle respondHandle, std::uint32_t size, const void* data)
{
    auto* plugin = static_cast<WorkerGain*>(handle);
    // The bytes are copied into a local Message below, so any other size is refused before the
    // copy.
    if (size != sizeof(Message))
        return LV2_WORKER_ERR_UNKNOWN;
    Message message;
    std::memcpy(&message, data, sizeof message);
    // File loads are left out of this check: setLevel and release can raise the flag, loadFile
    // cannot.
    if (message.kind != Kind::loadFile && plugin->inRun.load()
        && pthread_equal(pthread_self(), plugin->runThread.load()))
        plugin->workedOnRunThread.store(true);
    switch (message.kind) {
    case Kind::setLevel:
        // Allocates, as loading a real impulse would: never on the audio thread.
        message.gain = plugin->own(message.level);
        // If the host refuses the response, the new gain stays in the owned list and is freed with
        // the instance.
        return respond(respondHandle, sizeof message, &message);
    case Kind::loadFile: {
        float value = 0;
        FILE* file = std::fopen(message.path, "r");
        if (!file)
            return LV2_WORKER_ERR_UNKNOWN;
        // One number in text form is expected. The file is closed before the result is judged, so
        // both outcomes release it, and a file without a number leaves the current gain playing.
        const int read = std::fscanf(file, "%f", &value);
        std::fclose(file);
        if (read != 1)
            return LV2_WORKER_ERR_UNKNOWN;
        message.gain = plugin->own(value);
        return respond(respondHandle, sizeof message, &message);
    }
    case Kind::release:
        plugin->release(message.gain);
        return LV2_WORKER_SUCCESS;
    }
    return LV2_WORKER_ERR_UNKNOWN;
}

LV2_Worker_Status workResponse(LV2_Handle handle, std::uint32_t size, const void* data)
{
    auto* plugin = static_cast<WorkerGain*>(handle);
    if (size != sizeof(Message))
        return LV2_WORKER_ERR_UNKNOWN;
    Message message;
    std::memcpy(&message, data, sizeof message);
    // The new gain is put in place before the old one is sent for release, so the worker cannot
    // free a gain that run() would still read. The first response has no old gain and schedules
    // nothing.
    Gain* old = plugin->current;
    plugin->current = message.gain;
    if (old) {
        Message release {};
        release.kind = Kind::release;
        release.gain = old;
        plugin->schedule->schedule_work(plugin->schedule->handle, sizeof release, &release);
    }
    return LV2_WORKER_SUCCESS;
}

LV2_Worker_Status endRun(LV2_Handle handle)
{
    // Counted after run() has written its ports, so the port shows the end-run calls made before
    // that run: 0 in the first, 1 in the second if the host calls this after each.
    ++static_cast<WorkerGain*>(handle)->endRuns;
    return LV2_WORKER_SUCCESS;
}

LV2_State_Status save(LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle state,
    std::uint32_t, const LV2_Feature* const* features)
{
    auto* plugin = static_cast<WorkerGain*>(handle);
    // Without a file from an earlier restore there is nothing to store, and that counts as
    // success.
    if (!plugin->file[0])
        return LV2_STATE_SUCCESS;
    const auto* mapPath = static_cast<const LV2_State_Map_Path*>(feature(features, LV2_STATE__mapPath));
    const auto* freePath = static_cast<const LV2_State_Free_Path*>(feature(features, LV2_STATE__freePath));
    if (!mapPath)
        return LV2_STATE_ERR_NO_FEATURE;
    char* abstract = mapPath->abstract_path(mapPath->handle, plugin->file);
    // The length includes the terminating zero, so the stored value can be read back as a C
    // string.
    const LV2_State_Status status = store(state, plugin->fileKey, abstract, std::strlen(abstract) + 1,
        plugin->pathType, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
    if (freePath)
        freePath->free_path(freePath->handle, abstract);
    else
        std::free(abstract);
    return status;
}

LV2_State_Status restore(LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle state,
    std::uint32_t, const LV2_Feature* const* features)
{
    auto* plugin = static_cast<WorkerGain*>(handle);
    std::size_t size = 0;
    std::uint32_t type = 0;
    std::uint32_t flags = 0;
    const void* value = retrieve(state, plugin->fileKey, &size, &type, &flags);
    // A missing value or one of another type leaves the instance as it was and is not reported as
    // an error.
    if (!value || type != plugin->pathType)
        return LV2_STATE_SUCCESS;
    const auto* mapPath = static_cast<const LV2_State_Map_Path*>(feature(features, LV2_STATE__mapPath));
    const auto* freePath = static_cast<const LV2_State_Free_Path*>(feature(features, LV2_STATE__freePath));
    // The file is loaded by the worker the restore is given (no other may be used here).
    const auto* schedule = static_cast<const LV2_Worker_Schedule*>(feature(features, LV2_WORKER__schedule));
    if (!mapPath || !schedule)
        return LV2_STATE_ERR_NO_FEATURE;
    char* absolute = mapPath->absolute_path(mapPath->handle, static_cast<const char*>(value));
    Message message {};
    message.kind = Kind::loadFile;
    std::snprintf(message.path, sizeof message.path, "%s", absolute);
    // The absolute path is kept as well as sent, so that a later save can write it out again.
    std::snprintf(plugin->file, sizeof plugin->file, "%s", absolute);
    if (freePath)
        freePath->free_path(freePath->handle, absolute);
    else
        std::free(absolute);
    return schedule->schedule_work(schedule->handle, sizeof message, &message) == LV2_WORKER_SUCCESS
        ? LV2_STATE_SUCCESS
        : LV2_STATE_ERR_UNKNOWN;
}

const void* workerGainData(const char* uri)
{
    // Static, because the host keeps using the returned interfaces after this function has
    // returned.
    static const LV2_Worker_Interface worker { work, workResponse, endRun };
    static const LV2_State_Interface state { save, restore };
    if (std::strcmp(uri, LV2_WORKER__interface) == 0)
        return &worker;
    if (std::strcmp(uri, LV2_STATE__interface) == 0)
        return &state;
    return nullptr;
}

void cleanupWorkerGain(LV2_Handle handle)
{
    delete static_cast<WorkerGain*>(handle);
}

// ---- side-chain, side-chain-group

template <std::uint32_t Channels> struct SideChain {
    const float* in[Channels] {};
    const float* sideChain[Channels] {};
    float* out[Channels] {};
};

template <std::uint32_t Channels>
LV2_Handle instantiateSideChain(const LV2_Descriptor*, double, const char*, const LV2_Feature* const*)
{
    return new SideChain<Channels>;
}

// Ports are numbered by group: inputs, then side-chain, then outputs. With two channels, 0 and 1
// are inputs, 2 and 3 side-chain, 4 and 5 outputs, so port 5 becomes out[5 - 4] = out[1]. Ports
// from 3 * Channels up are ignored.
template <std::uint32_t Channels> void connectSideChain(LV2_Handle handle, std::uint32_t port, void* data)
{
    auto* plugin = static_cast<SideChain<Channels>*>(handle);
    if (port < Channels)
        plugin->in[port] = static_cast<const float*>(data);
    else if (port < 2 * Channels)
        plugin->sideChain[port - Channels] = static_cast<const float*>(data);
    else if (port < 3 * Channels)
        plugin->out[port - 2 * Channels] = static_cast<float*>(data);
}

template <std::uint32_t Channels> void runSideChain(LV2_Handle handle, std::uint32_t frames)
{
    auto* plugin = static_cast<SideChain<Channels>*>(handle);
    for (std::uint32_t c = 0; c < Channels; ++c) {
        for (std::uint32_t i = 0; i < frames; ++i)
            plugin->out[c][i] = plugin->in[c][i] + plugin->sideChain[c][i];
    }
}

template <std::uint32_t Channels> void cleanupSideChain(LV2_Handle handle)
{
    delete static_cast<SideChain<Channels>*>(handle);
}

// Answers null for every URI, which tells the host that there are no extension interfaces.
const void* noData(const char*)
{
    return nullptr;
}

// The null entries are activate and deactivate, which these plug-ins do without. The order here
// sets the index the host asks for.
const LV2_Descriptor kDescriptors[] = {
    { "urn:olbrix:test:worker-gain", instantiateWorkerGain, connectWorkerGain, nullptr, runWorkerGain,
        nullptr, cleanupWorkerGain, workerGainData },
    { "urn:olbrix:test:side-chain", instantiateSideChain<2>, connectSideChain<2>, nullptr, runSideChain<2>,
        nullptr, cleanupSideChain<2>, noData },
    { "urn:olbrix:test:side-chain-group", instantiateSideChain<1>, connectSideChain<1>, nullptr,
        runSideChain<1>, nullptr, cleanupSideChain<1>, noData },
};

} // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(std::uint32_t index)
{
    // Hosts count up from 0 until they get null, so index 3 ends the listing.
    return index < std::size(kDescriptors) ? &kDescriptors[index] : nullptr;
}
